// SPDX-License-Identifier: Apache-2.0
// A window of the headless toolkit. Created only by HeadlessToolkit::
// OpenWindow; tests reach it through HeadlessToolkit::FindWindow or
// ActiveWindow to read state the Window interface does not show (visibility
// through parents, the control under a point, redisplay counts).
//
// Accept() takes input in this order: the opening event, posted events, the
// events still owed by the current script step (a click yields a pre-press,
// then either an alerted key or what the control does with the press), then
// the next script step. See headless.h for the end of input.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/creation_order.h"
#include "platform/ui/headless.h"

namespace velmor::ui {

class HeadlessWindow : public Window, public ScriptWindowDriver {
 public:
  HeadlessWindow(HeadlessToolkit& toolkit, const WindowDef& def);
  ~HeadlessWindow() override;
  // Creates the controls of the definition; false with a reason if unusable.
  bool Build(const WindowDef& def, std::string& error);

  const std::string& Name() const override { return name_; }
  std::optional<Event> Accept() override;
  void Post(const Event& event) override { posted_.push_back(event); }
  void Close() override;
  bool IsClosed() const override { return closed_; }
  void AnswerPrePress(bool consumed) override { prePressConsumed_ = consumed; }
  void RegisterKey(int control, int key, bool preAlert) override;
  void UnregisterKey(int control, int key) override;
  bool CreateControl(const ControlDef& def) override;
  void DestroyControl(int control) override;
  std::optional<ControlKind> Kind(int control) const override;
  std::vector<int> Controls() const override { return order_.ToVector(); }
  int ControlNumber(std::string_view useName) const override;
  int GetInt(int control, Prop prop) const override;
  std::string GetText(int control, Prop prop) const override;
  void SetInt(int control, Prop prop, int value) override;
  void SetText(int control, Prop prop, std::string_view value) override;
  std::string StatusText(int zone) const override;
  void SetStatusText(int zone, std::string_view text) override;
  // A disabled control cannot take the focus: it stays where it was.
  void Select(int control) override {
    if (control == kWindow || (Exists(control) && IsEnabled(control))) TakeFocus(Exists(control) ? control : 0, true);
  }
  int FocusedControl() const override { return focus_; }
  void Redisplay(int control) override;
  int MouseX() const override { return mouseX_; }
  int MouseY() const override { return mouseY_; }
  long long WriteCount() const override { return writes_; }

  // --- inspection ---
  bool Exists(int control) const { return controls_.count(control) != 0; }
  // Not hidden itself, no hidden container, and on the selected tab of its sheet.
  bool IsVisible(int control) const override;
  // Not disabled itself nor through a container.
  bool IsEnabled(int control) const override;
  // The newest visible control whose rectangle holds the point (edges
  // included), menus and toolbars excepted; 0 = none.
  int ControlAt(int x, int y) const;
  int RedisplayCount(int control) const;
  int StatusZones() const override { return static_cast<int>(statusZones_.size()); }
  std::string UseName(int control) const override;
  int Parent(int control) const override;
  // Explicitly stored attributes of a control, for dumps.
  std::vector<std::pair<Prop, std::string>> StoredAttributes(int control) const override;

  // Runs one script step on this window; used by Accept().
  void RunStep(const ScriptStep& step);

  // --- ScriptWindowDriver: the statements as events in memory ---
  Window& Target() override { return *this; }
  void Press(int control) override { Activate(control); }
  void AcceptControl(int control) override;
  void FocusControl(int control) override;
  void Choose(int control, int row, int child) override;
  void Type(int control, const std::string& text) override { TypeInto(control, text); }
  void Spin(int control, bool up) override;
  void Key(int key, int control) override;
  void MouseDown(int x, int y, int modifiers) override { Press(x, y, modifiers); }
  void MouseMove(int x, int y) override { MoveMouse(x, y); }
  void MouseUp(int x, int y) override { Release(x, y); }
  void DoubleClick(int x, int y) override { Click(x, y, kKeyMouseLeft2); }
  void RightClick(int x, int y) override { Click(x, y, kKeyMouseRight); }
  void Scroll(int control, EventKind kind) override { Emit(kind, control); }
  void Thumb(int control, int position) override;
  void Sized(int width, int height) override;
  void Request(EventKind kind, int control) override { Emit(kind, control); }

 private:
  struct Control {
    ControlKind kind = ControlKind::kString;
    int number = 0;
    std::string useName;
    int parent = 0;
    double x = 0, y = 0, width = -1, height = -1;  // thousandths; negative size = default
    std::map<Prop, int> ints;
    std::map<Prop, std::string> texts;
    std::vector<int> children;  // in creation order
    int redisplays = 0;
  };
  using Op = std::function<std::optional<Event>()>;

  Control* Find(int control);
  const Control* Find(int control) const;
  int FontSize(const Control& control) const;
  double DefaultWidth(const Control& control) const;
  double DefaultHeight(const Control& control) const;
  double ToUnit(double thousandths) const { return ThousandthsToUnit(unit_, thousandths); }
  double FromUnit(double value) const { return UnitToThousandths(unit_, value); }
  int Rounded(double thousandths) const;
  int ItemCount(const Control& control) const;
  void SetSelectedRow(Control& control, int row);
  bool KeyRegistered(int control, int key, bool preAlert) const;
  bool TabShown(const Control& tab) const;  // true for anything but an unselected tab
  void KeepFocusUsable();
  // The focus moved there other than by a click, or the program chose the
  // control: an entry's text is then selected, so that what is typed next
  // replaces it (as on Qt).
  void TakeFocus(int control, bool chosen = false);
  void NoteRadioFocus();
  bool IsTabStop(int control) const;

  // Script helpers.
  void Emit(EventKind kind, int control, int key = kKeyNone);
  void EmitOp(Op op) { ops_.push_back(std::move(op)); }
  Event MouseEvent(EventKind kind, int control, int key) const;
  void Press(int x, int y, int modifiers);
  void Release(int x, int y);
  void MoveMouse(int x, int y);
  void Click(int x, int y, int key);  // double or right click
  void PressReachesControl(int control);
  void ClickDefault(int control, int x, int y);
  void KeyStroke(int key, int control);
  void KeyDefault(int key, int control);
  void Activate(int control);  // what a press, a click or Enter does to a control
  void TypeInto(int control, const std::string& text);
  void Reject(int control);
  std::optional<Event> Deliver(Event event);

  HeadlessToolkit& toolkit_;
  std::weak_ptr<void> toolkitAlive_;
  std::string name_;
  Unit unit_;
  double x_, y_, width_, height_;  // thousandths
  FontSpec font_;
  std::string title_;
  std::string helpTopic_;
  int cursor_ = kCursorNormal;
  int zoom_ = 100;  // percent; state only, for scripts and traces
  std::vector<int> statusZones_;
  std::vector<std::string> statusTexts_;
  std::map<int, Control> controls_;
  CreationOrder order_;
  std::set<std::pair<int, int>> alerted_;     // (control, key)
  std::set<std::pair<int, int>> preAlerted_;  // (control, key)
  std::deque<Event> posted_;
  std::deque<Op> ops_;
  int focus_ = 0;
  int textSelected_ = 0;  // the entry whose whole text is selected
  // Per group of radios (their parent), the one that had the focus last: the
  // group's only stop for Tab, as on Qt; before that every radio is one.
  std::map<int, int> tabRadio_;
  int mouseX_ = 0, mouseY_ = 0;
  int dragSource_ = 0;
  int pressControl_ = 0;
  int hover_ = 0;
  bool prePressConsumed_ = true;
  bool mainWindow_ = false;
  bool opened_ = false;
  bool closed_ = false;
  int idleCloseRequests_ = 0;
  int windowRedisplays_ = 0;
  long long writes_ = 0;
};

}  // namespace velmor::ui
