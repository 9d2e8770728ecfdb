// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/toolkit.h"

#include <array>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/context.h"
#include "platform/ui/headless.h"

namespace velmor::ui {
namespace {

struct PropInfo {
  Prop prop;
  const char* name;
  // Returned by IsTextProp: true where the property's value is text.
  bool text;
};

constexpr std::array kProps = {
    PropInfo{Prop::kX, "X", false},
    PropInfo{Prop::kY, "Y", false},
    PropInfo{Prop::kWidth, "Width", false},
    PropInfo{Prop::kHeight, "Height", false},
    PropInfo{Prop::kText, "Text", true},
    PropInfo{Prop::kTip, "Tip", true},
    PropInfo{Prop::kColor, "Color", false},
    PropInfo{Prop::kFillColor, "FillColor", false},
    PropInfo{Prop::kRound, "Round", false},
    PropInfo{Prop::kHidden, "Hidden", false},
    PropInfo{Prop::kDisabled, "Disabled", false},
    PropInfo{Prop::kTransparent, "Transparent", false},
    PropInfo{Prop::kBoxed, "Boxed", false},
    PropInfo{Prop::kJustify, "Justify", false},
    PropInfo{Prop::kFontName, "FontName", true},
    PropInfo{Prop::kFontStyle, "FontStyle", false},
    PropInfo{Prop::kFontSize, "FontSize", false},
    PropInfo{Prop::kFontColor, "FontColor", false},
    PropInfo{Prop::kCursor, "Cursor", false},
    PropInfo{Prop::kDragId, "DragId", true},
    PropInfo{Prop::kMouseMove, "MouseMove", false},
    PropInfo{Prop::kItems, "Items", true},
    PropInfo{Prop::kItemIcons, "ItemIcons", true},
    PropInfo{Prop::kSelected, "Selected", false},
    PropInfo{Prop::kRangeLow, "RangeLow", false},
    PropInfo{Prop::kRangeHigh, "RangeHigh", false},
    PropInfo{Prop::kStep, "Step", false},
    PropInfo{Prop::kLines, "Lines", false},
    PropInfo{Prop::kVScroll, "VScroll", false},
    PropInfo{Prop::kThumb, "Thumb", false},
    PropInfo{Prop::kChecked, "Checked", false},
    PropInfo{Prop::kValue, "Value", false},
    PropInfo{Prop::kPicture, "Picture", true},
    PropInfo{Prop::kIcon, "Icon", true},
    PropInfo{Prop::kReadOnly, "ReadOnly", false},
    PropInfo{Prop::kDefault, "Default", false},
    PropInfo{Prop::kStd, "Std", false},
    PropInfo{Prop::kUnit, "Unit", false},
    PropInfo{Prop::kHelpTopic, "HelpTopic", true},
    PropInfo{Prop::kZoom, "Zoom", false},
    PropInfo{Prop::kViewWidth, "ViewWidth", false},
    PropInfo{Prop::kViewHeight, "ViewHeight", false},
    PropInfo{Prop::kGridStep, "GridStep", false},
    PropInfo{Prop::kShortcut, "Shortcut", false},
    PropInfo{Prop::kLabel, "Label", true},
    PropInfo{Prop::kLabelX, "LabelX", false},
};

// Indexed by the enumerator's value, so the order must follow ControlKind exactly.
constexpr std::array kKindNames = {
    "Box",      "Line",  "Region", "Image",   "Group",    "String",   "Prompt",    "Entry",
    "Spin",     "Check", "Option", "Radio",   "DropList", "List",     "Button",    "Text",
    "Progress", "Sheet", "Tab",    "Menubar", "Menu",     "MenuItem", "Separator", "Toolbar",
};
// Catches a missing or extra name as long as kToolbar stays the last kind; two swapped names would
// still pass.
static_assert(kKindNames.size() == static_cast<size_t>(ControlKind::kToolbar) + 1);

// Also indexed by value, in the order of EventKind, with kMouseOut last.
constexpr std::array kEventNames = {
    "None",         "Accepted",   "NewSelection", "Selected",    "OpenWindow",
    "CloseWindow",  "CloseDown",  "GainFocus",    "Sized",       "Rejected",
    "ScrollUp",     "ScrollDown", "PageUp",       "PageDown",    "ScrollTop",
    "ScrollBottom", "ScrollDrag", "AlertKey",     "PreAlertKey", "PrePress",
    "DragStart",    "MouseMove",  "DragEnd",      "MouseIn",     "MouseOut",
};
static_assert(kEventNames.size() == static_cast<size_t>(EventKind::kMouseOut) + 1);

struct KeyInfo {
  int key;
  const char* name;
};
// KeyName and KeyFromName both search here first, so these names win over the ones built from a
// prefix and a character. Space needs its row because the single-character paths start above ' '.
constexpr std::array kKeys = {
    KeyInfo{kKeyMouseLeft, "MouseLeft"},
    KeyInfo{kKeyMouseRight, "MouseRight"},
    KeyInfo{kKeyMouseLeft2, "MouseLeft2"},
    KeyInfo{kKeyCtrlMouseLeft, "CtrlMouseLeft"},
    KeyInfo{kKeyCtrlWheelUp, "CtrlWheelUp"},
    KeyInfo{kKeyCtrlWheelDown, "CtrlWheelDown"},
    KeyInfo{kKeyEnter, "Enter"},
    KeyInfo{kKeyEsc, "Esc"},
    KeyInfo{kKeyTab, "Tab"},
    KeyInfo{kKeyShiftTab, "ShiftTab"},
    KeyInfo{kKeyDelete, "Delete"},
    KeyInfo{kKeyLeft, "Left"},
    KeyInfo{kKeyRight, "Right"},
    KeyInfo{kKeyUp, "Up"},
    KeyInfo{kKeyDown, "Down"},
    KeyInfo{kKeyCtrlLeft, "CtrlLeft"},
    KeyInfo{kKeyCtrlRight, "CtrlRight"},
    KeyInfo{kKeyCtrlUp, "CtrlUp"},
    KeyInfo{kKeyCtrlDown, "CtrlDown"},
    KeyInfo{kKeyF4, "F4"},
    KeyInfo{kKeyAltEnter, "AltEnter"},
    KeyInfo{' ', "Space"},
};

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes from 128 up.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

struct ToolkitState {
  std::shared_ptr<Toolkit> toolkit;
  // Stays false while the toolkit is merely the headless one CurrentToolkit made by default.
  bool chosen = false;
};

void RouteMessages() {
  // The handler looks up the toolkit at each request instead of capturing one, so it never holds
  // on to a toolkit that has since been replaced.
  SetMessageHandler(
      [](const MessageRequest& request) { return CurrentToolkit().ShowMessage(request); });
}

}  // namespace

bool IsTextProp(Prop prop) {
  for (const auto& info : kProps)
    if (info.prop == prop) return info.text;
  return false;
}

bool IsDisplayOnly(Prop prop) {
  return prop == Prop::kShortcut || prop == Prop::kLabel || prop == Prop::kLabelX;
}

void Toolkit::SetClipboard(const std::string& mimeType, const std::string& data,
                           const std::string& text) {
  // There is a single slot: type, data and text are replaced together, and data of an earlier type
  // is gone.
  clipboardMime_ = mimeType;
  clipboardData_ = data;
  clipboardText_ = text;
}

int64_t Toolkit::ClockMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int Toolkit::StartTimer(int milliseconds, std::function<void()> callback) {
  const int64_t due = ClockMs() + std::max(milliseconds, 0);
  timers_.push_back({due, ++lastTimer_, std::move(callback)});
  TimerStarted(due);
  return lastTimer_;
}

void Toolkit::StopTimer(int id) {
  std::erase_if(timers_, [id](const Timer& timer) { return timer.id == id; });
}

void Toolkit::RunDueTimers() {
  for (;;) {
    const int64_t now = ClockMs();
    auto due = std::min_element(timers_.begin(), timers_.end(),
                                [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (due == timers_.end() || due->due > now) return;
    std::function<void()> callback = std::move(due->callback);
    timers_.erase(due);
    callback();
  }
}

std::string Toolkit::ClipboardData(const std::string& mimeType) const {
  // The type must match exactly, case included; a mismatch gives an empty string, the same as
  // empty data.
  return mimeType == clipboardMime_ ? clipboardData_ : std::string();
}

const char* PropName(Prop prop) {
  for (const auto& info : kProps)
    if (info.prop == prop) return info.name;
  return "?";
}

std::optional<Prop> PropFromName(std::string_view name) {
  for (const auto& info : kProps)
    if (EqualNoCase(info.name, name)) return info.prop;
  return std::nullopt;
}

const char* ControlKindName(ControlKind kind) {
  auto index = static_cast<size_t>(kind);
  // The bounds check also covers negative values, which become huge when cast to size_t.
  return index < kKindNames.size() ? kKindNames[index] : "?";
}

std::optional<ControlKind> ControlKindFromName(std::string_view name) {
  for (size_t i = 0; i < kKindNames.size(); ++i)
    if (EqualNoCase(kKindNames[i], name)) return static_cast<ControlKind>(i);
  return std::nullopt;
}

const char* EventKindName(EventKind kind) {
  auto index = static_cast<size_t>(kind);
  return index < kEventNames.size() ? kEventNames[index] : "?";
}

// The pointer returned refers to a literal or a static table, so callers may keep it. A key
// without a name gives "", not null.
const char* KeyName(int key) {
  for (const auto& info : kKeys)
    if (info.key == key) return info.name;
  // Ctrl and Ctrl+Shift with a printable ASCII character.
  static const auto kCtrlNames = [] {
    std::array<std::array<std::string, 128>, 2> names;
    for (int c = '!'; c < 127; ++c) {
      names[0][c] = std::string("Ctrl") + static_cast<char>(c);
      names[1][c] = std::string("CtrlShift") + static_cast<char>(c);
    }
    return names;
  }();
  for (int shift = 0; shift < 2; ++shift) {
    const int c = key - (shift ? kKeyCtrlShiftBase : kKeyCtrlBase);
    // Here c is the character left after taking off the base: kKeyCtrlBase + 83 gives 'S' and so
    // "CtrlS". Codes that would land on a lower-case letter are not named as Ctrl keys.
    if (c > ' ' && c < 127 && !(c >= 'a' && c <= 'z')) return kCtrlNames[shift][c].c_str();
  }
  // Printable ASCII names itself; the table keeps the strings alive.
  static const auto kAscii = [] {
    std::array<char[2], 128> names{};
    for (int c = 0; c < 128; ++c) {
      names[c][0] = static_cast<char>(c);
      names[c][1] = 0;
    }
    return names;
  }();
  if (key > ' ' && key < 127) return kAscii[key];
  return "";
}

std::optional<int> KeyFromName(std::string_view name) {
  for (const auto& info : kKeys)
    if (EqualNoCase(info.name, name)) return info.key;
  for (const auto& [prefix, base] : {std::pair<std::string_view, int>{"CtrlShift", kKeyCtrlShiftBase},
                                     std::pair<std::string_view, int>{"Ctrl", kKeyCtrlBase}}) {
    // Exactly one character may follow the prefix, so "CtrlShiftA" cannot match "Ctrl"; the prefix
    // may be in any case.
    if (name.size() == prefix.size() + 1 && EqualNoCase(name.substr(0, prefix.size()), prefix) &&
        static_cast<unsigned char>(name.back()) > ' ' && static_cast<unsigned char>(name.back()) < 127) {
      return base == kKeyCtrlBase ? CtrlKey(name.back()) : CtrlShiftKey(name.back());
    }
  }
  // A single character keeps its case, "a" giving 97 and "A" 65; the cast keeps bytes from 128 up
  // positive.
  if (name.size() == 1 && static_cast<unsigned char>(name[0]) > ' ') {
    return static_cast<unsigned char>(name[0]);
  }
  return std::nullopt;
}

// Empty input gives no items, but empty pieces between or after bars are kept: "a||b" gives "a",
// "", "b", and "a|" gives "a", "".
std::vector<std::string> SplitItems(std::string_view items) {
  std::vector<std::string> result;
  if (items.empty()) return result;
  size_t start = 0;
  while (true) {
    size_t bar = items.find('|', start);
    // With no further bar the length is npos, which takes the rest of the text.
    result.emplace_back(items.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return result;
}

// True for a picture that starts with "@n" and has a b somewhere after it, in either case: "@n10b"
// qualifies, "@n10" and "10b" do not.
bool BlankWhenZero(std::string_view picture) {
  if (picture.size() < 2 || picture[0] != '@' || (picture[1] != 'n' && picture[1] != 'N')) return false;
  return picture.find_first_of("bB", 2) != std::string_view::npos;
}

// nullopt means the key was never written, which keeps it apart from a setting stored as empty
// text.
std::optional<std::string> Toolkit::ReadSetting(std::string_view key) const {
  const auto found = settings_.find(key);
  if (found == settings_.end()) return std::nullopt;
  return found->second;
}

void Toolkit::WriteSetting(std::string_view key, std::string_view value) {
  settings_.insert_or_assign(std::string(key), std::string(value));
}

std::string Toolkit::WorkingDirectory() const {
  std::error_code error;
  // The error_code form reports a failure, such as a deleted directory, without throwing; the
  // caller then gets an empty string.
  auto path = std::filesystem::current_path(error);
  return error ? std::string() : path.string();
}

bool Toolkit::SetWorkingDirectory(const std::string& path) {
  std::error_code error;
  // Changes the directory of the whole process, so relative paths used anywhere else move with it.
  std::filesystem::current_path(path, error);
  return !error;
}

// The reference is to an object the state owns; a later SetToolkit can destroy it, so fetch it
// again rather than store it.
Toolkit& CurrentToolkit() {
  auto& state = Context::Current().Get<ToolkitState>();
  if (!state.toolkit) {
    state.toolkit = std::make_shared<HeadlessToolkit>();
    RouteMessages();
  }
  return *state.toolkit;
}

void SetToolkit(std::shared_ptr<Toolkit> toolkit) {
  auto& state = Context::Current().Get<ToolkitState>();
  // Passing null installs a fresh headless toolkit, and that still counts as a choice.
  state.toolkit = toolkit ? std::move(toolkit) : std::make_shared<HeadlessToolkit>();
  state.chosen = true;
  RouteMessages();
}

bool ToolkitChosen() { return Context::Current().Get<ToolkitState>().chosen; }

HeadlessToolkit& UseHeadless() {
  // CurrentToolkit may create the headless toolkit during this very call. An existing one is kept
  // along with its state and only marked as chosen.
  if (auto* headless = dynamic_cast<HeadlessToolkit*>(&CurrentToolkit())) {
    Context::Current().Get<ToolkitState>().chosen = true;
    return *headless;
  }
  auto fresh = std::make_shared<HeadlessToolkit>();
  // Taken before the move empties fresh; the object itself lives on in the state.
  HeadlessToolkit& ref = *fresh;
  SetToolkit(std::move(fresh));
  return ref;
}

bool IsFocusable(ControlKind kind) {
  switch (kind) {
    case ControlKind::kEntry:
    case ControlKind::kSpin:
    case ControlKind::kCheck:
    case ControlKind::kRadio:
    case ControlKind::kDropList:
    case ControlKind::kList:
    case ControlKind::kButton:
    case ControlKind::kText:
      return true;
    // A kind not listed above, including one added later, does not take focus.
    default:
      return false;
  }
}

bool FieldKeepsKey(ControlKind kind, int key) {
  return (kind == ControlKind::kEntry || kind == ControlKind::kSpin) &&
         (key == kKeyLeft || key == kKeyRight || key == kKeyDelete);
}

}  // namespace velmor::ui
