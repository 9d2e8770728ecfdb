#include "platform/table/errors.h"

#include <cstring>
#include <iterator>

namespace velmor::table {
namespace {

struct CodeText {
  int code;
  const char* text;
};

constexpr CodeText kTexts[] = {
    {kNoError, ""},
    {kFileNotFound, "File Not Found"},
    {kAccessDenied, "Access Denied"},
    {kEntryNotFound, "Entry Not Found"},
    {kFileLocked, "File Is Already Locked"},
    {kRecordNotAvailable, "Record Not Available"},
    {kRecordNotFound, "Record Not Found"},
    {kFileNotOpen, "File Not Open"},
    {kDuplicateKey, "Creates Duplicate Key"},
    {kRecordHeld, "Record Is Already Held"},
    {kRebuildKeys, "Key Files Must Be Rebuilt"},
    {kLayoutMismatch, "Invalid Record Declaration"},
    {kAlreadyOpen, "File Already Open"},
    {kFileSystemError, "File System Error"},
};

}  // namespace

const char* ErrorTextOf(int code) {
  for (const CodeText& entry : kTexts) {
    if (entry.code == code) return entry.text;
  }
  return "Unknown Error";
}

Error MakeError(int code, const std::string& detail) {
  Error error;
  error.code = code;
  error.text = ErrorTextOf(code);
  if (!detail.empty() && code != kNoError) error.text += ": " + detail;
  return error;
}

Error MakeFileSystemError(int errnoValue, const std::string& detail) {
  Error error;
  error.code = kFileSystemError;
  error.fileErrorCode = errnoValue;
  error.fileErrorText = errnoValue != 0 ? std::strerror(errnoValue) : "Unknown file system error";
  error.text = std::string(ErrorTextOf(kFileSystemError)) + ": " + error.fileErrorText + " (" +
               std::to_string(errnoValue) + ")";
  if (!detail.empty()) error.text += ", " + detail;
  return error;
}

}  // namespace velmor::table
