// SPDX-License-Identifier: Apache-2.0
// A window of the Qt back end: a QDialog (or, for a main window, a
// QMainWindow with menu bar, tool bar and status bar) whose controls are
// widgets placed absolutely on a client area.
//
// Positions and sizes are kept in the window's unit beside each widget, so
// a value written reads back unchanged; the pixels follow from UnitScale.
// Only where the widget's geometry is no longer what we placed (a default
// size, a resize by the user, a unit change) is the unit value recomputed
// from the pixels.
//
// Controls in a sheet's tab, a group or an option are siblings of their
// container on the client area, placed in window coordinates as the
// definitions give them; a tab only decides whether they are visible.
//
// Input: the window watches the mouse and keys of its top-level QWindow
// before Qt hands them to a widget (see input.cc) and turns them into
// events of the toolkit interface.
//
// Opened by the toolkit (QtToolkit::OpenWindow), which it tells of its life
// and input through WindowHost; lives until its unique_ptr goes.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <QPointer>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/creation_order.h"
#include "platform/ui/qt/units.h"
#include "platform/ui/qt/window_host.h"
#include "platform/ui/toolkit.h"

class QAction;
class QButtonGroup;
class QLabel;
class QEventLoop;
class QMenu;
class QMenuBar;
class QMouseEvent;
class QPainter;
class QKeyEvent;
class QWheelEvent;
class QScrollArea;
class QStatusBar;
class QToolBar;

namespace velmor::ui::qt {

class InputWatcher;

class QtWindow : public Window {
 public:
  QtWindow(WindowHost& host, const WindowDef& def);
  ~QtWindow() override;

  // False when the definition could not be built (repeated number,
  // missing parent); the window must then be discarded.
  bool Built() const { return built_; }

  // --- Window ---
  const std::string& Name() const override { return name_; }
  std::optional<Event> Accept() override;
  void Post(const Event& event) override;
  void Close() override;
  bool IsClosed() const override { return closed_; }
  void AnswerPrePress(bool consumed) override;
  void RegisterKey(int control, int key, bool preAlert = false) override;
  void UnregisterKey(int control, int key) override;
  bool CreateControl(const ControlDef& def) override;
  void DestroyControl(int control) override;
  std::optional<ControlKind> Kind(int control) const override;
  std::vector<int> Controls() const override;
  int ControlNumber(std::string_view useName) const override;
  int GetInt(int control, Prop prop) const override;
  std::string GetText(int control, Prop prop) const override;
  void SetInt(int control, Prop prop, int value) override;
  void SetText(int control, Prop prop, std::string_view value) override;
  std::string StatusText(int zone) const override;
  void SetStatusText(int zone, std::string_view text) override;
  void Select(int control) override;
  int FocusedControl() const override;
  void Redisplay(int control = 0) override;
  int MouseX() const override { return mouseX_; }
  int MouseY() const override { return mouseY_; }
  int PixelWidth() const override;
  int PixelHeight() const override;
  long long WriteCount() const override { return writes_; }

  // --- for the toolkit, programs and tests ---
  QWidget* TopLevel() const { return top_; }
  QWidget* Client() const { return client_; }
  // The widget of a control, nullptr for menus, items and missing controls.
  QWidget* WidgetOf(int control) const;
  QAction* ActionOf(int control) const;
  const UnitScale& Scale() const { return scale_; }
  // Pixel position on the client area <-> window unit.
  QPoint ToClientPixels(int x, int y) const;
  // For scripts: what the interpreter asks of a window, read from the widgets.
  const ControlDef* DefOf(int control) const;  // kind, use name, parent; nullptr = none
  bool ControlVisible(int control) const;      // through containers and tabs
  bool ControlEnabled(int control) const;
  // Every attribute written to a control (its text excepted), as it reads back.
  std::vector<std::pair<Prop, std::string>> WrittenAttributes(int control) const;
  int StatusZoneCount() const { return static_cast<int>(zones_.size()); }
  bool HasEvents() const;  // posted or new input waits for Accept()
  // Makes a main window large enough to show its whole page without
  // scrolling, beyond the screen if need be (for pictures of the window).
  void ShowWholePage();
  // The whole caption (kLabel) drawn at a pixel of the client area, for its
  // tool tip: a long one is drawn cut.
  QString LabelAt(QPoint pixel) const;

 private:
  friend class InputWatcher;

  struct Control {
    ControlDef def;                  // x, y, width, height: window unit as last written
    QPointer<QWidget> widget;        // placed on the client area (or in the tool bar)
    QPointer<QAction> action;        // menu, item, separator, tool bar entry
    QPointer<QMenu> menu;            // kMenu
    QButtonGroup* radios = nullptr;  // kOption
    QRect placed;                    // pixels the unit values were mapped to
    std::map<Prop, int> ints;        // attributes as written
    std::map<Prop, std::string> texts;
    std::vector<int> children;
    int lastValue = 0;               // spin value and entry text before the user edited them
    std::string lastText;
    int linesHeight = -1;            // the height a written line count gave, window unit
  };

  void BuildFrame(const WindowDef& def);
  // A burst of new controls is made with the page hidden (see NoteBurst).
  void NoteBurst();
  void EndBurst();
  void Queue(const Event& event);  // new input, coalescing mouse moves
  Control* Find(int control);
  const Control* Find(int control) const;
  int ControlOfWidget(const QWidget* widget) const;  // 0 = the window itself

  // controls.cc
  bool MakeWidget(Control& control);
  void ConnectSignals(Control& control);
  void Place(Control& control);
  void PlaceAll();
  void ApplyInt(Control& control, Prop prop, int value);
  void ApplyText(Control& control, Prop prop, const std::string& value);
  void FitLines(Control& control, int lines);  // list height for that many rows
  void ApplyFont(Control& control);
  void ApplyColours(Control& control);
  void ApplyGrid(Control& control);  // kGridStep at the present scale
  void ShowItemText(Control& control);  // a menu item's caption and kShortcut
  bool MovesLabel(const Control& control, Prop prop) const;  // the write moves a kLabel
  void UpdateLabels(const Control& control, Prop prop);  // repaints where its kLabel is drawn
  void PaintLabels(QPainter& painter);  // every shown kLabel, on the client area
  void UpdateVisibility(int control);  // and moves the focus off it if need be
  void ApplyVisibility(int control);
  void KeepFocusUsable(int focused);
  bool EffectivelyVisible(const Control& control) const;
  bool EffectivelyEnabled(const Control& control) const;
  int ReadGeometry(const Control& control, Prop prop) const;
  int ReadInt(const Control& control, Prop prop) const;
  std::string ReadText(const Control& control, Prop prop) const;
  void Reject(int control);
  void Note(int control, Prop prop, int value);  // user input as an attribute
  QWidget* ContainerWidget(const Control& control) const;

  // window attributes (window.cc)
  int ReadWindowInt(Prop prop) const;
  void WriteWindowInt(Prop prop, int value);
  void WriteWindowText(Prop prop, const std::string& value);
  // fitFrame: the frame follows the page where the screen allows (not on a zoom).
  void ResizeClient(bool fitFrame = true);
  int ChromeHeight() const;  // menu, tool and status bar of a main window
  void KeepChromeRoom();     // minimum width for the tool bar and menu bar
  void RescaleUnits(Unit unit);
  QFont WindowFont() const;
  // The window's own zoom times the toolkit's; fonts follow the window's.
  double Zoom() const;
  UnitScale ScaleFor(Unit unit) const;
  QFont Zoomed(QFont font) const;
  void ApplyZoomFont();  // the client area's font at the zoom
  void SetZoom(int percent);

  // input.cc
  bool FilterMouse(QMouseEvent* event);
  bool FilterKey(QKeyEvent* event);
  bool FilterWheel(QWheelEvent* event);
  // The control a press at windowPos (top-level pixels; units on the
  // client) goes to, Qt having found `control` under the pixel.
  int RegionHolding(int control, QPointF windowPos, QPoint units) const;
  bool EnterAccepts(int control, QKeyEvent* event);  // true: Enter went to the field
  void StartDrag(int control, QPoint unitPos);
  bool IsDragSource(int control) const;  // visible, enabled, with a kDragId
  void ReplayPending(bool consumed);
  QPoint ToUnits(QPointF windowPos) const;  // top-level pixels -> window unit on the client
  std::optional<bool> Registered(int control, int key) const;  // preAlert flag
  std::optional<bool> RegisteredOn(int control, int key) const;  // on the control itself only

  WindowHost& host_;
  std::string name_;
  bool built_ = true;
  bool closed_ = false;
  bool opened_ = false;  // OpenWindow delivered
  Unit unit_ = Unit::kDialogUnits;
  Unit zoneUnit_ = Unit::kDialogUnits;  // status zone widths are in the definition's unit
  UnitScale scale_;
  int zoom_ = 100;  // percent
  FontSpec font_;
  QFont frameFont_;  // the definition's font, kept by menu, tool and status bar
  std::string helpTopic_;
  int windowX_ = -1, windowY_ = -1, windowWidth_ = 0, windowHeight_ = 0;  // window unit
  QSize placedClient_;

  QPointer<QWidget> top_;
  QPointer<QWidget> client_;
  QScrollArea* scroll_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  std::vector<QLabel*> zones_;

  std::map<int, Control> controls_;
  std::vector<std::pair<QRect, QString>> labels_;  // where each kLabel was last drawn
  CreationOrder order_;
  std::unordered_map<const QWidget*, int> byWidget_;
  std::map<std::pair<int, int>, bool> keys_;  // (control, key) -> pre-alert

  std::deque<Event> posted_;
  std::deque<Event> input_;
  QEventLoop* loop_ = nullptr;
  std::unique_ptr<InputWatcher> watcher_;
  long long writes_ = 0;
  int mouseX_ = 0, mouseY_ = 0;
  bool applying_ = false;  // our own writes must not raise events
  int burst_ = 0;            // controls created since the window last took an event
  bool pageHidden_ = false;  // hidden for a burst
  QPointer<QWidget> burstFocus_;  // the focus on the page when it was hidden

  // Pre-press / pre-alert state and our own drag.
  struct Pending {
    bool active = false;
    bool delivered = false;  // Accept() has handed out the kPrePress / kPreAlertKey
    bool mouse = false;
    int control = 0;
    int key = 0;
    std::unique_ptr<QMouseEvent> press;
    std::unique_ptr<QKeyEvent> keyEvent;
    std::vector<std::unique_ptr<QMouseEvent>> later;  // moves and release before the answer
  } pending_;
  int dragSource_ = 0;          // control being dragged, 0 = none
  bool swallowRelease_ = false;  // the press became an event; its release goes nowhere
  bool replaying_ = false;
  int hoverControl_ = 0;
  bool activatedOnce_ = false;  // the first activation is the opening, not a kGainFocus
  bool tabKeyDown_ = false;     // a Tab or Shift+Tab press is being handled
};

}  // namespace velmor::ui::qt
