// SPDX-License-Identifier: Apache-2.0
// velmor-designer: runs the report designer (the procedure registered as
// THEREPORTDESIGNER), or another registered window procedure, on the Qt
// back end.
//
//   velmor-designer [--zoom Z] [--settings FILE.ini]
//   velmor-designer --procedure NAME [--arg A]... [--screenshot FILE.png]
//                   [--set CONTROL:PROP=VALUE]... [--zoom Z] [--settings FILE.ini]
//   velmor-designer --script FILE [--dir D] [--zoom Z] [--dpi N] [--settings FILE.ini]
//   velmor-designer --list
//
// With --script the statements of FILE (the language of velmor-headless,
// docs/headless-script.md) run as real input on the real windows, and the
// trace velmor-headless would print is printed. --dpi fixes the resolution
// units are converted at (default: the screen's).
//
// With --screenshot the topmost window is saved as FILE.png the first time
// the procedure waits for input, and then asked to close, so the program
// ends by itself. --set writes an attribute of that window just before the
// picture is taken ("30:Selected=2" shows the second tab of sheet 30).
//
// The user's settings (grid, snap) are the application's QSettings on a
// real run; a script or a screenshot keeps them in memory, or in the INI
// file --settings names.
#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/procedures.h"
#include "platform/ui/qt/qt_toolkit.h"
#include "platform/ui/qt/window.h"
#include "script_run.h"
#include "platform/report/qt_messages.h"
#include "shell/recovery_file.h"

namespace {

struct Arguments {
  std::string procedure;
  std::vector<std::string> args;
  std::string screenshot;
  std::vector<std::string> sets;
  std::string script;
  std::string directory;
  double zoom = 1.0;
  double dpi = 0;
  bool list = false;
  std::string settings;  // INI file of the user's settings; empty: the application's
  bool help = false;
};

constexpr const char* kUsage =
    "usage: velmor-designer [--zoom Z] [--settings FILE.ini]   (the designer on the store here)\n"
    "       velmor-designer --procedure NAME [--arg A]... [--screenshot FILE.png]\n"
    "                       [--set CONTROL:PROP=VALUE]... [--zoom Z] [--settings FILE.ini]\n"
    "       velmor-designer --script FILE [--dir D] [--zoom Z] [--dpi N] [--settings FILE.ini]\n"
    "       velmor-designer --list\n";

int Usage(const char* why) {
  std::fprintf(stderr, "velmor-designer: %s\n%s", why, kUsage);
  return 2;
}

bool Parse(int argc, char** argv, Arguments& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        error = flag + " needs a value";
        return false;
      }
      into = argv[++i];
      return true;
    };
    std::string text;
    if (flag == "--procedure") {
      if (!value(out.procedure)) return false;
    } else if (flag == "--arg") {
      if (!value(text)) return false;
      out.args.push_back(text);
    } else if (flag == "--set") {
      if (!value(text)) return false;
      out.sets.push_back(text);
    } else if (flag == "--screenshot") {
      if (!value(out.screenshot)) return false;
    } else if (flag == "--zoom") {
      if (!value(text)) return false;
      out.zoom = std::atof(text.c_str());
      if (!(out.zoom > 0.1 && out.zoom < 10)) {
        error = "--zoom must lie between 0.1 and 10";
        return false;
      }
    } else if (flag == "--script") {
      if (!value(out.script)) return false;
    } else if (flag == "--dir") {
      if (!value(out.directory)) return false;
    } else if (flag == "--dpi") {
      if (!value(text)) return false;
      out.dpi = std::atof(text.c_str());
      if (!(out.dpi >= 24 && out.dpi <= 1200)) {
        error = "--dpi must lie between 24 and 1200";
        return false;
      }
    } else if (flag == "--settings") {
      if (!value(out.settings)) return false;
    } else if (flag == "--list") {
      out.list = true;
    } else if (flag == "--help" || flag == "-h") {
      out.help = true;
    } else if (flag.rfind("-", 0) == 0 && flag.rfind("-platform", 0) != 0) {
      error = "unknown option " + flag;
      return false;
    }
  }
  return true;
}

// Saves the first window that waits for input, then asks every window that
// waits to close; one that keeps ignoring the request is closed by force.
class ScreenshotRunner {
 public:
  ScreenshotRunner(std::string file, std::vector<std::string> sets)
      : file_(std::move(file)), sets_(std::move(sets)) {}

  void Idle(velmor::ui::qt::QtWindow& window) {
    if (!taken_) {
      taken_ = true;
      for (const std::string& set : sets_) Apply(window, set);
      for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
      window.ShowWholePage();
      const QPixmap image = window.TopLevel()->grab();
      saved_ = image.save(QString::fromStdString(file_), "PNG");
      std::fprintf(saved_ ? stdout : stderr, "%s %s (%dx%d)\n", saved_ ? "saved" : "could not save",
                   file_.c_str(), image.width(), image.height());
    }
    if (++requests_ > 5) {
      window.Close();
      return;
    }
    window.Post(velmor::ui::Event{velmor::ui::EventKind::kCloseWindow});
  }
  bool saved() const { return saved_; }

 private:
  static void Apply(velmor::ui::qt::QtWindow& window, const std::string& set) {
    const size_t colon = set.find(':');
    const size_t equals = set.find('=', colon == std::string::npos ? 0 : colon);
    const auto prop = colon == std::string::npos || equals == std::string::npos
                          ? std::nullopt
                          : velmor::ui::PropFromName(set.substr(colon + 1, equals - colon - 1));
    if (!prop) {
      std::fprintf(stderr, "velmor-designer: ignoring --set %s (want CONTROL:PROP=VALUE)\n", set.c_str());
      return;
    }
    const int control = std::atoi(set.substr(0, colon).c_str());
    const std::string value = set.substr(equals + 1);
    if (velmor::ui::IsTextProp(*prop)) window.SetText(control, *prop, value);
    else window.SetInt(control, *prop, std::atoi(value.c_str()));
  }

  std::string file_;
  std::vector<std::string> sets_;
  bool taken_ = false;
  bool saved_ = false;
  int requests_ = 0;
};

}  // namespace

// The user's settings live in the application's QSettings for a real run;
// scripts and screenshots keep theirs in memory unless given a file.
void UseSettings(const Arguments& arguments, velmor::ui::qt::Options& options, bool realRun) {
  using Settings = velmor::ui::qt::Options::Settings;
  if (!arguments.settings.empty()) {
    options.settings = Settings::kFile;
    options.settingsFile = arguments.settings;
  } else {
    options.settings = realRun ? Settings::kApplication : Settings::kMemory;
  }
}

int main(int argc, char** argv) {
  // Before any QApplication of the program's ways to one.
  velmor::report::internal::SilenceRuntimeDirNotice();
  Arguments arguments;
  std::string error;
  if (!Parse(argc, argv, arguments, error)) return Usage(error.c_str());
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (arguments.list) {
    for (const std::string& name : velmor::ui::ProcedureNames()) std::printf("%s\n", name.c_str());
    return 0;
  }
  if (!arguments.script.empty()) {
    velmor::ui::qt::Options options;
    options.zoom = arguments.zoom;
    options.dpi = arguments.dpi;
    UseSettings(arguments, options, false);
    return RunScript(arguments.script, arguments.directory, options, argc, argv);
  }
  if (!arguments.directory.empty()) return Usage("--dir goes with --script");
  if (arguments.procedure.empty()) {
    // The designer shell registers itself under its procedure's name.
    if (!velmor::ui::FindProcedure("THEREPORTDESIGNER")) {
      std::fprintf(stderr,
                   "velmor-designer: the designer shell is not built yet; run a window procedure with "
                   "--procedure NAME (see --list)\n");
      return 2;
    }
    arguments.procedure = "THEREPORTDESIGNER";
  }
  const velmor::ui::Procedure* procedure = velmor::ui::FindProcedure(arguments.procedure);
  if (!procedure) {
    std::string why = "no procedure named " + arguments.procedure + "; known:";
    for (const std::string& name : velmor::ui::ProcedureNames()) why += " " + name;
    return Usage(why.c_str());
  }
  velmor::ui::qt::Options options;
  options.zoom = arguments.zoom;
  options.dpi = arguments.dpi;
  UseSettings(arguments, options, arguments.screenshot.empty());
  auto& toolkit = velmor::ui::qt::InstallQtToolkit(argc, argv, options);
  // A screenshot is not the user's work: its recovery files stay here.
  if (!arguments.screenshot.empty()) velmor::shell::SetRecoveryDirectory(toolkit.WorkingDirectory());
  ScreenshotRunner screenshot(arguments.screenshot, arguments.sets);
  if (!arguments.screenshot.empty()) {
    toolkit.SetIdleHook([&screenshot](velmor::ui::qt::QtWindow& window) { screenshot.Idle(window); });
  }
  (*procedure)(arguments.args);
  if (!arguments.screenshot.empty() && !screenshot.saved()) return 1;
  return 0;
}
