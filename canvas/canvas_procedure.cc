// SPDX-License-Identifier: Apache-2.0
// The procedure "canvas"; see canvas/canvas_procedure.h.
#include "canvas/canvas_procedure.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>

#include "canvas/dump.h"
#include "canvas/layout_canvas.h"
#include "platform/ui/headless.h"
#include "platform/ui/procedures.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::canvas {
namespace {

// Runs the layout canvas as a procedure of its own on one design of a store. It enters the store
// directory, acquires the tables, finds the design and opens a window, then carries out the
// command arguments in order before it handles window events, and ends with a dump. Menu choices
// and arguments meet in RunCommand, so both do the same work. These values are also the control
// numbers in the window; they start at 1 because 0 stands for no parent and for an unknown
// command.
enum MenuItem : int {
  kMenubar = 1,
  kMenu,
  kItemProperties,
  kItemThousandths,
  kItemMillimetres,
  kItemBandView,
  kItemFormView,
  kItemSave,
  kItemDump,
  kMenuBands,
  kItemBandProperties,
  kItemInsertBand,
  kItemDeleteBand,
  kMenuControls,
  kItemControlProperties,
  kItemInsertControl,
  kItemDeleteControls,
  kItemAlignTop,
  kItemAlignBottom,
  kItemAlignLeft,
  kItemAlignRight,
  kItemSameSize,
  kItemSameHeight,
  kItemSameWidth,
};

// One row serves both ways in: CanvasWindowDef makes a menu item of it and CommandOfArgument looks
// up its argument.
struct MenuEntry {
  int item;
  int menu;
  const char* useName;
  const char* text;
  const char* argument;  // the same command as a procedure argument
};

// A new command needs a row here and a case in RunCommand; without the case it would appear in the
// menu and do nothing.
constexpr MenuEntry kMenuEntries[] = {
    {kItemProperties, kMenu, "?ReportProperties", "Report &properties", "properties"},
    {kItemThousandths, kMenu, "?ScaleThousandths", "Scale 1/1000 inch", "unit=1"},
    {kItemMillimetres, kMenu, "?ScaleMillimetre", "Scale millimeter", "unit=M"},
    {kItemBandView, kMenu, "?BandView", "&Band view", "view=B"},
    {kItemFormView, kMenu, "?FormView", "&Form view", "view=F"},
    {kItemSave, kMenu, "?Save", "&Save", "save"},
    {kItemDump, kMenu, "?Dump", "&Dump", "dump"},
    {kItemBandProperties, kMenuBands, "?BandProperties", "Band &properties", "bandproperties"},
    {kItemInsertBand, kMenuBands, "?InsertBand", "&Insert band", "insertband"},
    {kItemDeleteBand, kMenuBands, "?DeleteBand", "&Delete band", "deleteband"},
    {kItemControlProperties, kMenuControls, "?ControlProperties", "Control &properties",
     "controlproperties"},
    {kItemInsertControl, kMenuControls, "?InsertControl", "&Insert control", "insertcontrol"},
    {kItemDeleteControls, kMenuControls, "?DeleteControl", "&Delete control", "deletecontrol"},
    {kItemAlignTop, kMenuControls, "?AlignTop", "Align Top", "align=top"},
    {kItemAlignBottom, kMenuControls, "?AlignBottom", "Align Bottom", "align=bottom"},
    {kItemAlignLeft, kMenuControls, "?AlignLeft", "Align Left", "align=left"},
    {kItemAlignRight, kMenuControls, "?AlignRight", "Align Right", "align=right"},
    {kItemSameSize, kMenuControls, "?SameSize", "Same size", "same=size"},
    {kItemSameHeight, kMenuControls, "?SameHeight", "Same height", "same=height"},
    {kItemSameWidth, kMenuControls, "?SameWidth", "Same width", "same=width"},
};

// Splits the text so that a dump of many lines becomes one trace entry per line under the headless
// toolkit, and lines on standard output under another. A final newline adds no empty line, and
// empty text gives no output.
void Emit(const std::string& text) {
  auto* headless = dynamic_cast<ui::HeadlessToolkit*>(&ui::CurrentToolkit());
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (headless) {
      headless->AddTrace(line);
    } else {
      std::cout << line << '\n';
    }
  }
}

ui::WindowDef CanvasWindowDef(const std::string& title) {
  ui::WindowDef def;
  def.name = "LAYOUTCANVAS";
  def.title = title;
  def.unit = ui::Unit::kThousandths;
  // The same size as the paper that BuildDesign makes.
  def.width = 8500;
  def.height = 11700;
  def.mainWindow = true;
  def.statusZones = {2000, -1};
  auto add = [&](ui::ControlKind kind, int number, const char* useName, const char* text,
                 int parent) {
    ui::ControlDef control;
    control.kind = kind;
    control.number = number;
    control.useName = useName;
    control.text = text;
    control.parent = parent;
    def.controls.push_back(control);
  };
  // The menubar and its menus are added ahead of the items that name them as parent.
  add(ui::ControlKind::kMenubar, kMenubar, "?Menubar", "", 0);
  add(ui::ControlKind::kMenu, kMenu, "?Report", "&Report", kMenubar);
  add(ui::ControlKind::kMenu, kMenuBands, "?Bands", "&Bands", kMenubar);
  add(ui::ControlKind::kMenu, kMenuControls, "?Controls", "&Controls", kMenubar);
  for (const MenuEntry& entry : kMenuEntries) {
    add(ui::ControlKind::kMenuItem, entry.item, entry.useName, entry.text, entry.menu);
  }
  return def;
}

// Finds the design by number or name and makes it and its report type the
// current rows of Layouts and LTypes.
bool SelectDesign(const std::string& designArg) {
  auto& layouts = store::Store().layouts;
  auto& lTypes = store::Store().lTypes;
  bool found = false;
  char* end = nullptr;
  long number = std::strtol(designArg.c_str(), &end, 10);
  // Only an argument that is a number to its last character is looked up by key: "12" is design
  // number 12, "12a" is a name. There is no second try, so a design named "12" is not found by
  // that name. Names must match exactly, and the first match in design number order wins.
  if (!designArg.empty() && end && *end == '\0') {
    // The key lookup takes its value from the record, so the record is cleared and the number set
    // before Get.
    layouts.Clear();
    layouts.RECORD().SetDESIGNNUMBER(static_cast<int32_t>(number));
    found = layouts.Get(store::Layouts::DesignNumberKey) == 0;
  } else if (layouts.SetKey(store::Layouts::DesignNumberKey) == 0) {
    while (!found && layouts.Next() == 0) found = layouts.RECORD().DESIGNNAME() == designArg;
  }
  if (!found) return false;
  // The report type comes from the design just found. A design whose type has no row counts as not
  // found.
  lTypes.Clear();
  lTypes.RECORD().SetTYPENUMBER(layouts.RECORD().TYPENUMBER());
  return lTypes.Get(store::LTypes::TypeNumberKey) == 0;
}

// Carries out one command, whether it came from an argument or a menu. Numbers without a case, 0
// among them, are ignored.
void RunCommand(LayoutCanvas& canvas, const ui::Window& window, int item) {
  switch (item) {
    case kItemProperties:
      canvas.ReportProperties();
      break;
    case kItemThousandths:
      canvas.SetUnit('1');
      break;
    case kItemMillimetres:
      canvas.SetUnit('M');
      break;
    case kItemBandView:
      canvas.SetView('B');
      break;
    case kItemFormView:
      canvas.SetView('F');
      break;
    case kItemSave:
      // A failed save is reported and the procedure goes on with the design still open.
      if (!canvas.SaveDesign()) Emit("canvas: the design could not be saved");
      break;
    case kItemDump:
      Emit(DumpCanvas(canvas, window));
      break;
    case kItemBandProperties:
      canvas.BandProperties();
      break;
    case kItemInsertBand:
      canvas.InsertBand();
      break;
    case kItemDeleteBand:
      canvas.DeleteBand();
      break;
    case kItemControlProperties:
      canvas.ControlProperties();
      break;
    case kItemInsertControl:
      canvas.BeginPlaceControl();
      break;
    case kItemDeleteControls:
      canvas.DeleteControls();
      break;
    case kItemAlignTop:
      canvas.AlignTop();
      break;
    case kItemAlignBottom:
      canvas.AlignBottom();
      break;
    case kItemAlignLeft:
      canvas.AlignLeft();
      break;
    case kItemAlignRight:
      canvas.AlignRight();
      break;
    case kItemSameSize:
      canvas.SameSize();
      break;
    case kItemSameHeight:
      canvas.SameHeight();
      break;
    case kItemSameWidth:
      canvas.SameWidth();
      break;
    default:
      break;
  }
}

// The whole argument must match, in the same case; 0 means no such command and is never a menu
// item.
int CommandOfArgument(const std::string& argument) {
  for (const MenuEntry& entry : kMenuEntries) {
    if (argument == entry.argument) return entry.item;
  }
  return 0;
}

}  // namespace

void RunCanvasProcedure(const std::vector<std::string>& args) {
  if (args.size() < 2) {
    Emit(
        "canvas: usage: canvas STORE-DIR DESIGN [step=N] [zoom=PERCENT] [grid] [snap] [COMMAND...]; commands: unit=1 unit=M "
        "view=B view=F properties bandproperties insertband deleteband controlproperties "
        "insertcontrol deletecontrol align=top|bottom|left|right same=size|height|width save "
        "dump");
    return;
  }
  std::error_code error;
  std::filesystem::path previous = std::filesystem::current_path(error);
  // Entered before any table is acquired; a relative directory is resolved from where the process
  // was. On failure nothing has been acquired yet, so the early return has nothing to release.
  std::filesystem::current_path(args[0], error);
  if (error) {
    Emit("canvas: cannot enter " + args[0] + ": " + error.message());
    return;
  }
  auto& tables = store::Store();
  // From here on the code runs through to the releases at the end, also when the design is not
  // found or no window opens.
  support::Acquire(tables.bonTypes);
  support::Acquire(tables.contents);
  support::Acquire(tables.layouts);
  support::Acquire(tables.lTypes);
  if (!SelectDesign(args[1])) {
    Emit("canvas: no design " + args[1] + " in " + args[0]);
  } else {
    std::string title = "Report Designer - " + tables.lTypes.RECORD().TYPENAME() + " - " +
                        tables.layouts.RECORD().DESIGNNAME();
    std::unique_ptr<ui::Window> window = ui::CurrentToolkit().OpenWindow(CanvasWindowDef(title));
    if (window) {
      // Declared after the window, so it is destroyed before it.
      LayoutCanvas canvas;
      // BuildDesign needs the current report type, which SelectDesign has set, and makes the bands
      // that LoadDesign then works on.
      canvas.BuildDesign(*window);
      canvas.LoadDesign();
      // Arguments take effect one after the other, so "unit=M dump" dumps millimetres and "dump
      // unit=M" dumps the unit as it was before.
      for (size_t i = 2; i < args.size(); ++i) {
        if (args[i].rfind("step=", 0) == 0) {
          // The text after the five characters of "step=" is read as a number. Text that is no
          // number gives 0, which is raised to 1 just as a negative step is.
          canvas.SetStep(std::max(1, std::atoi(args[i].c_str() + 5)));
          continue;
        }
        if (args[i].rfind("zoom=", 0) == 0) {
          canvas.SetZoom(std::atoi(args[i].c_str() + 5));
          continue;
        }
        if (args[i] == "grid" || args[i] == "snap") {
          (args[i] == "grid" ? canvas.SetGrid(true) : canvas.SetSnap(true));
          continue;
        }
        // An unknown argument is reported and passed on as 0, which RunCommand ignores; the
        // arguments after it still run.
        int command = CommandOfArgument(args[i]);
        if (command == 0) Emit("canvas: unknown command " + args[i]);
        RunCommand(canvas, *window, command);
      }
      // The loop ends when Accept returns no event. A close event does not leave the loop itself
      // but only closes the window.
      while (std::optional<ui::Event> event = window->Accept()) {
        // The page sees every event first, as on the designer window.
        if (canvas.HandleEvent(*event)) continue;
        if (event->kind == ui::EventKind::kAccepted) {
          // The control number of a chosen menu item is its MenuItem value, so it needs no
          // translation.
          RunCommand(canvas, *window, event->control);
        } else if (event->kind == ui::EventKind::kCloseWindow ||
                   event->kind == ui::EventKind::kCloseDown) {
          window->Close();
        }
      }
      // The dump comes before ClearDesign, which empties the model it describes.
      Emit(DumpCanvas(canvas, *window));
      // Called by hand while the window still exists, since the destructor of the canvas would not
      // remove the controls or restore the font.
      canvas.ClearDesign();
    }
  }
  // Released in the reverse order of acquiring.
  support::Release(tables.lTypes);
  support::Release(tables.layouts);
  support::Release(tables.contents);
  support::Release(tables.bonTypes);
  // The working directory belongs to the whole process, so the caller gets its own back once the
  // tables are released.
  std::filesystem::current_path(previous, error);
}

VELMOR_UI_PROCEDURE("canvas", RunCanvasProcedure);

}  // namespace velmor::canvas
