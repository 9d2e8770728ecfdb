// SPDX-License-Identifier: Apache-2.0
// Cut, copy, paste and duplicate of the selected controls, through the
// clipboard as control records in JSON.
#include <algorithm>
#include <cctype>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>
#include <type_traits>

#include "canvas/layout_canvas.h"
#include "dialogs/control_properties_window.h"
#include "platform/ui/message.h"
#include "store/bytes.h"
#include "store/record_fields.h"
#include "store/tables.h"
#include "support/catalogue.h"
#include "support/checked_open.h"

namespace velmor::canvas {
namespace {

using json = nlohmann::json;

constexpr size_t kMostControls = 20000;  // a clipboard holding more is refused

// Maps a band kind to its bit in the BAND mask of a field row; a kind not listed counts as detail.
uint8_t BandBit(int16_t bandKind) {
  switch (bandKind) {
    case kPageForm: return store::AllFields::kPageFormBit;
    case kPageHeader: return store::AllFields::kPageHeaderBit;
    case kPageFooter: return store::AllFields::kPageFooterBit;
    default: return store::AllFields::kDetailBit;
  }
}

uint8_t KindBit(uint8_t kind) {
  switch (kind) {
    case kImage: return store::AllFields::kImageBit;
    case kField: return store::AllFields::kFieldBit;
    case kCheckbox: return store::AllFields::kCheckboxBit;
    case kTextField: return store::AllFields::kTextFieldBit;
    case kBarcode: return store::AllFields::kFieldBit;  // codes show what fields show
    default: return 0;
  }
}

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The clipboard comes from any program: every value must fit its field.
bool ReadRecord(const json& data, store::ControlRecord& record) {
  if (!data.is_object()) return false;
  bool fits = true;
  store::Fields(record, [&](const char* name, auto& member, size_t width) {
    auto found = data.find(name);
    if (!fits || found == data.end()) return;
    using Member = std::decay_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, std::string>) {
      if (!found->is_string() || found->template get_ref<const std::string&>().size() > width) {
        fits = false;
        return;
      }
      member = found->template get<std::string>();
    } else {
      if (!found->is_number_integer() ||
          (found->is_number_unsigned() && found->template get<uint64_t>() > uint64_t{INT64_MAX})) {
        fits = false;
        return;
      }
      const int64_t value = found->template get<int64_t>();
      if (value < std::numeric_limits<Member>::min() || value > std::numeric_limits<Member>::max()) {
        fits = false;
        return;
      }
      member = static_cast<Member>(value);
    }
  });
  return fits;
}

struct Clip {
  uint8_t kind = 0;
  store::ControlRecord record;
  int64_t pageLeft = 0, pageTop = 0;  // where it was on the page, for the group's shape
};

// What the dialogs let a user give a control: positions and sizes up to
// what the property dialog's boxes take (a negative size the default), a
// font size the font dialog can give, colours of the colour dialog. A
// clipboard from another program may hold anything in range of the fields.
void BoundToTheDialogs(store::ControlRecord& record) {
  using dialogs::control_properties::kMeasureMax;
  record.left = std::clamp(record.left, 0, kMeasureMax);
  record.top = std::clamp(record.top, 0, kMeasureMax);
  record.width = record.width < 0 ? -1 : std::min(record.width, kMeasureMax);
  record.height = record.height < 0 ? -1 : std::min(record.height, kMeasureMax);
  record.fontSize = std::max<int16_t>(record.fontSize, 0);
  auto colour = [](int32_t value) { return value < 0 ? -1 : std::min(value, 0xFFFFFF); };
  record.lineColour = colour(record.lineColour);
  record.fillColour = colour(record.fillColour);
  record.fontColour = colour(record.fontColour);
}

void SayPasteRefused(const char* key) {
  ui::MessageRequest request;
  request.text = support::Texts().Text(key);
  request.caption = support::Texts().Text("MsgPasteCaption");
  request.icon = ui::Icon::kExclamation;
  ui::ShowMessage(request);
}

}  // namespace

bool LayoutCanvas::BandOffersField(const BandEntry& band, const ControlEntry& control) const {
  const uint8_t kindBit = KindBit(control.kind);
  const std::string name = Trimmed(control.fieldName);
  if (kindBit == 0 || name.empty()) return true;
  // An image that shows a file is bound to no field; the one it showed
  // before stays in its record but binds it to nothing.
  if (control.kind == kImage && !Trimmed(control.text).empty()) return true;
  if (control.kind == kField && SameNoCase(name, "Pagenumber")) return true;
  // A code of its own text shows no field.
  if (control.kind == kBarcode && !Trimmed(control.text).empty()) return true;
  auto& tables = store::Store();
  support::Acquire(tables.fonTypes);
  support::Acquire(tables.allFields);
  bool offered = false;
  tables.fonTypes.Clear();
  tables.fonTypes.RECORD().SetTYPENUMBER(typeNumber_);
  tables.fonTypes.RECORD().SetFIELDNUMBER(INT32_MIN);
  if (tables.fonTypes.SetKeyAt(store::FonTypes::TYPEKEY) == 0) {
    while (!offered && tables.fonTypes.Next() == 0 && tables.fonTypes.RECORD().TYPENUMBER() == typeNumber_) {
      tables.allFields.Clear();
      tables.allFields.RECORD().SetFIELDNUMBER(tables.fonTypes.RECORD().FIELDNUMBER());
      if (tables.allFields.Get(store::AllFields::FIELDNUMBERKEY) != 0) continue;
      auto field = tables.allFields.RECORD();
      offered = SameNoCase(Trimmed(field.FIELDNAME()), name) && (field.FIELDTYPE() & kindBit) != 0 &&
                (field.BAND() & BandBit(band.kind)) != 0;
    }
  }
  support::Release(tables.allFields);
  support::Release(tables.fonTypes);
  return offered;
}

std::string LayoutCanvas::SelectionJson() const {
  std::vector<const ControlEntry*> selected;
  if (const ControlEntry* primary = SelectedControl()) selected.push_back(primary);
  if (selected.empty()) return {};
  for (const HandleBox& box : secondaries_) {
    if (!box.target) continue;
    if (const ControlEntry* control = const_cast<LayoutCanvas*>(this)->FindControl(box.target->controlNumber)) {
      selected.push_back(control);
    }
  }
  json controls = json::array();
  for (const ControlEntry* control : selected) {
    store::ControlRecord record = ControlRecordOf(0, *control);
    json data = json::object();
    store::Fields(record, [&](const char* name, auto& member, size_t width) {
      if (std::string_view(name) == "bandIndex") return;
      if constexpr (std::is_same_v<std::decay_t<decltype(member)>, std::string>) {
        // A host's table may hold a code page's bytes, which JSON cannot carry.
        data[name] = std::string(store::bytes::CutUtf8(store::bytes::SanitizeUtf8(member), width));
      } else {
        data[name] = member;
      }
    });
    controls.push_back({{"kind", control->kind},
                        {"pageLeft", control->element.windowX},
                        {"pageTop", control->element.windowY},
                        {"data", std::move(data)}});
  }
  return json{{"velmor", "controls"}, {"unit", std::string(1, unitCode_)}, {"controls", std::move(controls)}}
      .dump();
}

void LayoutCanvas::Copy() {
  if (!HasDesign()) return;
  const std::string data = SelectionJson();
  if (data.empty()) return;
  std::string text;
  if (const ControlEntry* primary = SelectedControl()) text = ControlDescription(*primary);
  for (const HandleBox& box : secondaries_) {
    if (const ControlEntry* control = box.target ? FindControl(box.target->controlNumber) : nullptr) {
      text += "\n" + ControlDescription(*control);
    }
  }
  // Two forms are offered: the JSON under the canvas's own type for Paste, and one description per
  // line as plain text.
  ui::CurrentToolkit().SetClipboard(kClipboardMime, data, text);
}

void LayoutCanvas::Cut() {
  if (!HasDesign() || !SelectedControl()) return;
  // The copy has to come first, as it reads the selection that DeleteControls then removes.
  Copy();
  DeleteControls();
}

void LayoutCanvas::Paste() {
  if (!HasDesign()) return;
  PasteJson(ui::CurrentToolkit().ClipboardData(kClipboardMime));
}

void LayoutCanvas::Duplicate() {
  if (!HasDesign() || !SelectedControl()) return;
  // Goes around the clipboard, so what the user copied earlier is still there.
  PasteJson(SelectionJson());
}

bool LayoutCanvas::PasteJson(const std::string& text) {
  if (!HasDesign()) return false;
  auto refuse = [](const char* key) {
    SayPasteRefused(key);
    return false;
  };
  if (text.empty()) return refuse("MsgPasteNothing");
  if (selectionState_ != kSelectControl && selectionState_ != kSelectBand) return refuse("MsgPasteNoBand");
  const int bandIndex = currentBand_;
  BandEntry* band = Band(bandIndex);
  if (!band || !IsSelectable(bandIndex)) return refuse("MsgPasteNoBand");
  const json clip = json::parse(text, nullptr, false);
  if (!clip.is_object() || clip.value("velmor", json()) != "controls" || !clip.contains("controls") ||
      !clip["controls"].is_array()) {
    return refuse("MsgPasteUnreadable");
  }
  if (clip["controls"].size() > kMostControls) return refuse("MsgPasteTooMany");
  const json unit = clip.value("unit", json());
  if (!unit.is_string() || (unit != "1" && unit != "M")) return refuse("MsgPasteUnreadable");
  const bool convert = IsMillimetres(unit.get<std::string>()[0]) != IsMillimetres(unitCode_);
  std::vector<Clip> clips;
  for (const json& item : clip["controls"]) {
    Clip& c = clips.emplace_back();
    if (!item.is_object() || !item.contains("kind") || !item["kind"].is_number_integer() ||
        !item.contains("pageLeft") || !item["pageLeft"].is_number_integer() || !item.contains("pageTop") ||
        !item["pageTop"].is_number_integer() || !item.contains("data") || !ReadRecord(item["data"], c.record)) {
      return refuse("MsgPasteUnreadable");
    }
    const int64_t kind = item["kind"].get<int64_t>();
    if (kind < kImage || kind > kBarcode) return refuse("MsgPasteUnreadable");
    BoundToTheDialogs(c.record);
    c.kind = static_cast<uint8_t>(kind);
    c.pageLeft = std::clamp<int64_t>(item["pageLeft"].get<int64_t>(), INT32_MIN, INT32_MAX);
    c.pageTop = std::clamp<int64_t>(item["pageTop"].get<int64_t>(), INT32_MIN, INT32_MAX);
    if (convert) {
      const bool toMillimetres = IsMillimetres(unitCode_);
      auto to = toMillimetres ? ThousandthsToMillimetres : MillimetresToThousandths;
      Element element{0, WindowKind::kNone, c.record.left, c.record.top, c.record.width, c.record.height};
      ConvertElement(element, toMillimetres);
      c.record.left = element.x;
      c.record.top = element.y;
      c.record.width = element.width;
      c.record.height = element.height;
      c.pageLeft = to(static_cast<int32_t>(c.pageLeft));
      c.pageTop = to(static_cast<int32_t>(c.pageTop));
    }
  }
  if (clips.empty()) return refuse("MsgPasteNothing");

  // The group keeps its shape on the page; it starts where its top-left
  // control started in its own band.
  int64_t minPageLeft = INT64_MAX, minPageTop = INT64_MAX, minLeft = INT64_MAX, minTop = INT64_MAX;
  for (const Clip& c : clips) {
    minPageLeft = std::min(minPageLeft, c.pageLeft);
    minPageTop = std::min(minPageTop, c.pageTop);
    minLeft = std::min<int64_t>(minLeft, c.record.left);
    minTop = std::min<int64_t>(minTop, c.record.top);
  }
  std::vector<ControlEntry> entries;
  for (const Clip& c : clips) {
    store::ControlRecord record = c.record;
    record.left = Clamped(std::max<int64_t>(0, minLeft) + (c.pageLeft - minPageLeft));
    record.top = Clamped(std::max<int64_t>(0, minTop) + (c.pageTop - minPageTop));
    ControlEntry& entry = entries.emplace_back(ControlEntryOf(c.kind, record));
    entry.element.x = std::clamp(entry.element.x, 0, dialogs::control_properties::kMeasureMax);
    entry.element.y = std::clamp(entry.element.y, 0, dialogs::control_properties::kMeasureMax);
  }
  // The band's controls by kind, place and size, so that each try is one
  // look-up per pasted control, not a pass over the band.
  using Spot = std::tuple<uint8_t, int64_t, int64_t, int32_t, int32_t>;
  std::set<Spot> taken;
  for (const ControlEntry& existing : band->controls) {
    const Element& e = existing.element;
    taken.emplace(existing.kind, e.x, e.y, e.width, e.height);
  }
  auto liesOnCopied = [&](int64_t offset) {
    return std::all_of(entries.begin(), entries.end(), [&](const ControlEntry& entry) {
      const Element& e = entry.element;
      return taken.count(Spot{entry.kind, e.x + offset, e.y + offset, e.width, e.height}) != 0;
    });
  };
  int64_t offset = 0;
  for (int tries = 0; tries < 1000 && liesOnCopied(offset); ++tries) offset += step_;

  std::string refused;
  std::vector<ControlEntry*> offered;
  for (ControlEntry& entry : entries) {
    if (BandOffersField(*band, entry)) {
      offered.push_back(&entry);
    } else {
      refused += (refused.empty() ? " " : ", ") + ControlDescription(entry);
    }
  }
  // A paste refused whole keeps the selection it was given.
  ResetInteraction(offered.empty() ? kResetCursor | kResetPlacement | kResetDrag : kFullReset);
  std::vector<const ControlEntry*> pasted;
  for (ControlEntry* entry : offered) {
    entry->element.x = std::min<int64_t>(entry->element.x + offset, dialogs::control_properties::kMeasureMax);
    entry->element.y = std::min<int64_t>(entry->element.y + offset, dialogs::control_properties::kMeasureMax);
    if (const ControlEntry* added = AppendControl(bandIndex, *entry)) pasted.push_back(added);
  }
  if (!pasted.empty()) {
    // The selection as it was copied: the reference comes first, the
    // others in the order they were added to it.
    SetSelection(kSelectControl, bandIndex, pasted.front()->element.controlNumber);
    // The pasted controls lie over the primary box: it is raised once now,
    // and the new boxes are made over everything, so that the lay-out has
    // no box to make again.
    if (handlesBuried_) {
      handlesBuried_ = false;
      RaiseHandles(primary_, kRed);
    }
    secondaries_.reserve(pasted.size() - 1);
    for (size_t i = 1; i < pasted.size(); ++i) {
      HandleBox& box = secondaries_.emplace_back();
      CreateHandles(box, pasted[i]->element, kBlue);
      SetHandleMode(box, false);
    }
    ShowSelection();
    Relayout();
    MarkChanged();
  }
  if (!refused.empty()) {
    ui::MessageRequest request;
    request.text = support::Texts().Text("MsgPasteNotOffered") + refused;
    request.caption = support::Texts().Text("MsgPasteCaption");
    request.icon = ui::Icon::kExclamation;
    ui::ShowMessage(request);
  }
  return true;
}

}  // namespace velmor::canvas
