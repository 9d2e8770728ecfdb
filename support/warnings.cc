// SPDX-License-Identifier: Apache-2.0
#include "support/warnings.h"

#include <cerrno>

#include "platform/halt.h"
#include "platform/table/record.h"
#include "platform/table/table.h"
#include "platform/ui/message.h"

namespace velmor::support {

namespace {

constexpr size_t kDescriptionLimit = 150;

struct Warning {
  int number;
  const char* before;   // text before the first insertion
  const char* middle;   // between description and name (when both are shown)
  const char* after;
  const char* caption;
  const char* haltText;  // nullptr: the application goes on
};

// Texts are joined as: before + desc + middle + name + after, except warning
// 2 (name first) and 30 (name before desc), which are built by hand below.
constexpr Warning kWarnings[] = {
    {1, "Error: (", ") accessing ", ".  Press OK to end this application.", "Invalid File",
     "Invalid File!"},
    {3, "Error: (", ") repairing key for ", ".  Press OK to end this application.",
     "Key Rebuild Error", "Error Rebuilding Key!"},
    {4, "Error: (", ") creating ", ".  Press OK to end this application.",
     "File Creation Error", "File Creation Error!"},
    {5, "Error: (", ") opening created file:", ".  Press OK to end this application.",
     "File Creation Error", "File Creation Error!"},
    {35, "Error: (", ") attempting to access a record from the ",
     " file.  Returning to previous window.", "Record Retrieval Error", nullptr},
};

// A server store that cannot be reached fails every operation with the
// connection's errno (no data file gives these); the table's internal name
// would tell the user nothing then.
bool ServerUnreachable(const table::Error& error) {
  return error.code == table::kFileSystemError &&
         (error.fileErrorCode == ECONNREFUSED || error.fileErrorCode == ECONNRESET);
}

std::string UnreachableText(const std::string& desc) {
  return "The store's server cannot be reached.  Error: " + desc + ".";
}

int Show(std::string text, const char* caption, ui::Icon icon = ui::Icon::kExclamation,
         ui::Buttons buttons = ui::Buttons::kOk, int defaultButton = ui::kButtonOk) {
  return ui::ShowMessage(ui::MessageRequest{std::move(text), caption, icon, buttons, defaultButton});
}

}  // namespace

std::string ErrorDescription(const table::Error& error) {
  bool fileSystem = error.code == table::kFileSystemError;
  std::string code = std::to_string(fileSystem ? error.fileErrorCode : error.code);
  std::string_view text = table::ClipRight(fileSystem ? error.fileErrorText : error.text);
  std::string tail = " (" + code + ")";
  // With code 5 the tail " (5)" takes 4 bytes and leaves 146 of the 150 for the text. Only the
  // text is shortened, so the code at the end stays readable.
  size_t room = kDescriptionLimit > tail.size() ? kDescriptionLimit - tail.size() : 0;
  text = text.substr(0, table::Utf8FitLength(text, room));
  // Clipped a second time because the cut may end on a blank, which would double the one that
  // starts the tail.
  return std::string(table::ClipRight(text)) + tail;
}

int32_t StandardWarning(int number, const std::string& name) {
  const table::Error& last = table::LastError();
  std::string desc = ErrorDescription(last);
  std::string clippedName(table::ClipRight(name));
  const bool unreachable = ServerUnreachable(last) && number != kWarningInvalidKey && number != kWarningViewOpen;
  switch (number) {
    case kWarningInvalidKey: {
      int answer = Show(clippedName + " key file is invalid.  Do you want to rebuild the key?",
                        "Invalid Key", ui::Icon::kQuestion, ui::Buttons::kYesNo, ui::kButtonYes);
      // Anything but Yes (No, or the box closed) leaves the keys unusable.
      if (answer != ui::kButtonYes) platform::Halt(platform::kHaltStatus, "Invalid Key!");
      return 2;
    }
    case kWarningFileAccess:
      if (unreachable) return Show(UnreachableText(desc), "File Access Error");
      return Show("File (" + clippedName + ") could not be opened.  Error: " + desc + ".",
                  "File Access Error");
    case kWarningViewOpen:
      Show("Error: (" + desc + ") attempting to open the current VIEW. Filter and Range Limits ignored.",
           "View Open Error");
      return 0;
    default:
      break;
  }
  for (const Warning& warning : kWarnings) {
    if (warning.number != number) continue;
    if (unreachable) {
      Show(UnreachableText(desc) + (warning.haltText ? "  Press OK to end this application." : "  Returning to previous window."),
           warning.caption);
    } else {
      Show(warning.before + desc + warning.middle + clippedName + warning.after, warning.caption);
    }
    if (warning.haltText) platform::Halt(platform::kHaltStatus, warning.haltText);
    return 0;
  }
  return 0;
}

}  // namespace velmor::support
