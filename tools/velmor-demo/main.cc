// SPDX-License-Identifier: Apache-2.0
// velmor-demo: a small host application on libvelmor.so. Run it in a
// directory with a store (out/ after ./run.sh):
//
//   velmor-demo [--data-dir DIR] [--select TYPE [--design N]] [--preview]
//               [--page N] [--screenshot FILE.png]
//
// --data-dir names the folder of the sample data files (default:
// samples/data here or in the parent directory). --select, --design,
// --preview and --page set up the window as a user would; --screenshot
// saves the window once it is shown and ends the program.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/cli/cli.h"
#include "tools/velmor-demo/demo_window.h"
#include "platform/report/qt_messages.h"

namespace {

QString DefaultDataDir() {
  for (const char* candidate : {"samples/data", "../samples/data"}) {
    if (QFileInfo(QString::fromLatin1(candidate)).isDir()) {
      return QDir(QString::fromLatin1(candidate)).absolutePath();
    }
  }
  return QStringLiteral("samples/data");
}

const velmor::tools::HelpText kHelp = {
    "velmor-demo",
    "A small host application: design, preview and print sample reports.",
    {"[--data-dir=DIR] [--select=TYPE [--design=N]] [--preview] [--page=N] [--screenshot=FILE.png]"},
    {"Run it in a directory with a design store (VELMOR1.TPS), or with VELMOR_STORE naming a server "
     "store."},
    {{"--data-dir DIR", "the folder of the sample data files (default: samples/data here or above)"},
     {"--select TYPE", "select the report type TYPE (number or name)"},
     {"--design N", "with --select: select design N of that type"},
     {"--preview", "open the print preview of the selection"},
     {"--page N", "with --preview: show page N"},
     {"--screenshot FILE.png", "save the window as FILE.png once it is shown, then end"}},
    {{0, "done"}, {4, "the screenshot could not be saved"}},
    {{"VELMOR_STORE", "a PostgreSQL connection string: the server store to use"},
     {"QT_QPA_PLATFORM", "the Qt platform plugin (xcb, wayland, offscreen)"}},
};

int Usage(const char* why) { return velmor::tools::UsageError("velmor-demo", why); }

}  // namespace

int main(int originalArgc, char** originalArgv) {
  velmor::tools::CommandLine commandLine(originalArgc, originalArgv);
  // Before the application, which needs a display.
  if (auto answered = velmor::tools::AnswerHelpOrVersion(commandLine.arguments(), kHelp)) return *answered;
  velmor::report::internal::SilenceRuntimeDirNotice();
  QApplication app(commandLine.argc(), commandLine.argv());
  QString dataDir = DefaultDataDir(), select, screenshot;
  int design = 0, page = 1;
  bool preview = false;
  const QStringList args = QApplication::arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& flag = args[i];
    const bool hasValue = i + 1 < args.size();
    if (flag == "--preview") {
      preview = true;
    } else if (!hasValue) {
      return Usage(qPrintable(flag + QStringLiteral(" is unknown or needs a value")));
    } else if (flag == "--data-dir") {
      dataDir = args[++i];
    } else if (flag == "--select") {
      select = args[++i];
    } else if (flag == "--design") {
      design = args[++i].toInt();
    } else if (flag == "--page") {
      page = args[++i].toInt();
    } else if (flag == "--screenshot") {
      screenshot = args[++i];
    } else {
      return Usage(qPrintable(QStringLiteral("unknown option ") + flag));
    }
  }

  velmor::demo::HostSession session;
  velmor::demo::DemoWindow window(dataDir);
  if (!select.isEmpty() && !window.Select(select, design)) {
    return Usage("--select/--design name no design of the store");
  }
  window.show();
  if (preview && window.Preview()) window.ShowPage(page - 1);
  if (!screenshot.isEmpty()) {
    QTimer::singleShot(300, &window, [&] {
      const bool saved = window.grab().save(screenshot);
      std::fprintf(stderr, saved ? "saved %s\n" : "cannot save %s\n", qPrintable(screenshot));
      QApplication::exit(saved ? 0 : 4);
    });
  }
  return QApplication::exec();
}
