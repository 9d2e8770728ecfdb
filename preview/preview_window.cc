// SPDX-License-Identifier: Apache-2.0
// The window PRINTPREVIEW: page images in an image control on a scrolling
// page area, the commands in its tool bar, the page and what lies off the
// paper in its status bar.
#include <signal.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <string>
#include <string_view>

#include "platform/ui/toolkit.h"
#include "platform/report/printer.h"
#include "preview/preview.h"
#include "support/catalogue.h"

namespace velmor::preview {
namespace {

// Shows the rendered pages of a design one at a time and handles paging, zooming, choosing data,
// saving and printing until the window is closed. A render fills a temporary directory with page
// images and keeps the result. Showing a page picks one image from that result, and placing it
// sizes the control and the window from the image's pixels and the zoom. Paging and zooming reuse
// the images; only the first display and a newly chosen data file render again. Saving and
// printing work from the request, so they use the data file chosen last.
enum Control : int {
  kToolbar = 1,
  kPrevious = 2,
  kNext = 3,
  kZoomIn = 4,
  kZoomOut = 5,
  kData = 6,
  kSavePdf = 7,
  kPrint = 8,
  kClose = 9,
  kPage = 10,
};

constexpr int kDpi = 150;       // page images; shown smaller or larger as zoomed
constexpr int kMargin = 200;    // thousandths of an inch around the page
// Must stay ascending, since Zoom takes the first step past the current one from either end. The
// ends equal ui::kZoomMin and ui::kZoomMax, the values at which the zoom buttons are disabled.
constexpr int kZoomSteps[] = {25, 33, 50, 67, 75, 100, 125, 150, 200, 300, 400};

std::string Text(const char* key) { return support::Texts().Text(key); }

ui::WindowDef Definition() {
  ui::WindowDef def;
  def.name = "PRINTPREVIEW";
  def.title = Text("PreviewCaption");
  def.unit = ui::Unit::kThousandths;
  def.width = 8700;
  def.height = 11400;
  def.mainWindow = true;
  // Zone 1 holds the page count, zone 2 takes the remaining width for the warnings.
  def.statusZones = {1600, -1};
  def.helpTopic = Text("HelpPrintPreview");
  // The tool bar goes in before its buttons because a parent must precede its children.
  def.controls.push_back(ui::MakeControl(ui::ControlKind::kToolbar, kToolbar, "", 0, 0, 0, 0));
  const struct {
    int number;
    const char* useName;
    const char* key;
  } buttons[] = {{kPrevious, "?Previous", "PreviewPrevious"}, {kNext, "?Next", "PreviewNext"},
                 {kZoomIn, "?ZoomIn", "PreviewZoomIn"},       {kZoomOut, "?ZoomOut", "PreviewZoomOut"},
                 {kData, "?Data", "PreviewData"},             {kSavePdf, "?SavePdf", "PreviewSavePdf"},
                 {kPrint, "?Print", "PreviewPrint"},          {kClose, "?Close", "PreviewClose"}};
  for (const auto& button : buttons) {
    def.controls.push_back(
        ui::MakeControl(ui::ControlKind::kButton, button.number, button.useName, 0, 0, -1, -1, Text(button.key), kToolbar));
  }
  // Created with no size; Place() sets it once a page image is known.
  def.controls.push_back(ui::MakeControl(ui::ControlKind::kImage, kPage, "?Page", kMargin, kMargin, 0, 0));
  return def;
}

constexpr std::string_view kPageDirPrefix = "velmor-preview-";

// Page directories of processes that ended without removing theirs (killed
// while their preview was open). Each names its process; others stay.
void RemoveDeadPageDirs(const std::filesystem::path& temp) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(temp, error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPageDirPrefix, 0) != 0) continue;
    const std::string rest = name.substr(kPageDirPrefix.size());
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    if (pid <= 0 || end == rest.c_str() || *end != '-' || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// A directory of our own for the page images, removed with them.
class PageDir {
 public:
  PageDir() {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) return;
    RemoveDeadPageDirs(temp);
    std::string pattern = (temp / (std::string(kPageDirPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~PageDir() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The wait cursor while the report engine prints: a large data file takes
// a while. Taken back before any message is shown.
template <typename Work>
auto Busy(Work work) {
  struct WaitCursor {
    WaitCursor() { ui::CurrentToolkit().SetCursor(ui::kCursorWait); }
    ~WaitCursor() { ui::CurrentToolkit().SetCursor(ui::kCursorNormal); }
  };
  WaitCursor shown;
  return work();
}

// The keys of the designer's zoom, and Esc to close as a dialog does.
constexpr std::pair<int, int> kKeys[] = {
    {ui::CtrlKey('+'), kZoomIn}, {ui::CtrlKey('='), kZoomIn}, {ui::CtrlKey('-'), kZoomOut}, {ui::kKeyEsc, kClose},
};

class PreviewWindow {
 public:
  explicit PreviewWindow(PreviewRequest request) : request_(std::move(request)) {}

  void Run() {
    window_ = ui::CurrentToolkit().OpenWindow(Definition());
    if (!window_) return;
    for (const auto& [key, command] : kKeys) window_->RegisterKey(ui::kWindow, key);
    Render(request_);
    while (std::optional<ui::Event> event = window_->Accept()) {
      if (event->kind == ui::EventKind::kCloseWindow || event->kind == ui::EventKind::kCloseDown) {
        window_->Close();
      } else if (event->kind == ui::EventKind::kAccepted) {
        Command(event->control);
      } else if (event->kind == ui::EventKind::kAlertKey) {
        for (const auto& [key, command] : kKeys) {
          if (key == event->key) Command(command);
        }
      }
    }
    window_.reset();
  }

 private:
  void Command(int control) {
    switch (control) {
      case kPrevious: ShowPage(page_ - 1); break;
      case kNext: ShowPage(page_ + 1); break;
      case kZoomIn:
      case kZoomOut: Zoom(control == kZoomIn); break;
      case kData: {
        PreviewRequest chosen = request_;
        if (ui::CurrentToolkit().OpenFileDialog(Text("PreviewDataTitle"), chosen.dataFile,
                                                Text("PreviewDataFilter")) &&
            Render(chosen)) {
          request_ = std::move(chosen);
        }
        break;
      }
      case kSavePdf: {
        // The file's extension chooses the format.
        std::string file = request_.designName.empty() ? "preview.pdf" : request_.designName + ".pdf";
        if (ui::CurrentToolkit().SaveFileDialog(Text("PreviewSavePdfTitle"), file, Text("PreviewPdfFilter"),
                                                   ui::Toolkit::ExistingFile::kAskToReplace)) {
          Report(Busy([&] { return PrintPreview(request_, PreviewOutput::kFile, file); }));
        }
        break;
      }
      case kPrint:
        if (ConfirmPrint()) Report(Busy([&] { return PrintPreview(request_, PreviewOutput::kPrinter, ""); }));
        break;
      case kClose: window_->Close(); break;
      default: break;
    }
  }

  // False when `request` could not be printed; the pages shown before, if
  // any, then stay, and so does what Save as PDF and Print print.
  bool Render(const PreviewRequest& request) {
    PreviewResult result = Busy([&] { return RenderPreview(request, pages_.path(), kDpi); });
    const bool printed = result.problem.empty();
    if (!printed) {
      Report(result.problem);
      if (!result_.pages.empty()) return false;
    }
    result_ = std::move(result);
    std::string status = Text("PreviewNothingOff");
    if (!result_.warnings.empty()) {
      status.clear();
      for (const std::string& warning : result_.warnings) status += (status.empty() ? "" : "; ") + warning;
    }
    window_->SetStatusText(2, status);
    ShowPage(1);
    return printed;
  }

  void ShowPage(int page) {
    const int count = static_cast<int>(result_.pages.size());
    // Callers may pass a page outside the range. With 3 pages, 0 becomes 1 and 4 becomes 3; with
    // none, page_ is 0, which disables both paging buttons and blanks the image.
    page_ = std::clamp(page, count == 0 ? 0 : 1, count);
    window_->SetInt(kPrevious, ui::Prop::kDisabled, page_ <= 1);
    window_->SetInt(kNext, ui::Prop::kDisabled, page_ >= count);
    window_->SetStatusText(1, Text("PreviewPage") + " " + std::to_string(page_) + " " + Text("PreviewOf") + " " +
                                  std::to_string(count));
    window_->SetText(kPage, ui::Prop::kText, page_ > 0 ? result_.pages[page_ - 1] : "");
    Place();
  }

  void Zoom(bool in) {
    if (in) {
      for (int step : kZoomSteps) {
        if (step > zoom_) {
          zoom_ = step;
          break;
        }
      }
    } else {
      // Walks the steps downwards to find the largest one below the zoom: from 100 it gives 75.
      for (auto step = std::rbegin(kZoomSteps); step != std::rend(kZoomSteps); ++step) {
        if (*step < zoom_) {
          zoom_ = *step;
          break;
        }
      }
    }
    window_->SetInt(kZoomIn, ui::Prop::kDisabled, zoom_ >= ui::kZoomMax);
    window_->SetInt(kZoomOut, ui::Prop::kDisabled, zoom_ <= ui::kZoomMin);
    Place();
  }

  // The page at its paper size times the zoom, in thousandths of an inch.
  void Place() {
    int width = 0, height = 0;
    if (page_ > 0) {
      const QImage image(QString::fromStdString(result_.pages[page_ - 1]));
      // Pixels to thousandths of an inch, then the zoom: 1275 pixels at 150 dpi give 8500, and
      // 4250 at 50 percent. The 64-bit product keeps the multiplication from overflowing an int.
      width = static_cast<int>(int64_t{image.width()} * 1000 / kDpi * zoom_ / 100);
      height = static_cast<int>(int64_t{image.height()} * 1000 / kDpi * zoom_ / 100);
    }
    window_->SetInt(kPage, ui::Prop::kWidth, width);
    window_->SetInt(kPage, ui::Prop::kHeight, height);
    window_->SetInt(ui::kWindow, ui::Prop::kWidth, width + 2 * kMargin);
    window_->SetInt(ui::kWindow, ui::Prop::kHeight, height + 2 * kMargin);
  }

  // Paper is not taken back: the pages go to the default queue only once the
  // user has seen its name and said yes.
  bool ConfirmPrint() {
    // The name serves only the question; the job itself is sent with an empty target, which means
    // the default queue.
    std::string queue;
    for (const report::PrinterInfo& printer : report::ListPrinters()) {
      if (printer.isDefault) queue = printer.name;
    }
    ui::MessageRequest ask;
    ask.caption = Text("PreviewCaption");
    if (queue.empty()) {
      ask.text = Text("PreviewNoPrinter");
      ask.icon = ui::Icon::kExclamation;
      ui::ShowMessage(ask);
      return false;
    }
    ask.text = Text("PreviewPrintAsk") + " " + queue + "?";
    ask.icon = ui::Icon::kQuestion;
    ask.buttons = ui::Buttons::kYesNo;
    ask.defaultButton = ui::kButtonYes;
    return ui::ShowMessage(ask) == ui::kButtonYes;
  }

  void Report(const std::string& problem) {
    // An empty text means success, so results can be passed in unchecked.
    if (problem.empty()) return;
    ui::MessageRequest message;
    message.text = problem;
    message.caption = Text("PreviewCaption");
    message.icon = ui::Icon::kExclamation;
    ui::ShowMessage(message);
  }

  PreviewRequest request_;
  std::unique_ptr<ui::Window> window_;
  PageDir pages_;
  PreviewResult result_;
  int page_ = 0;
  int zoom_ = 100;
};

}  // namespace

void RunPreviewWindow(const PreviewRequest& request) { PreviewWindow(request).Run(); }

}  // namespace velmor::preview
