// Small pieces the exchange procedures share: catalogue texts and the way a
// table-layer error is put into a message.
#pragma once

#include <string>
#include <string_view>

#include "platform/table/errors.h"

namespace velmor::exchange {

// The catalogue entry's text (trailing blanks removed).
std::string Text(std::string_view key);

// "<code>, <text>" as the platform reports the error: for a file-system
// error the operating system's code and message.
std::string PlatformError(const table::Error& error);

// The catalogue text `key` clipped, one blank, then PlatformError(error).
std::string ErrorMessage(std::string_view key, const table::Error& error);

}  // namespace velmor::exchange
