// SPDX-License-Identifier: Apache-2.0
// Qt's own notices that a user of our programs would read as errors.
// Internal to the engine and its programs.
#pragma once

namespace velmor::report::internal {

// Drops Qt's notice that XDG_RUNTIME_DIR is not set (Qt then uses a private
// directory of its own, which is all printing needs); every other message
// goes to the handler installed before. Safe to call more than once.
void SilenceRuntimeDirNotice();

}  // namespace velmor::report::internal
