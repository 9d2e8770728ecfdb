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

constexpr const char* kUsage =
    "usage: velmor-demo [--data-dir DIR] [--select TYPE [--design N]] [--preview]\n"
    "                   [--page N] [--screenshot FILE.png]\n";

int Usage(const char* why) {
  std::fprintf(stderr, "velmor-demo: %s\n%s", why, kUsage);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Before the application, which needs a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  velmor::report::internal::SilenceRuntimeDirNotice();
  QApplication app(argc, argv);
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
      return Usage("an option is missing or needs a value");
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
      return Usage("unknown option");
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
