#include "exchange/common.h"

#include "support/catalogue.h"

namespace velmor::exchange {

std::string Text(std::string_view key) { return support::Texts().Text(key); }

std::string PlatformError(const table::Error& error) {
  if (error.code == table::kFileSystemError && error.fileErrorCode != 0) {
    return std::to_string(error.fileErrorCode) + ", " + error.fileErrorText;
  }
  return std::to_string(error.code) + ", " + error.text;
}

std::string ErrorMessage(std::string_view key, const table::Error& error) {
  return Text(key) + " " + PlatformError(error);
}

}  // namespace velmor::exchange
