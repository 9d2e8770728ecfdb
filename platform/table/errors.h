// SPDX-License-Identifier: Apache-2.0
// Error codes and texts of the table layer, in the runtime's numbering.
//
// Every table operation leaves one Error: code 0 means done. For 90 (an error
// of the file system) fileErrorCode and fileErrorText carry the operating
// system's errno and its message, which a caller shows instead of the code and
// text; the text then also names them. The texts live in one table (errors.cc).
#pragma once

#include <string>

namespace velmor::table {

enum ErrorCode : int {
  kNoError = 0,
  kFileNotFound = 2,        // file or table missing
  kAccessDenied = 5,
  kEntryNotFound = 30,      // unknown driver command, bad position text
  kFileLocked = 32,         // another process holds the file
  kRecordNotAvailable = 33, // past either end; no record last read
  kRecordNotFound = 35,     // get by key found nothing
  kFileNotOpen = 37,
  kDuplicateKey = 40,
  kRecordHeld = 43,         // another process holds a record
  kRebuildKeys = 46,        // a key index is missing or damaged
  kLayoutMismatch = 47,     // record layout differs from the file, or not a table file
  kAlreadyOpen = 52,
  kFileSystemError = 90,
};

// Why the server of a server store would not serve the desk; kNone for a
// file and for every error that is not about the connection.
enum class ServerRefusal { kNone, kUnreachable, kPassword, kNoDatabase, kRole };

struct Error {
  int code = kNoError;
  std::string text;           // "" for 0
  int fileErrorCode = 0;      // errno, for 90
  std::string fileErrorText;  // strerror(errno), for 90; the server's whole message for a refusal
  ServerRefusal refusal = ServerRefusal::kNone;
};

// What libpq's message on a failed connection says went wrong.
ServerRefusal ClassifyServerRefusal(const std::string& message);

// The fixed text of a code; "Unknown error" for a code not in the table.
const char* ErrorTextOf(int code);

// An Error with the code's text, and detail appended as ": detail" when given.
Error MakeError(int code, const std::string& detail = {});
// A 90 from an errno value.
Error MakeFileSystemError(int errnoValue, const std::string& detail = {});

}  // namespace velmor::table
