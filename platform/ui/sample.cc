// SPDX-License-Identifier: Apache-2.0
#include "platform/ui/sample.h"

#include <string>

#include "platform/ui/procedures.h"

namespace velmor::ui {
namespace {

// Shortens the control table below. Text and parent come last with defaults, so a control without
// caption or owner can leave them off; one with a parent but no caption must pass an empty text to
// reach the parent argument.
ControlDef Def(ControlKind kind, int number, const char* useName, int x, int y, int width,
               int height, std::string text = {}, int parent = 0) {
  return MakeControl(kind, number, useName, x, y, width, height, std::move(text), parent);
}

// Reports go to zone 1, the first of the two set up by statusZones, so each new message replaces
// the previous one.
void Status(Window& window, const std::string& text) { window.SetStatusText(1, text); }

}  // namespace

WindowDef SampleWindowDef() {
  using K = ControlKind;
  WindowDef def;
  def.name = "SAMPLE";
  def.title = "Sample window";
  def.unit = Unit::kDialogUnits;
  def.width = 320;
  def.height = 240;
  def.font = FontSpec{"Sans Serif", 8, kFontWeightNormal, 0};
  def.mainWindow = true;
  def.statusZones = {200, -1};
  def.helpTopic = "Sample";
  // Parents are pushed ahead of the controls that name them. The link is the parent's number, not
  // its place in this list.
  auto& c = def.controls;
  c.push_back(Def(K::kMenubar, kSampleMenubar, "?Menubar", 0, 0, -1, -1));
  c.push_back(Def(K::kMenu, kSampleMenuFile, "?MenuFile", 0, 0, -1, -1, "&File", kSampleMenubar));
  c.push_back(Def(K::kMenuItem, kSampleItemColour, "?ItemColour", 0, 0, -1, -1, "&Colour...",
                  kSampleMenuFile));
  c.push_back(
      Def(K::kMenuItem, kSampleItemFont, "?ItemFont", 0, 0, -1, -1, "&Font...", kSampleMenuFile));
  c.push_back(
      Def(K::kMenuItem, kSampleItemOpen, "?ItemOpen", 0, 0, -1, -1, "&Open...", kSampleMenuFile));
  c.push_back(Def(K::kMenuItem, kSampleItemSave, "?ItemSave", 0, 0, -1, -1, "&Save as...",
                  kSampleMenuFile));
  // With an empty use name, a script dump leaves the name part out for this control.
  c.push_back(Def(K::kSeparator, kSampleSeparator, "", 0, 0, -1, -1, "", kSampleMenuFile));
  c.push_back(
      Def(K::kMenuItem, kSampleItemExit, "?ItemExit", 0, 0, -1, -1, "E&xit", kSampleMenuFile));
  c.push_back(Def(K::kMenu, kSampleMenuHelp, "?MenuHelp", 0, 0, -1, -1, "&Help", kSampleMenubar));
  // The event loop has no case for this item, so its effect rests on the standard action set here.
  c.push_back(
      Def(K::kMenuItem, kSampleItemHelp, "?ItemHelp", 0, 0, -1, -1, "&Contents", kSampleMenuHelp)
          .With(Prop::kStd, kStdHelpContents));
  c.push_back(Def(K::kToolbar, kSampleToolbar, "?Toolbar", 0, 0, 320, 16));
  c.push_back(Def(K::kButton, kSampleToolOpen, "?ToolOpen", 2, 2, 14, 12, "", kSampleToolbar)
                  .With(Prop::kIcon, std::string("FILOPEN.ICO"))
                  .With(Prop::kTip, std::string("Open a file")));
  c.push_back(Def(K::kSeparator, kSampleToolSeparator, "", 18, 2, 2, 12, "", kSampleToolbar));
  c.push_back(
      Def(K::kPrompt, kSampleToolPrompt, "?ToolPrompt", 22, 4, -1, -1, "Step", kSampleToolbar));
  c.push_back(Def(K::kSpin, kSampleToolSpin, "?ToolSpin", 44, 2, 40, 12, "", kSampleToolbar)
                  .With(Prop::kRangeLow, 1)
                  .With(Prop::kRangeHigh, 9999)
                  .With(Prop::kStep, 40)
                  .With(Prop::kValue, 40));
  // Sheet and pages share a bottom edge: the sheet runs from 20 to 200 (20 + 180) and each tab
  // from 34 to 200 (34 + 166), which leaves 14 units above the pages. Resize them together.
  c.push_back(Def(K::kSheet, kSampleSheet, "?Sheet", 4, 20, 312, 180));
  c.push_back(Def(K::kTab, kSampleTabInput, "?TabInput", 4, 34, 312, 166, "&Input", kSampleSheet));
  c.push_back(
      Def(K::kTab, kSampleTabShapes, "?TabShapes", 4, 34, 312, 166, "&Shapes", kSampleSheet));
  // The box is a sibling of the controls drawn inside it, since they name the tab as their parent.
  // Only their coordinates place them within the frame.
  c.push_back(
      Def(K::kGroup, kSampleGroup, "?Group", 10, 40, 300, 150, "Input controls", kSampleTabInput)
          .With(Prop::kBoxed, 1));
  c.push_back(
      Def(K::kPrompt, kSampleNamePrompt, "?NamePrompt", 16, 54, -1, -1, "&Name", kSampleTabInput));
  c.push_back(Def(K::kEntry, kSampleName, "?Name", 70, 52, 120, 12, "", kSampleTabInput)
                  .With(Prop::kPicture, std::string("@s32"))
                  .With(Prop::kTip, std::string("Up to 32 characters")));
  c.push_back(Def(K::kPrompt, kSampleCountPrompt, "?CountPrompt", 16, 70, -1, -1, "&Count",
                  kSampleTabInput));
  c.push_back(Def(K::kSpin, kSampleCount, "?Count", 70, 68, 50, 12, "", kSampleTabInput)
                  .With(Prop::kRangeLow, 1)
                  .With(Prop::kRangeHigh, 99)
                  .With(Prop::kValue, 1));
  c.push_back(
      Def(K::kCheck, kSampleCheck, "?Check", 140, 70, -1, -1, "&Transparent", kSampleTabInput));
  // The value matches that of a radio below, 1 for Small and 2 for Large, so the window starts on
  // Small. The radios must keep this control as parent, because a script's choose statement finds
  // them that way.
  c.push_back(Def(K::kOption, kSampleOption, "?Option", 16, 86, 120, 36, "Size", kSampleTabInput)
                  .With(Prop::kBoxed, 1)
                  .With(Prop::kValue, 1));
  c.push_back(
      Def(K::kRadio, kSampleRadioSmall, "?RadioSmall", 22, 96, -1, -1, "S&mall", kSampleOption)
          .With(Prop::kValue, 1));
  c.push_back(
      Def(K::kRadio, kSampleRadioLarge, "?RadioLarge", 22, 108, -1, -1, "&Large", kSampleOption)
          .With(Prop::kValue, 2));
  // Rows count from 1, so 4 starts on Default.
  c.push_back(Def(K::kDropList, kSampleDropList, "?DropList", 140, 86, 80, 12, "", kSampleTabInput)
                  .With(Prop::kItems, std::string("Left|Right|Center|Default"))
                  .With(Prop::kSelected, 4));
  // Items and icons are parallel lists split at the bar, so a row added to one needs an entry at
  // the same position in the other.
  c.push_back(
      Def(K::kList, kSampleList, "?List", 140, 104, 100, 50, "", kSampleTabInput)
          .With(Prop::kItems, std::string("Invoice|Delivery note|Reminder|Statement"))
          .With(Prop::kItemIcons, std::string("CHECKON.ICO|CHECKOFF.ICO|CHECKOFF.ICO|CHECKON.ICO"))
          .With(Prop::kSelected, 1)
          .With(Prop::kVScroll, 1));
  c.push_back(Def(K::kText, kSampleText, "?Text", 16, 128, 110, 40, "Several lines\nof text",
                  kSampleTabInput));
  c.push_back(Def(K::kBox, kSampleBox, "?Box", 16, 44, 80, 40, "", kSampleTabShapes)
                  .With(Prop::kColor, 0)
                  .With(Prop::kFillColor, 12632256)
                  .With(Prop::kRound, 1));
  c.push_back(Def(K::kLine, kSampleLine, "?Line", 110, 44, 80, 40, "", kSampleTabShapes)
                  .With(Prop::kColor, 255));
  c.push_back(Def(K::kRegion, kSampleRegion, "?Region", 200, 44, 60, 40, "", kSampleTabShapes)
                  .With(Prop::kColor, 16711680)
                  .With(Prop::kMouseMove, 1)
                  .With(Prop::kCursor, kCursorCross));
  c.push_back(Def(K::kImage, kSampleImage, "?Image", 16, 94, 40, 40, "LOGO.BMP", kSampleTabShapes));
  c.push_back(Def(K::kString, kSampleString, "?String", 70, 100, -1, -1,
                  "A string, right justified", kSampleTabShapes)
                  .With(Prop::kJustify, kJustifyRight)
                  .With(Prop::kFontStyle, kFontWeightBold));
  // Shows 40 until the Count box is accepted, then follows its value, which ranges from 1 to 99.
  c.push_back(
      Def(K::kProgress, kSampleProgress, "?Progress", 70, 120, 150, 10, "", kSampleTabShapes)
          .With(Prop::kValue, 40));
  // The drag id here and the answer to kPrePress in the event loop work together to make this
  // square draggable. Mouse moves are switched on so that the loop can count them.
  c.push_back(Def(K::kRegion, kSampleHandle, "?Handle", 240, 140, 6, 6, "", kSampleTabShapes)
                  .With(Prop::kFillColor, 0)
                  .With(Prop::kDragId, std::string("handle"))
                  .With(Prop::kMouseMove, 1)
                  .With(Prop::kCursor, kCursorSizeNwSe));
  // The three buttons are 50 wide and start 56 apart, which leaves gaps of 6 and ends the row at
  // 262 + 50 = 312 in a window 320 wide.
  c.push_back(Def(K::kButton, kSampleOk, "?Ok", 150, 210, 50, 14, "OK").With(Prop::kDefault, 1));
  c.push_back(Def(K::kButton, kSampleCancel, "?Cancel", 206, 210, 50, 14, "Cancel"));
  c.push_back(Def(K::kButton, kSampleAsk, "?Ask", 262, 210, 50, 14, "&Ask..."));
  return def;
}

void RunSampleWindow() {
  Toolkit& toolkit = CurrentToolkit();
  auto window = toolkit.OpenWindow(SampleWindowDef());
  if (!window) return;
  Window& w = *window;
  int dragMoves = 0;
  while (auto event = w.Accept()) {
    switch (event->kind) {
      case EventKind::kOpenWindow:
        w.RegisterKey(kWindow, kKeyMouseRight);
        w.RegisterKey(kWindow, kKeyMouseLeft, true);
        w.Select(kSampleName);
        Status(w, "Ready");
        break;
      case EventKind::kCloseWindow:
      case EventKind::kCloseDown:
        w.Close();
        break;
      case EventKind::kPrePress:
        // The handle takes presses itself so it can be dragged; elsewhere a
        // press is reported as a click.
        w.AnswerPrePress(event->control == kSampleHandle);
        break;
      case EventKind::kAlertKey:
        if (event->key == kKeyMouseRight) {
          int choice = toolkit.Popup("&Band view|~&Form view|-|&Properties", event->x, event->y);
          Status(w, "Pop-up item " + std::to_string(choice));
        } else if (event->key == kKeyMouseLeft) {
          Status(w, "Click at " + std::to_string(event->x) + "," + std::to_string(event->y));
        }
        break;
      case EventKind::kDragStart:
        dragMoves = 0;
        break;
      case EventKind::kMouseMove:
        if (event->control == kSampleHandle) ++dragMoves;
        break;
      case EventKind::kDragEnd:
        w.SetInt(kSampleHandle, Prop::kX, event->x);
        w.SetInt(kSampleHandle, Prop::kY, event->y);
        Status(w, "Dragged to " + std::to_string(event->x) + "," + std::to_string(event->y) +
                      " in " + std::to_string(dragMoves) + " moves");
        break;
      case EventKind::kRejected:
        Status(w, "Rejected input in " + std::to_string(event->control));
        break;
      case EventKind::kNewSelection:
        if (event->control == kSampleList)
          Status(w, "Row " + std::to_string(w.GetInt(kSampleList, Prop::kSelected)));
        break;
      case EventKind::kAccepted:
        switch (event->control) {
          case kSampleItemColour: {
            int colour = w.GetInt(kSampleBox, Prop::kFillColor);
            if (toolkit.ColorDialog("Select fill color", colour))
              w.SetInt(kSampleBox, Prop::kFillColor, colour);
            break;
          }
          case kSampleItemFont: {
            FontSpec font{w.GetText(kSampleString, Prop::kFontName),
                          w.GetInt(kSampleString, Prop::kFontSize),
                          w.GetInt(kSampleString, Prop::kFontStyle),
                          w.GetInt(kSampleString, Prop::kFontColor)};
            if (toolkit.FontDialog("Select control font", font)) {
              w.SetText(kSampleString, Prop::kFontName, font.name);
              w.SetInt(kSampleString, Prop::kFontSize, font.size);
              w.SetInt(kSampleString, Prop::kFontStyle, font.style);
              w.SetInt(kSampleString, Prop::kFontColor, font.color);
            }
            break;
          }
          case kSampleItemOpen:
          case kSampleToolOpen:
          case kSampleItemSave: {
            std::string file = w.GetText(kSampleImage, Prop::kText);
            std::string directory = toolkit.WorkingDirectory();
            bool chosen =
                event->control == kSampleItemSave
                    ? toolkit.SaveFileDialog("Save as", file, "Data files|*.tps|All files|*.*",
                                            Toolkit::ExistingFile::kAskToReplace)
                    : toolkit.OpenFileDialog("Select image file", file,
                                             ".BMP files|*.BMP|All files|*.*");
            toolkit.SetWorkingDirectory(directory);
            if (chosen) w.SetText(kSampleImage, Prop::kText, file);
            break;
          }
          case kSampleItemExit:
          case kSampleCancel:
            w.Close();
            break;
          case kSampleAsk: {
            int answer =
                ShowMessage(MessageRequest{"Keep the changes?|They are not saved yet.", "Sample",
                                           Icon::kQuestion, Buttons::kYesNoCancel, kButtonYes});
            Status(w, answer == kButtonYes ? "Yes" : answer == kButtonNo ? "No" : "Cancel");
            break;
          }
          case kSampleOk:
            Status(w, "Name " + w.GetText(kSampleName, Prop::kText) + ", count " +
                          std::to_string(w.GetInt(kSampleCount, Prop::kValue)) + ", size " +
                          std::to_string(w.GetInt(kSampleOption, Prop::kValue)));
            break;
          case kSampleCheck:
            w.SetInt(kSampleString, Prop::kTransparent, w.GetInt(kSampleCheck, Prop::kChecked));
            break;
          case kSampleCount:
            w.SetInt(kSampleProgress, Prop::kValue, w.GetInt(kSampleCount, Prop::kValue));
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
}

// Arguments are accepted and ignored, so run sample behaves the same with or without extra words.
VELMOR_UI_PROCEDURE("sample", [](const std::vector<std::string>&) { RunSampleWindow(); });

}  // namespace velmor::ui
