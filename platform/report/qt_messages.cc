// SPDX-License-Identifier: Apache-2.0
#include "platform/report/qt_messages.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace velmor::report::internal {

namespace {

QtMessageHandler previous = nullptr;

void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (previous != nullptr) {
    previous(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

void SilenceRuntimeDirNotice() {
  // The static runs the install once; a second install would make Filter its own predecessor and
  // recurse without end.
  static const bool installed = [] {
    previous = qInstallMessageHandler(Filter);
    return true;
  }();
  (void)installed;
}

}  // namespace velmor::report::internal
