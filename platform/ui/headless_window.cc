// SPDX-License-Identifier: Apache-2.0
// Controls and attributes of a headless window.
#include "platform/ui/headless_window.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace velmor::ui {
namespace {

constexpr double kPoint = 1000.0 / 72.0;  // thousandths of an inch per point
constexpr int kDefaultFontSize = 8;
// The headless window has no screen; its view is that of a 1024 x 768 pixel
// page area at 96 dots per inch, so that fitting the page gives the same
// zoom on every run.
constexpr double kViewWidthThousandths = 1024 * 1000.0 / 96;
// This makes a view of about 10666.7 by 8000 thousandths of an inch. GetInt converts both to the
// window's current unit, so the numbers a caller reads change with the unit.
constexpr double kViewHeightThousandths = 768 * 1000.0 / 96;

// The kinds that ControlAt passes over when it looks for the control under a point.
bool IsMenuKind(ControlKind kind) {
  return kind == ControlKind::kMenubar || kind == ControlKind::kMenu ||
         kind == ControlKind::kMenuItem || kind == ControlKind::kToolbar ||
         (kind == ControlKind::kSeparator);
}

// Characters shown: UTF-8 code points, without the "&" that marks a hot key.
size_t ShownLength(std::string_view text) {
  size_t count = 0;
  for (unsigned char c : text) {
    // In UTF-8 each continuation byte has 10 as its top two bits, so leaving those out counts a
    // multi-byte character once. "&Save" counts as 4.
    if ((c & 0xC0) != 0x80 && c != '&') ++count;
  }
  return count;
}

int DefaultInt(Prop prop) {
  switch (prop) {
    case Prop::kColor:
    case Prop::kFillColor:
    case Prop::kFontColor:
      return -1;
    case Prop::kStep:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

double HeadlessCharWidth(int fontSize) {
  return (fontSize > 0 ? fontSize : kDefaultFontSize) * kPoint * 0.5;
}

// A line is one and a quarter times the font size: 8 points give about 138.9 thousandths.
double HeadlessLineHeight(int fontSize) {
  return (fontSize > 0 ? fontSize : kDefaultFontSize) * kPoint * 1.25;
}

// Positions and sizes are kept in thousandths of an inch whatever the window's unit is. 254
// millimetres become 10000 and 64 dialog units become 1000; thousandths pass through unchanged.
double UnitToThousandths(Unit unit, double value) {
  switch (unit) {
    case Unit::kMillimetres:
      return value * 1000.0 / 25.4;
    case Unit::kDialogUnits:
      return value * 1000.0 / 64.0;
    case Unit::kThousandths:
      break;
  }
  return value;
}

// The inverse of UnitToThousandths, left unrounded: 1000 thousandths are 25.4 millimetres.
// Rounding to whole units is left to Rounded.
double ThousandthsToUnit(Unit unit, double value) {
  switch (unit) {
    case Unit::kMillimetres:
      return value * 25.4 / 1000.0;
    case Unit::kDialogUnits:
      return value * 64.0 / 1000.0;
    case Unit::kThousandths:
      break;
  }
  return value;
}

// Takes over the window's own attributes only; the controls are made by Build, which can report a
// failure. Negative positions become 0, and every status zone starts with an empty text.
HeadlessWindow::HeadlessWindow(HeadlessToolkit& toolkit, const WindowDef& def)
    : toolkit_(toolkit),
      toolkitAlive_(toolkit.Liveness()),
      name_(def.name),
      unit_(def.unit),
      x_(UnitToThousandths(def.unit, std::max(def.x, 0))),
      y_(UnitToThousandths(def.unit, std::max(def.y, 0))),
      width_(UnitToThousandths(def.unit, def.width)),
      height_(UnitToThousandths(def.unit, def.height)),
      font_(def.font),
      title_(def.title),
      helpTopic_(def.helpTopic),
      statusZones_(def.statusZones),
      statusTexts_(def.statusZones.size()) {}

HeadlessWindow::~HeadlessWindow() {
  // A window can outlive its toolkit, and toolkit_ is a plain reference that would then dangle.
  // The weak pointer tells whether the toolkit still exists before it is called.
  if (!toolkitAlive_.expired()) toolkit_.WindowClosed(this);
}

bool HeadlessWindow::Build(const WindowDef& def, std::string& error) {
  for (const auto& control : def.controls) {
    if (!CreateControl(control)) {
      error = "control " + std::to_string(control.number) +
              (Exists(control.number) || control.number <= 0 ? ": number not usable"
                                                             : ": parent missing");
      return false;
    }
  }
  // A dialog opens with the focus on its first stop for Tab (a sheet's tab
  // bar among them), as a window system gives it; a main window keeps it on
  // its own page.
  mainWindow_ = def.mainWindow;
  if (!def.mainWindow) {
    for (int number : order_) {
      if (IsTabStop(number)) {
        TakeFocus(number);
        break;
      }
    }
  }
  writes_ = 0;
  return true;
}

HeadlessWindow::Control* HeadlessWindow::Find(int control) {
  auto found = controls_.find(control);
  return found == controls_.end() ? nullptr : &found->second;
}

const HeadlessWindow::Control* HeadlessWindow::Find(int control) const {
  auto found = controls_.find(control);
  return found == controls_.end() ? nullptr : &found->second;
}

// Refuses a number that is not positive or already in use, and a parent that does not exist. The
// call counts as a write even when it is refused. Because numbers start at 1, 0 is free to mean
// "no control" or "no parent".
bool HeadlessWindow::CreateControl(const ControlDef& def) {
  ++writes_;
  if (def.number <= 0 || Exists(def.number)) return false;
  if (def.parent != 0 && !Exists(def.parent)) return false;
  Control control;
  control.kind = def.kind;
  control.number = def.number;
  control.useName = def.useName;
  control.parent = def.parent;
  control.x = FromUnit(def.x);
  control.y = FromUnit(def.y);
  // A negative size is kept as -1, not replaced by the default now. The default is worked out at
  // each read, so it follows later changes of the text or the font.
  control.width = def.width < 0 ? -1 : FromUnit(def.width);
  control.height = def.height < 0 ? -1 : FromUnit(def.height);
  if (!def.text.empty()) control.texts[Prop::kText] = def.text;
  for (const auto& [prop, value] : def.ints) control.ints[prop] = value;
  // These come after def.text, so a kText entry in the list replaces it.
  for (const auto& [prop, value] : def.texts) control.texts[prop] = value;
  controls_.emplace(def.number, std::move(control));
  order_.push_back(def.number);
  if (Control* parent = Find(def.parent)) parent->children.push_back(def.number);
  return true;
}

// Removes the controls inside first, then the control itself, so no control is left with a parent
// that is gone. Code that looks up a stored parent relies on this.
void HeadlessWindow::DestroyControl(int control) {
  ++writes_;
  if (!Exists(control)) return;
  // Loops over a copy, because each child takes itself out of this list while it is destroyed.
  for (int child : std::vector<int>(Find(control)->children)) {
    DestroyControl(child);
    --writes_;  // one write for the whole destruction
  }
  if (Control* parent = Find(Find(control)->parent)) std::erase(parent->children, control);
  controls_.erase(control);
  order_.erase(control);
  // The keys of the control: the pairs (control, any key).
  for (auto* keys : {&alerted_, &preAlerted_}) {
    // The sets are ordered by control first and key second, so all pairs of one control lie next
    // to each other and go in one erase. Left behind, they would apply to a later control created
    // with the same number.
    keys->erase(keys->lower_bound({control, INT_MIN}), keys->upper_bound({control, INT_MAX}));
  }
  // The remembered controls are cleared too, since the number can be used again. Unlike
  // KeepFocusUsable, this drops the focus to 0 and does not look for a next control.
  if (focus_ == control) focus_ = 0;
  if (dragSource_ == control) dragSource_ = 0;
  if (pressControl_ == control) pressControl_ = 0;
  if (hover_ == control) hover_ = 0;
}

std::optional<ControlKind> HeadlessWindow::Kind(int control) const {
  const Control* entry = Find(control);
  if (!entry) return std::nullopt;
  return entry->kind;
}

// Compares without regard to ASCII case and ignores one leading "?" on either side, so "?Save"
// finds "save". An empty name, or a lone "?", matches nothing. With duplicates the control that
// comes first in order_ wins.
int HeadlessWindow::ControlNumber(std::string_view useName) const {
  auto same = [](std::string_view a, std::string_view b) {
    if (!a.empty() && a[0] == '?') a.remove_prefix(1);
    if (!b.empty() && b[0] == '?') b.remove_prefix(1);
    if (a.size() != b.size() || a.empty()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) !=
          std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  };
  for (int number : order_)
    if (same(controls_.at(number).useName, useName)) return number;
  return 0;
}

// The control's own size comes first, then the window's, then 8 points. A size of zero or less at
// either level counts as not set.
int HeadlessWindow::FontSize(const Control& control) const {
  auto size = control.ints.find(Prop::kFontSize);
  if (size != control.ints.end() && size->second > 0) return size->second;
  return font_.size > 0 ? font_.size : kDefaultFontSize;
}

// Width of a control whose stored width is negative, measured in characters of its font. A button
// with the text "&OK" shows 2 characters and gets 4 more, so at 8 points it is 6 * 55.6, about 333
// thousandths wide. Kinds not listed are 0 wide.
double HeadlessWindow::DefaultWidth(const Control& control) const {
  double ch = HeadlessCharWidth(FontSize(control));
  auto text = control.texts.find(Prop::kText);
  size_t length = text == control.texts.end() ? 0 : ShownLength(text->second);
  switch (control.kind) {
    case ControlKind::kString:
    case ControlKind::kPrompt:
      return ch * length;
    case ControlKind::kButton:
      return ch * (length + 4);
    case ControlKind::kCheck:
    case ControlKind::kRadio:
      return ch * (length + 3);
    case ControlKind::kGroup:
    case ControlKind::kOption:
      return ch * (length + 4);
    case ControlKind::kEntry:
    case ControlKind::kSpin:
    case ControlKind::kDropList:
    case ControlKind::kList:
    case ControlKind::kProgress:
      return ch * 20;
    case ControlKind::kText:
      return ch * 30;
    default:
      return 0;
  }
}

// Height of a control whose stored height is negative, in text lines plus a few points for some
// kinds. A list at 8 points is 5 * 138.9 + 27.8, about 722 thousandths high.
double HeadlessWindow::DefaultHeight(const Control& control) const {
  double line = HeadlessLineHeight(FontSize(control));
  switch (control.kind) {
    case ControlKind::kString:
    case ControlKind::kPrompt:
    case ControlKind::kCheck:
    case ControlKind::kRadio:
    case ControlKind::kProgress:
      return line;
    case ControlKind::kButton:
    case ControlKind::kEntry:
    case ControlKind::kSpin:
    case ControlKind::kDropList:
      return line + 4 * kPoint;
    case ControlKind::kGroup:
    case ControlKind::kOption:
      return line * 2;
    case ControlKind::kList:
      return line * 5 + 2 * kPoint;
    case ControlKind::kText:
      return line * 3 + 2 * kPoint;
    default:
      return 0;
  }
}

// Rounds to the nearest whole unit, halves away from zero. Only the value handed out is rounded;
// the stored one keeps its fraction.
int HeadlessWindow::Rounded(double thousandths) const {
  return static_cast<int>(std::lround(ToUnit(thousandths)));
}

int HeadlessWindow::ItemCount(const Control& control) const {
  auto items = control.texts.find(Prop::kItems);
  return items == control.texts.end() ? 0 : static_cast<int>(SplitItems(items->second).size());
}

// Brings the row into the range from 0 to the number of items, 0 meaning no selection: row 9 of 3
// items becomes 3. For a drop list the text is set to match, so that text and row agree. It does
// not count as a write itself; SetInt and SetText do that.
void HeadlessWindow::SetSelectedRow(Control& control, int row) {
  int rows = ItemCount(control);
  row = std::clamp(row, 0, rows);
  control.ints[Prop::kSelected] = row;
  if (control.kind == ControlKind::kDropList) {
    auto items = SplitItems(control.texts[Prop::kItems]);
    // Rows count from 1 and the vector from 0. The clamp above keeps the index within the items.
    control.texts[Prop::kText] = row > 0 ? items[row - 1] : std::string();
  }
}

// Geometry, line count and a radio button's state are computed on each read; other attributes come
// from the control's map, or from DefaultInt if not stored. A control that does not exist reads as
// 0, the same as an unset attribute, so use Exists or Kind to tell them apart.
int HeadlessWindow::GetInt(int control, Prop prop) const {
  if (control == kWindow) {
    switch (prop) {
      case Prop::kX:
        return Rounded(x_);
      case Prop::kY:
        return Rounded(y_);
      case Prop::kWidth:
        return Rounded(width_);
      case Prop::kHeight:
        return Rounded(height_);
      case Prop::kFontSize:
        return font_.size;
      case Prop::kFontStyle:
        return font_.style;
      case Prop::kFontColor:
        return font_.color;
      case Prop::kUnit:
        return static_cast<int>(unit_);
      case Prop::kCursor:
        return cursor_;
      case Prop::kZoom:
        return zoom_;
      case Prop::kViewWidth:
        return Rounded(kViewWidthThousandths);
      case Prop::kViewHeight:
        return Rounded(kViewHeightThousandths);
      default:
        return 0;
    }
  }
  const Control* entry = Find(control);
  if (!entry) return 0;
  switch (prop) {
    case Prop::kX:
      return Rounded(entry->x);
    case Prop::kY:
      return Rounded(entry->y);
    case Prop::kWidth:
      return Rounded(entry->width < 0 ? DefaultWidth(*entry) : entry->width);
    case Prop::kHeight:
      return Rounded(entry->height < 0 ? DefaultHeight(*entry) : entry->height);
    case Prop::kLines: {
      double height = entry->height < 0 ? DefaultHeight(*entry) : entry->height;
      // Takes off the two points that the default heights of lists and texts include, then counts
      // whole lines. At 8 points a height of 500 thousandths gives 472.2 / 138.9 = 3.4, so 3
      // lines. The result is at least 1, even for a very low control.
      int lines = static_cast<int>((height - 2 * kPoint) / HeadlessLineHeight(FontSize(*entry)));
      return std::max(lines, 1);
    }
    case Prop::kChecked:
      if (entry->kind == ControlKind::kRadio) {
        // A radio button stores no checked state. It is on when its own value equals the value of
        // its parent, so changing the parent's value switches the whole set at once. Without a
        // parent it reads as off.
        return entry->parent != 0 &&
               GetInt(entry->parent, Prop::kValue) == GetInt(control, Prop::kValue);
      }
      break;
    case Prop::kRangeHigh:
      // A progress bar without a stored upper end runs to 100; for the other kinds the fallback is
      // 0.
      if (entry->kind == ControlKind::kProgress && !entry->ints.count(prop)) return 100;
      break;
    default:
      break;
  }
  auto found = entry->ints.find(prop);
  return found == entry->ints.end() ? DefaultInt(prop) : found->second;
}

std::string HeadlessWindow::GetText(int control, Prop prop) const {
  if (control == kWindow) {
    switch (prop) {
      case Prop::kText:
        return title_;
      case Prop::kFontName:
        return font_.name;
      case Prop::kHelpTopic:
        return helpTopic_;
      default:
        return std::string();
    }
  }
  const Control* entry = Find(control);
  if (!entry) return std::string();
  // A spin control has no text of its own: it is made from the number in kValue, so the two cannot
  // drift apart. Zero reads as empty text if the picture asks for that.
  if (prop == Prop::kText && entry->kind == ControlKind::kSpin) {
    const int value = GetInt(control, Prop::kValue);
    if (value == 0 && BlankWhenZero(GetText(control, Prop::kPicture))) return std::string();
    return std::to_string(value);
  }
  auto found = entry->texts.find(prop);
  return found == entry->texts.end() ? std::string() : found->second;
}

// Each call counts as a write, even if the control does not exist or the value is ignored. Changes
// made inside the class directly on the ints map, as in Spin, are not counted.
void HeadlessWindow::SetInt(int control, Prop prop, int value) {
  ++writes_;
  if (control == kWindow) {
    switch (prop) {
      case Prop::kX:
        x_ = FromUnit(value);
        break;
      case Prop::kY:
        y_ = FromUnit(value);
        break;
      case Prop::kWidth:
        width_ = FromUnit(std::max(value, 0));
        break;
      case Prop::kHeight:
        height_ = FromUnit(std::max(value, 0));
        break;
      case Prop::kFontSize:
        font_.size = value;
        break;
      case Prop::kFontStyle:
        font_.style = value;
        break;
      case Prop::kFontColor:
        font_.color = value;
        break;
      case Prop::kUnit:
        // A number outside the known units is ignored. Changing the unit moves nothing, because
        // places are stored in thousandths: a width of 1000 then reads as 25 in millimetres and 64
        // in dialog units.
        if (value >= 0 && value <= static_cast<int>(Unit::kDialogUnits))
          unit_ = static_cast<Unit>(value);
        break;
      case Prop::kCursor:
        cursor_ = value;
        break;
      case Prop::kZoom:
        zoom_ = std::clamp(value, kZoomMin, kZoomMax);
        break;
      default:
        break;
    }
    return;
  }
  Control* entry = Find(control);
  if (!entry) return;
  switch (prop) {
    case Prop::kX:
      entry->x = FromUnit(value);
      return;
    case Prop::kY:
      entry->y = FromUnit(value);
      return;
    case Prop::kWidth:
      // A negative value gives the control back its default size, which again follows its text and
      // font.
      entry->width = value < 0 ? -1 : FromUnit(value);
      return;
    case Prop::kHeight:
      entry->height = value < 0 ? -1 : FromUnit(value);
      return;
    case Prop::kLines:
      // Sets the height from a line count, at least one, using the font size of this moment. A
      // later font change leaves the height as it is and so changes the count that GetInt reports.
      entry->height = std::max(value, 1) * HeadlessLineHeight(FontSize(*entry)) + 2 * kPoint;
      return;
    case Prop::kSelected:
      // Lists and drop lists need the clamp and the matching text, and their selection hides
      // nothing, so they return here. Other kinds go on to the plain store and the focus check
      // below.
      if (entry->kind == ControlKind::kList || entry->kind == ControlKind::kDropList) {
        SetSelectedRow(*entry, value);
        return;
      }
      break;
    case Prop::kThumb:
      value = std::clamp(value, 0, 100);
      break;
    case Prop::kChecked:
      if (entry->kind == ControlKind::kRadio) {
        // Switching a radio button on copies its value to the parent, which turns the others in
        // the set off. Switching it off changes nothing. The parent is found because
        // DestroyControl removes children along with their container.
        if (value && entry->parent)
          Find(entry->parent)->ints[Prop::kValue] = GetInt(control, Prop::kValue);
        return;
      }
      value = value ? 1 : 0;
      break;
    default:
      break;
  }
  entry->ints[prop] = value;
  // Hiding, disabling or choosing another tab can take the focused control out of use, also when
  // the change was made to one of its containers. The value must be stored first, as the check
  // reads it.
  if (prop == Prop::kHidden || prop == Prop::kDisabled || prop == Prop::kSelected) KeepFocusUsable();
}

void HeadlessWindow::KeepFocusUsable() {
  // The focus does not rest on a control that can no longer take it: it
  // goes on to the next one that can, as a window system moves it.
  if (focus_ == 0 || (IsVisible(focus_) && IsEnabled(focus_))) return;
  const std::vector<int> order(order_.begin(), order_.end());
  const auto at = std::find(order.begin(), order.end(), focus_);
  const size_t start = at == order.end() ? 0 : static_cast<size_t>(at - order.begin());
  for (size_t step = 1; step <= order.size(); ++step) {
    const int number = order[(start + step) % order.size()];
    if (IsFocusable(controls_.at(number).kind) && IsVisible(number) && IsEnabled(number)) {
      focus_ = number;
      NoteRadioFocus();
      return;
    }
  }
  focus_ = 0;
}

void HeadlessWindow::SetText(int control, Prop prop, std::string_view value) {
  ++writes_;
  if (control == kWindow) {
    switch (prop) {
      case Prop::kText:
        title_ = value;
        break;
      case Prop::kFontName:
        font_.name = value;
        break;
      case Prop::kHelpTopic:
        helpTopic_ = value;
        break;
      default:
        break;
    }
    return;
  }
  Control* entry = Find(control);
  if (!entry) return;
  if (prop == Prop::kText && entry->kind == ControlKind::kSpin) {
    char* end = nullptr;
    std::string text(value);
    long number = std::strtol(text.c_str(), &end, 10);
    if (end && *end == 0 && number >= INT_MIN && number <= INT_MAX)
      entry->ints[Prop::kValue] = static_cast<int>(number);
    return;
  }
  entry->texts[prop] = std::string(value);
  if (prop == Prop::kText && control == textSelected_) textSelected_ = 0;  // a new text is not selected
  if (prop == Prop::kItems) {
    SetSelectedRow(*entry, GetInt(control, Prop::kSelected));
  } else if (prop == Prop::kText && entry->kind == ControlKind::kDropList) {
    auto items = SplitItems(entry->texts[Prop::kItems]);
    auto found = std::find(items.begin(), items.end(), value);
    entry->ints[Prop::kSelected] =
        found == items.end() ? 0 : static_cast<int>(found - items.begin()) + 1;
  }
}

std::string HeadlessWindow::StatusText(int zone) const {
  if (zone < 1 || zone > static_cast<int>(statusTexts_.size())) return std::string();
  return statusTexts_[zone - 1];
}

// Zones count from 1. A zone that does not exist is ignored, but the call still counts as a write.
void HeadlessWindow::SetStatusText(int zone, std::string_view text) {
  ++writes_;
  if (zone < 1 || zone > static_cast<int>(statusTexts_.size())) return;
  statusTexts_[zone - 1] = text;
}

// Nothing is drawn; the calls are only counted, apart from WriteCount, for RedisplayCount to
// report.
void HeadlessWindow::Redisplay(int control) {
  if (control == kWindow) {
    ++windowRedisplays_;
    return;
  }
  if (Control* entry = Find(control)) ++entry->redisplays;
}

int HeadlessWindow::RedisplayCount(int control) const {
  if (control == kWindow) return windowRedisplays_;
  const Control* entry = Find(control);
  return entry ? entry->redisplays : 0;
}

// Finds the tab's position among the tabs of its sheet by counting them in order_, then compares
// it with the sheet's selected number. A selection of 0 counts as 1, so a sheet with nothing
// selected shows its first tab.
bool HeadlessWindow::TabShown(const Control& tab) const {
  const Control* sheet = Find(tab.parent);
  if (tab.kind != ControlKind::kTab || !sheet || sheet->kind != ControlKind::kSheet) return true;
  int index = 0;
  for (int number : order_) {
    const Control& sibling = controls_.at(number);
    if (sibling.parent == sheet->number && sibling.kind == ControlKind::kTab) {
      ++index;
      if (number == tab.number) break;
    }
  }
  int selected = GetInt(sheet->number, Prop::kSelected);
  return (selected == 0 ? 1 : selected) == index;
}

// Goes from the control up through its containers, and one hidden level is enough for false. A
// number without a control also gives false. The guard ends the walk after 999 levels, should the
// parents ever form a loop.
bool HeadlessWindow::IsVisible(int control) const {
  const Control* entry = Find(control);
  int guard = 0;
  while (entry && ++guard < 1000) {
    if (entry->ints.count(Prop::kHidden) && entry->ints.at(Prop::kHidden)) return false;
    // A tab's caption shows whichever tab is selected; its page and the
    // controls on it only while it is the selected one.
    if (entry->number != control && !TabShown(*entry)) return false;
    if (entry->parent == 0) return true;
    entry = Find(entry->parent);
  }
  return false;
}

// The same walk up the containers, but tabs play no part: a control on an unselected tab can be
// enabled and yet not visible.
bool HeadlessWindow::IsEnabled(int control) const {
  const Control* entry = Find(control);
  int guard = 0;
  while (entry && ++guard < 1000) {
    if (entry->ints.count(Prop::kDisabled) && entry->ints.at(Prop::kDisabled)) return false;
    if (entry->parent == 0) return true;
    entry = Find(entry->parent);
  }
  return false;
}

int HeadlessWindow::ControlAt(int x, int y) const {
  // Runs backwards through order_, so that where rectangles overlap the newer control wins, for
  // example a button over the group that contains it.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    const Control& entry = controls_.at(*it);
    // IsVisible does not test the tab itself, as its caption always shows. TabShown is therefore
    // asked here as well, or the rectangle of an unselected tab would catch points meant for the
    // selected one.
    if (IsMenuKind(entry.kind) || !IsVisible(entry.number) || !TabShown(entry)) continue;
    double width = entry.width < 0 ? DefaultWidth(entry) : entry.width;
    double height = entry.height < 0 ? DefaultHeight(entry) : entry.height;
    // Compared in the window's unit, as the caller sees the rectangle.
    int left = Rounded(entry.x), top = Rounded(entry.y);
    // Position and size are rounded separately, as GetInt reports them. Both edges belong to the
    // control: at x 10 with width 40 it holds 10 to 50.
    int right = left + Rounded(width), bottom = top + Rounded(height);
    if (x >= left && x <= right && y >= top && y <= bottom) return entry.number;
  }
  return 0;
}

std::string HeadlessWindow::UseName(int control) const {
  const Control* entry = Find(control);
  return entry ? entry->useName : std::string();
}

int HeadlessWindow::Parent(int control) const {
  const Control* entry = Find(control);
  return entry ? entry->parent : 0;
}

// Lists only what is in the two maps, with numbers turned into text. Position and size are not
// among them unless the definition stored them there, and the control's text is left out on
// purpose by the test on kText.
std::vector<std::pair<Prop, std::string>> HeadlessWindow::StoredAttributes(int control) const {
  std::vector<std::pair<Prop, std::string>> result;
  const Control* entry = Find(control);
  if (!entry) return result;
  for (const auto& [prop, value] : entry->ints) result.emplace_back(prop, std::to_string(value));
  for (const auto& [prop, value] : entry->texts)
    if (prop != Prop::kText) result.emplace_back(prop, value);
  // Each map is already in order, but the numbers were added before the texts. Sorting the joined
  // list by attribute makes the result independent of which map a value came from.
  std::sort(result.begin(), result.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return result;
}

void HeadlessWindow::TakeFocus(int control, bool chosen) {
  if (control != focus_ || chosen) {
    const Control* entry = Find(control);
    textSelected_ = entry && entry->kind == ControlKind::kEntry ? control : 0;
  }
  focus_ = control;
  NoteRadioFocus();
}

void HeadlessWindow::NoteRadioFocus() {
  if (const Control* radio = Find(focus_); radio && radio->kind == ControlKind::kRadio) tabRadio_[radio->parent] = focus_;
}

// A sheet's tab bar is a stop of its own, and of a group of radios only one.
bool HeadlessWindow::IsTabStop(int control) const {
  const Control& entry = controls_.at(control);
  if (!IsVisible(control) || !IsEnabled(control)) return false;
  if (entry.kind == ControlKind::kSheet) return true;
  if (!IsFocusable(entry.kind)) return false;
  if (entry.kind != ControlKind::kRadio) return true;
  const auto last = tabRadio_.find(entry.parent);
  return last == tabRadio_.end() || last->second == control;
}

}  // namespace velmor::ui
