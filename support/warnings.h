// SPDX-License-Identifier: Apache-2.0
// The standard file-error warnings: numbered message boxes that describe the
// last error of the table layer.
//
// StandardWarning(number, name) builds the error description from
// table::LastError(), shows the warning's box through ui::ShowMessage and
// carries out what follows it: warnings 1 to 5 end the application through
// platform::Halt (exit status platform::kHaltStatus) and never return;
// warning 2 returns 2 after Yes (No halts with "Invalid Key!"); warning 30
// returns the button pressed; warnings 35 and 36 return 0 after their box. An
// unknown number shows nothing and returns 0. When a server store cannot be
// reached, the warnings that name a table say so instead of naming it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/table/errors.h"

namespace velmor::support {

inline constexpr int kWarningInvalidFile = 1;
inline constexpr int kWarningInvalidKey = 2;
inline constexpr int kWarningKeyRebuild = 3;
inline constexpr int kWarningCreate = 4;
inline constexpr int kWarningOpenCreated = 5;
inline constexpr int kWarningFileAccess = 30;
inline constexpr int kWarningRecordRetrieval = 35;
inline constexpr int kWarningViewOpen = 36;

// The error description: the error text clipped, " (", the code, ")"; for code
// 90 the file system's own message and code. At most 150 characters.
std::string ErrorDescription(const table::Error& error);

// `name` is the table's full file name (e.g. "Velmor1\!Contents"); warning 36
// takes none.
int32_t StandardWarning(int number, const std::string& name = {});

}  // namespace velmor::support
