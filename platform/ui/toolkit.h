// SPDX-License-Identifier: Apache-2.0
// The window toolkit: windows built from window definitions, their controls
// and attributes, a pull-style event loop, message boxes, pop-up menus, beep,
// cursors and the standard colour, font and file dialogs.
//
// Two back ends implement it: the headless one (platform/ui/headless.h), the
// default of a fresh library context and the one every behaviour test runs
// on, and the Qt one (platform/ui/qt). Code above the platform sees only this
// header.
//
// Coordinates of controls and of the mouse are whole numbers in the window's
// unit (kUnit of the window); a window's own position and size too. The
// window's controls are numbered by their creator; numbers are unique per
// window and may be reused after a control is destroyed. Control number 0
// (kWindow) stands for the window itself in Get/Set.
//
// Attribute reads return what the control really has: the size the toolkit
// gave a control created with a default size, the row really highlighted.
// Text attributes that are inherited when blank (font name) read back blank.
// Every write (Set*, SetStatusText, CreateControl, DestroyControl) counts in
// WriteCount(), whether or not it changed anything, so a caller can prove
// that it writes only what differs.
//
// Lifetime: a Window lives as long as its unique_ptr; destroying it closes the
// window. Windows are modal and nest: the most recently opened open window is
// the active one. Thread safety: none; everything runs on the UI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/help.h"
#include "platform/ui/message.h"

namespace velmor::ui {

inline constexpr int kWindow = 0;  // the window itself in Get/Set

enum class Unit { kThousandths, kMillimetres, kDialogUnits };

enum class ControlKind {
  kBox,        // rectangle: kColor border, kFillColor, kRound
  kLine,       // from (x, y) to (x + width, y + height): kColor
  kRegion,     // invisible unless kColor/kFillColor set; used for hot spots and handles
  kImage,      // kText = image file name
  kGroup,      // frame with a caption (kText); kBoxed, kColor = background
  kString,     // static text
  kPrompt,     // label of the next control
  kEntry,      // one-line text input: kText, kPicture, kReadOnly
  kSpin,       // number input: kValue, kRangeLow, kRangeHigh, kStep, kPicture
  kCheck,      // kChecked 0/1
  kOption,     // holds radios (their parent); kValue = value of the chosen radio
  kRadio,      // kValue = its value within the option
  kDropList,   // kItems, kSelected; kText = the selected item's text
  kList,       // kItems, kSelected, kLines, kVScroll, kThumb, kItemIcons
  kButton,     // kIcon, kDefault; pressing gives kAccepted
  kText,       // multi-line text
  kProgress,   // kValue between kRangeLow and kRangeHigh
  kSheet,      // holds tabs (their parent); kSelected = 1-based tab index
  kTab,        // kText = caption; holds the controls whose parent it is
  kMenubar,    // holds menus
  kMenu,       // kText; holds items, separators, sub-menus
  kMenuItem,   // kText; choosing it gives kAccepted; kStd for standard actions
  kSeparator,  // in a menu or a toolbar
  kToolbar,    // holds buttons, prompts, strings, spins, regions (their parent)
};

// Control and window attributes. Text-valued ones are marked (text); the
// rest are whole numbers. Flags are 0 or 1.
enum class Prop {
  kX,            // window unit
  kY,            // window unit
  kWidth,        // window unit; writing a negative size restores the default size
  kHeight,       // window unit; writing a negative size restores the default size
  kText,         // (text) caption, contents, title (of kWindow)
  kTip,          // (text) tool tip
  kColor,        // border / line colour, group background; -1 none
  kFillColor,    // -1 none
  kRound,        // flag: rounded corners
  kHidden,       // flag: the control itself (a hidden parent hides it too)
  kDisabled,     // flag
  kTransparent,  // flag
  kBoxed,        // flag: group frame drawn
  kJustify,      // Justify value
  kFontName,     // (text) blank = the window's font
  kFontStyle,    // weight 100..900 plus kFontItalic/kFontUnderline/kFontStrikeout; 0 = inherit
  kFontSize,     // points; 0 = inherit
  kFontColor,    // colour value; -1 none (the window's) until one is set
  kCursor,       // Cursor over the control
  kDragId,       // (text) non-blank: the control is a drag source
  kMouseMove,    // flag: reports kMouseMove events
  kItems,        // (text) "|"-separated rows of a list or drop list
  kItemIcons,    // (text) "|"-separated icon names, one per row, blank = none
  kSelected,     // 1-based highlighted row / tab index; 0 = none
  kRangeLow,     // spin and progress range; a spin without either takes any value
  kRangeHigh,    // spin and progress range (progress: 0..100 unless set)
  kStep,         // spin step
  kLines,        // visible line count of a list, from its height; writing sets the height
  kVScroll,      // flag: vertical scroll bar shown
  kThumb,        // scroll thumb position 0..100
  kChecked,      // flag: check box state
  kValue,        // spin, progress, option, radio value
  kPicture,      // (text) display/input picture: "@n6", "@n-10", "@s32"
  kIcon,         // (text) icon file name of a button
  kReadOnly,     // flag: entry cannot be typed into
  kDefault,      // flag: the default button (Enter presses it)
  kStd,          // StdAction of a menu item or button
  kUnit,         // kWindow only: Unit
  kHelpTopic,    // (text) kWindow only
  kZoom,         // kWindow only: percent of actual size the controls and their text are drawn at,
                 // kZoomMin..kZoomMax, 100 unless set; positions stay in the window unit
  kViewWidth,    // kWindow only, read only: the visible part of the client area at zoom 100,
  kViewHeight,   // window unit (a main window's page area less the room of its scroll bars)
  kGridStep,     // box, region: grid lines every this many window units from the window's
                 // origin, drawn inside the control; 0 = none
  // Display only: what they show is no state of the window, so script dumps
  // leave them out (IsDisplayOnly).
  kShortcut,     // menu item: the key shown beside its text (Key value, 0 = none); it shows
                 // the key only: RegisterKey makes it work
  kLabel,        // (text) box, region on a main window: a caption drawn on the client area
                 // beside the control, from kLabelX at the control's top, while the control
                 // is shown; captions that would overlap move down below each other
  kLabelX,       // window unit: where kLabel starts
};

inline constexpr int kZoomMin = 25;
inline constexpr int kZoomMax = 400;

bool IsTextProp(Prop prop);
// Attributes that only decorate (kShortcut, kLabel, kLabelX): not in dumps.
bool IsDisplayOnly(Prop prop);
const char* PropName(Prop prop);                          // "X", "Text", "FontName", ...
const char* ControlKindName(ControlKind kind);            // "Box", "Entry", "MenuItem", ...
std::optional<Prop> PropFromName(std::string_view name);  // case-insensitive
std::optional<ControlKind> ControlKindFromName(std::string_view name);  // case-insensitive
// Kinds of control that take the focus: the Tab stops.
bool IsFocusable(ControlKind kind);
// A key registered on the whole window that a field with the focus keeps
// for its own editing (the cursor keys and Delete of an entry or spin); a
// key registered on the field itself still arrives as an alerted key.
bool FieldKeepsKey(ControlKind kind, int key);

enum Justify : int { kJustifyNone = 0, kJustifyLeft = 1, kJustifyCentre = 2, kJustifyRight = 3 };

inline constexpr int kFontWeightNormal = 400;
inline constexpr int kFontWeightBold = 700;
inline constexpr int kFontItalic = 0x1000;
inline constexpr int kFontUnderline = 0x2000;
inline constexpr int kFontStrikeout = 0x4000;

enum Cursor : int {
  kCursorNormal = 0,
  kCursorWait,
  kCursorCross,
  kCursorSizeVertical,    // north-south
  kCursorSizeHorizontal,  // west-east
  kCursorSizeNwSe,
  kCursorSizeNeSw,
  kCursorMove,  // four-way
};

// Standard actions a menu item or button may carry; the toolkit performs
// them itself and delivers no kAccepted for them.
enum StdAction : int {
  kStdNone = 0,
  kStdHelpContents,
  kStdHelpSearch,
  kStdHelpOnHelp,
  kStdHelpWindow,  // help on the window's kHelpTopic
};

// Key codes. Printable characters are their Unicode code point; the rest
// lie above the Unicode range.
inline constexpr int kKeyNone = 0;
inline constexpr int kKeyMouseLeft = 0x200001;
inline constexpr int kKeyMouseRight = 0x200002;
inline constexpr int kKeyMouseLeft2 = 0x200003;  // double click
inline constexpr int kKeyCtrlMouseLeft = 0x200004;
inline constexpr int kKeyCtrlWheelUp = 0x200005;  // the wheel turned away from the user with Ctrl held
inline constexpr int kKeyCtrlWheelDown = 0x200006;
inline constexpr int kKeyEnter = 0x200010;
inline constexpr int kKeyEsc = 0x200011;
inline constexpr int kKeyTab = 0x200012;
inline constexpr int kKeyShiftTab = 0x200013;
inline constexpr int kKeyDelete = 0x200014;
inline constexpr int kKeyLeft = 0x200020;
inline constexpr int kKeyRight = 0x200021;
inline constexpr int kKeyUp = 0x200022;
inline constexpr int kKeyDown = 0x200023;
inline constexpr int kKeyCtrlLeft = 0x200030;
inline constexpr int kKeyCtrlRight = 0x200031;
inline constexpr int kKeyCtrlUp = 0x200032;
inline constexpr int kKeyCtrlDown = 0x200033;
inline constexpr int kKeyF4 = 0x200040;
inline constexpr int kKeyAltEnter = 0x200041;
// Ctrl and Ctrl+Shift with a letter, digit or sign: the upper-case
// character above a base of its own ("CtrlZ", "CtrlShiftS", "Ctrl+").
inline constexpr int kKeyCtrlBase = 0x210000;
inline constexpr int kKeyCtrlShiftBase = 0x220000;
constexpr int CtrlKey(char c) { return kKeyCtrlBase + static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c); }
constexpr int CtrlShiftKey(char c) {
  return kKeyCtrlShiftBase + static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

const char* KeyName(int key);  // "MouseLeft", "CtrlLeft", "a", ...; "" when unknown
std::optional<int> KeyFromName(
    std::string_view name);  // the inverse; one character = that character

inline constexpr int kModShift = 1;
inline constexpr int kModCtrl = 2;
inline constexpr int kModAlt = 4;

enum class EventKind {
  kNone,
  kAccepted,      // a control's value was accepted, a button pressed, a menu item chosen
  kNewSelection,  // highlighted row / spin value / drop list row moved
  kSelected,      // a control took the focus by the user's action
  kOpenWindow,    // first event of every window
  kCloseWindow,   // a request to close; the window closes only on Close()
  kCloseDown,     // the application is shutting down; also a close request
  kGainFocus,     // the window became active again
  kSized,         // the window was resized
  kRejected,      // input refused; the toolkit already beeped, redisplayed and refocused
  kScrollUp,
  kScrollDown,
  kPageUp,
  kPageDown,
  kScrollTop,
  kScrollBottom,
  kScrollDrag,   // list thumb dragged: read kThumb
  kAlertKey,     // a registered key (or a press whose pre-press was not consumed)
  kPreAlertKey,  // a pre-alerted key other than the plain left press
  kPrePress,     // a plain left press is about to reach the control under the mouse
  kDragStart,    // press on a drag source: control = the source
  kMouseMove,    // on a control with kMouseMove, or the dragged source while dragging
  kDragEnd,      // button released after a drag start: control = the source
  kMouseIn,
  kMouseOut,
};
const char* EventKindName(EventKind kind);  // "Accepted", "PrePress", ...

struct Event {
  EventKind kind = EventKind::kNone;
  int control = 0;     // 0 = a window event
  int key = kKeyNone;  // kAlertKey, kPreAlertKey, kPrePress
  int x = 0;           // mouse position, window unit
  int y = 0;
  int modifiers = 0;  // kMod* bits
};

struct FontSpec {
  std::string name;  // blank = the toolkit's default face
  int size = 0;      // points; 0 = default
  int style = 0;     // weight plus kFont* bits; 0 = normal
  int color = 0;     // colour value
};

struct ControlDef {
  ControlKind kind = ControlKind::kString;
  int number = 0;       // > 0, unique in the window
  std::string useName;  // optional, e.g. "?OkButton": lets scripts and traces name it
  int x = 0;            // window unit, relative to the window (not the parent)
  int y = 0;
  int width = -1;  // -1 = default size from the text and the font
  int height = -1;
  std::string text;
  int parent = 0;  // container: menu, menubar, option, sheet, tab, group, toolbar; 0 = none
  std::map<Prop, int> ints;           // further attributes at creation
  std::map<Prop, std::string> texts;  // further text attributes at creation

  ControlDef& With(Prop prop, int value) {
    ints[prop] = value;
    return *this;
  }
  ControlDef& With(Prop prop, std::string value) {
    texts[prop] = std::move(value);
    return *this;
  }
};

// A control definition in one expression, for window definitions in code.
inline ControlDef MakeControl(ControlKind kind, int number, std::string useName, int x, int y,
                              int width, int height, std::string text = {}, int parent = 0) {
  ControlDef def;
  def.kind = kind;
  def.number = number;
  def.useName = std::move(useName);
  def.x = x;
  def.y = y;
  def.width = width;
  def.height = height;
  def.text = std::move(text);
  def.parent = parent;
  return def;
}

struct WindowDef {
  std::string name;  // upper case procedure window name, e.g. "REPORTPROPORTIES"
  std::string title;
  Unit unit = Unit::kDialogUnits;
  int x = -1;  // -1 = centred
  int y = -1;
  int width = 0;
  int height = 0;
  FontSpec font;                 // the window's font; blank name = toolkit default
  bool mainWindow = false;       // an application frame (menu bar, toolbar) rather than a dialog
  std::vector<int> statusZones;  // widths of the status bar zones, -1 = the rest; empty = none
  std::string helpTopic;
  std::vector<ControlDef> controls;  // parents before their children
};

class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& Name() const = 0;

  // The next event; std::nullopt once the window is closed (Close() was
  // called), which ends the procedure's loop. The first event is kOpenWindow.
  virtual std::optional<Event> Accept() = 0;
  // Queues an event; posted events come before new input, in order.
  virtual void Post(const Event& event) = 0;
  // Ends the loop: the next Accept() returns std::nullopt.
  virtual void Close() = 0;
  virtual bool IsClosed() const = 0;

  // Answer to a kPrePress or kPreAlertKey just accepted. consumed = true (the
  // default when not called before the next Accept): the press goes on to the
  // control (a press on a drag source begins a drag: kDragStart, kMouseMove..,
  // kDragEnd on release). consumed = false: the press or key arrives as a
  // kAlertKey event instead.
  virtual void AnswerPrePress(bool consumed) = 0;

  // Keys: a registered key on the control (control 0: anywhere in the
  // window) is delivered as kAlertKey instead of being handled by the
  // control; a pre-alerted one first as kPreAlertKey (kPrePress for the
  // plain left press). Ctrl+left click never raises a pre-press.
  virtual void RegisterKey(int control, int key, bool preAlert = false) = 0;
  virtual void UnregisterKey(int control, int key) = 0;

  // Run-time controls. Fails (false) when the number is in use or not
  // positive, or the parent does not exist. Destroying a control destroys
  // its children; destroying a missing number does nothing.
  virtual bool CreateControl(const ControlDef& def) = 0;
  virtual void DestroyControl(int control) = 0;
  virtual std::optional<ControlKind> Kind(int control) const = 0;  // nullopt = no such control
  virtual std::vector<int> Controls() const = 0;                   // numbers, in creation order
  virtual int ControlNumber(std::string_view useName) const = 0;   // 0 = none

  // Attributes; control 0 is the window (kX..kHeight, kText = title, fonts,
  // kUnit, kHelpTopic, kCursor). Reading a missing control gives 0 / "";
  // an attribute never written reads as its default (0 / "", colours -1,
  // step 1). Writing to a missing control is ignored.
  virtual int GetInt(int control, Prop prop) const = 0;
  virtual std::string GetText(int control, Prop prop) const = 0;
  virtual void SetInt(int control, Prop prop, int value) = 0;
  virtual void SetText(int control, Prop prop, std::string_view value) = 0;

  // Status bar zones, 1-based; writes to a zone the window lacks are ignored.
  virtual std::string StatusText(int zone) const = 0;
  virtual void SetStatusText(int zone, std::string_view text) = 0;

  virtual void Select(int control) = 0;         // give the focus; no kSelected event
  virtual int FocusedControl() const = 0;       // 0 = none
  virtual void Redisplay(int control = 0) = 0;  // 0 = the whole window

  // Mouse position of the last mouse event, window unit.
  virtual int MouseX() const = 0;
  virtual int MouseY() const = 0;
  // One screen pixel at the window's zoom, in the window unit, rounded up
  // and at least 1: how far a mouse position read back from the screen may
  // lie from the unit position drawn there. The headless window has no
  // pixels and answers 1.
  virtual int PixelWidth() const { return 1; }
  virtual int PixelHeight() const { return 1; }

  // True while the toolkit walks all controls as the window closes; neither
  // back end runs such a pass, so it is false there.
  virtual bool InClosingPass() const { return false; }

  virtual long long WriteCount() const = 0;
};

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  virtual const char* BackEndName() const = 0;  // "headless", "qt"

  // Opens a modal window over the active one; nullptr if the definition is
  // unusable (a control number repeated, a parent missing).
  virtual std::unique_ptr<Window> OpenWindow(const WindowDef& def) = 0;
  // The active window, nullptr when none is open.
  virtual Window* ActiveWindow() = 0;

  // Message box; "|" in the text breaks the line. Returns a kButton* value.
  virtual int ShowMessage(const MessageRequest& request) = 0;
  // Pop-up menu at the active window's position (x, y) (window unit). Items
  // separated by "|"; "-" alone is a separator; a leading "~" marks a
  // disabled item. Returns the chosen item's 1-based number, separators not
  // counted, or 0 when nothing was chosen.
  virtual int Popup(std::string_view items, int x, int y) = 0;
  virtual void Beep() = 0;

  virtual void SetCursor(int cursor) = 0;  // Cursor value; for the whole application
  virtual int GetCursor() const = 0;

  // Standard dialogs; false = cancelled, argument unchanged. Filters are
  // "Description|pattern|Description|pattern", e.g. "All files|*.*".
  virtual bool ColorDialog(std::string_view title, int& color) = 0;
  virtual bool FontDialog(std::string_view title, FontSpec& font) = 0;
  virtual bool OpenFileDialog(std::string_view title, std::string& fileName,
                              std::string_view filters) = 0;
  // existing: whether picking a file that exists asks first. kAskToReplace
  // where the file is then written over; kTake where it is only named and
  // what becomes of it is chosen later (an export file started afresh or
  // added to).
  enum class ExistingFile { kAskToReplace, kTake };
  virtual bool SaveFileDialog(std::string_view title, std::string& fileName, std::string_view filters,
                              ExistingFile existing) = 0;

  // The user's settings (view choices such as the grid), by key
  // ("View/ShowGrid"). The headless toolkit keeps them in memory for the
  // life of the toolkit; the Qt one where its options say (the
  // application's settings, a file of the caller's, or memory).
  virtual std::optional<std::string> ReadSetting(std::string_view key) const;
  virtual void WriteSetting(std::string_view key, std::string_view value);

  // Process working directory; the file dialogs may change it.
  virtual std::string WorkingDirectory() const;
  virtual bool SetWorkingDirectory(const std::string& path);

  // The document the standard help actions show (help.h).
  void SetHelpDocument(HelpDocument document) { help_ = std::move(document); }
  const HelpDocument& helpDocument() const { return help_; }

  // The clipboard: data under a MIME type of the caller's, with a plain
  // text beside it for other programs. Here it lives in the process; a back
  // end with a system clipboard shares it with other processes.
  virtual void SetClipboard(const std::string& mimeType, const std::string& data,
                            const std::string& text);
  // The data under the MIME type; "" when the clipboard holds none.
  virtual std::string ClipboardData(const std::string& mimeType) const;
  virtual std::string ClipboardText() const { return clipboardText_; }

  // The event loop's clock and one-shot timers. A timer's callback runs
  // from inside the event loop, between events, once the clock has passed
  // its time: on Qt while a window waits for input (a modal dialog's too),
  // on the headless toolkit only when its driver lets time pass (a script's
  // `wait`), whose clock otherwise stands still so that runs repeat exactly.
  // A callback may start and stop timers.
  virtual int64_t ClockMs() const;  // milliseconds, steady
  int StartTimer(int milliseconds, std::function<void()> callback);  // id > 0
  void StopTimer(int id);

 protected:
  // Runs the callbacks of the timers due by ClockMs(), earliest first.
  void RunDueTimers();
  // A new timer is due at `due`: a back end that must wake up for it does.
  virtual void TimerStarted(int64_t due) { (void)due; }

 private:
  struct Timer {
    int64_t due;
    int id;
    std::function<void()> callback;
  };
  std::vector<Timer> timers_;
  int lastTimer_ = 0;
  HelpDocument help_;
  std::string clipboardMime_, clipboardData_, clipboardText_;
  std::map<std::string, std::string, std::less<>> settings_;
};

// The toolkit of the current library context: the headless one unless a
// back end was installed. SetToolkit also routes ui::ShowMessage (message.h)
// to the toolkit; an empty pointer restores a fresh headless back end.
Toolkit& CurrentToolkit();
void SetToolkit(std::shared_ptr<Toolkit> toolkit);
// True once a caller chose a back end (SetToolkit or UseHeadless); false
// while the current toolkit is the headless one made by default. An entry
// called by a host uses it to decide whether to bring up real windows.
bool ToolkitChosen();

// Items of a "|" list ("a|b|c" -> {"a","b","c"}; "" -> {}).
std::vector<std::string> SplitItems(std::string_view items);

// A number picture with the blank flag ("@n6b", "@n-10B"): the control
// shows nothing for the value 0.
bool BlankWhenZero(std::string_view picture);

}  // namespace velmor::ui
