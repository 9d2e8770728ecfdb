// SPDX-License-Identifier: Apache-2.0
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
    {kFileNotFound, "File not found"},
    {kAccessDenied, "Access denied"},
    {kEntryNotFound, "Entry not found"},
    {kFileLocked, "File is locked by another process"},
    {kRecordNotAvailable, "No record available"},
    {kRecordNotFound, "Record not found"},
    {kFileNotOpen, "File not open"},
    {kDuplicateKey, "Duplicate key value"},
    {kRecordHeld, "Record is held by another process"},
    {kRebuildKeys, "Keys must be rebuilt"},
    {kLayoutMismatch, "Record layout does not match the file"},
    {kAlreadyOpen, "File already open"},
    {kFileSystemError, "File system error"},
};

}  // namespace

const char* ErrorTextOf(int code) {
  for (const CodeText& entry : kTexts) {
    if (entry.code == code) return entry.text;
  }
  return "Unknown error";
}

Error MakeError(int code, const std::string& detail) {
  Error error;
  error.code = code;
  error.text = ErrorTextOf(code);
  // Code 0 ignores the detail, so success keeps an empty text.
  if (!detail.empty() && code != kNoError) error.text += ": " + detail;
  return error;
}

ServerRefusal ClassifyServerRefusal(const std::string& message) {
  auto has = [&message](const char* text) { return message.find(text) != std::string::npos; };
  if (has("password authentication failed") || has("no password supplied") || has("password is required")) {
    return ServerRefusal::kPassword;
  }
  if (has("database \"") && has("does not exist")) return ServerRefusal::kNoDatabase;
  if ((has("role \"") && (has("does not exist") || has("is not permitted to log in"))) ||
      has("permission denied for database") || has("no pg_hba.conf entry") ||
      has("too many connections for role")) {
    return ServerRefusal::kRole;
  }
  return ServerRefusal::kUnreachable;
}

Error MakeFileSystemError(int errnoValue, const std::string& detail) {
  Error error;
  error.code = kFileSystemError;
  error.fileErrorCode = errnoValue;
  // An errno of 0 names no failure, so it gets a wording of its own.
  error.fileErrorText = errnoValue != 0 ? std::strerror(errnoValue) : "Unknown file system error";
  error.text = std::string(ErrorTextOf(kFileSystemError)) + ": " + error.fileErrorText + " (" +
               std::to_string(errnoValue) + ")";
  if (!detail.empty()) error.text += ", " + detail;
  return error;
}

}  // namespace velmor::table
