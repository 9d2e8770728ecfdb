// SPDX-License-Identifier: Apache-2.0
// The headless toolkit: window stack, message boxes, pop-ups and standard
// dialogs, answered from the script.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/ui/headless_text.h"
#include "platform/ui/headless_window.h"

namespace velmor::ui {

using headless::Lower;

HeadlessToolkit::HeadlessToolkit() = default;
HeadlessToolkit::~HeadlessToolkit() = default;

// Searches from the newest window down, ignoring case, so of several open windows with the same
// name the one opened last is found.
HeadlessWindow* HeadlessToolkit::FindWindow(std::string_view name) const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (Lower((*it)->Name()) == Lower(name)) return *it;
  return nullptr;
}

std::unique_ptr<Window> HeadlessToolkit::OpenWindow(const WindowDef& def) {
  auto window = std::make_unique<HeadlessWindow>(*this, def);
  std::string error;
  // A window that fails to build was not yet put on the stack. When its destructor calls
  // WindowClosed, the search there finds nothing, so the trace shows the failure but no closing.
  if (!window->Build(def, error)) {
    AddTrace("open " + def.name + " failed: " + error);
    window->Close();
    return nullptr;
  }
  // The stack holds plain pointers, while the caller owns the window. The entry stays valid
  // because the window's destructor takes it off again through WindowClosed.
  stack_.push_back(window.get());
  windowsOpened_.push_back(WindowRecord{def.name, def.title, {}});
  TraceOpened(def.name, def.title);
  return window;
}

Window* HeadlessToolkit::ActiveWindow() { return stack_.empty() ? nullptr : stack_.back(); }

// A window that is not on the stack is ignored, so a second call for the same window neither dumps
// nor traces again.
void HeadlessToolkit::WindowClosed(HeadlessWindow* window) {
  auto found = std::find(stack_.begin(), stack_.end(), window);
  if (found == stack_.end()) return;
  for (auto it = windowsOpened_.rbegin(); it != windowsOpened_.rend(); ++it) {
    // The same name may have been opened several times. An empty final dump marks a record whose
    // window has not been closed yet, and the newest such record is filled. The dump reads the
    // controls, which still exist when the call comes from the destructor, as members are
    // destroyed after its body.
    if (it->name == window->Name() && it->finalDump.empty()) {
      it->finalDump = Dump(*static_cast<ScriptWindowDriver*>(window));
      break;
    }
  }
  stack_.erase(found);
  TraceClosed(window->Name());
}

void HeadlessToolkit::LetTimePass(int milliseconds) {
  clock_ += std::max(milliseconds, 0);
  RunDueTimers();
}

void HeadlessToolkit::LetTimePassFor(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  LetTimePass(milliseconds);
}

int HeadlessToolkit::ShowMessage(const MessageRequest& request) {
  const auto [answer, scripted] = DecideMessage(request);
  RecordMessage(request, answer, scripted);
  return answer;
}

int HeadlessToolkit::Popup(std::string_view items, int x, int y) {
  const auto [answer, scripted] = DecidePopup(items);
  RecordPopup(items, x, y, answer, scripted);
  return answer;
}

void HeadlessToolkit::Beep() {
  ++beeps_;
  AddTrace("beep");
}

void HeadlessToolkit::SetCursor(int cursor) {
  // Only a change is traced; setting the same cursor again leaves no entry.
  if (cursor != cursor_) AddTrace("cursor " + std::to_string(cursor));
  cursor_ = cursor;
}

bool HeadlessToolkit::ColorDialog(std::string_view title, int& color) {
  // The caller's value is copied before it may be overwritten, so that the record holds both the
  // initial and the chosen colour. Without a choice the caller's variable keeps its value and the
  // result is false.
  const int initial = color;
  const std::optional<int> chosen = DecideColor();
  if (chosen) color = *chosen;
  RecordColor(title, initial, chosen);
  return chosen.has_value();
}

bool HeadlessToolkit::FontDialog(std::string_view title, FontSpec& font) {
  const FontSpec initial = font;
  const std::optional<FontSpec> chosen = DecideFont();
  if (chosen) font = *chosen;
  RecordFont(title, initial, chosen);
  return chosen.has_value();
}

bool HeadlessToolkit::FileDialog(const char* kind, std::string_view title, std::string& fileName,
                                 std::string_view filters, bool asksToReplace) {
  const std::string initial = fileName;
  const std::optional<std::string> chosen = DecideFile();
  if (chosen) fileName = *chosen;
  RecordFile(kind, title, filters, initial, chosen, asksToReplace);
  return chosen.has_value();
}

bool HeadlessToolkit::OpenFileDialog(std::string_view title, std::string& fileName,
                                     std::string_view filters) {
  return FileDialog("open", title, fileName, filters);
}

bool HeadlessToolkit::SaveFileDialog(std::string_view title, std::string& fileName,
                                     std::string_view filters, ExistingFile existing) {
  return FileDialog("save", title, fileName, filters, existing == ExistingFile::kAskToReplace);
}

std::vector<ScriptWindowDriver*> HeadlessToolkit::OpenDrivers() {
  // The drivers come oldest first, the active window last. Building the vector from the range
  // converts each pointer to its ScriptWindowDriver base, one by one.
  return std::vector<ScriptWindowDriver*>(stack_.begin(), stack_.end());
}

}  // namespace velmor::ui
