// SPDX-License-Identifier: Apache-2.0
// Qt's own notices that a user of our programs would read as errors.
// Header-only, so that a program on the shared library alone (the demo
// host) can use it before its QApplication exists.
#pragma once

#include <QString>
#include <QtGlobal>
#include <cstdio>

namespace velmor::report::internal {

inline QtMessageHandler& PreviousQtHandler() {
  static QtMessageHandler previous = nullptr;
  return previous;
}

inline void FilterQtNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (PreviousQtHandler() != nullptr) {
    PreviousQtHandler()(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

// Drops Qt's notice that XDG_RUNTIME_DIR is not set (Qt then uses a private
// directory of its own, which is all our programs need); every other message
// goes to the handler installed before. Safe to call more than once.
inline void SilenceRuntimeDirNotice() {
  static const bool installed = [] {
    PreviousQtHandler() = qInstallMessageHandler(FilterQtNotice);
    return true;
  }();
  (void)installed;
}

}  // namespace velmor::report::internal
