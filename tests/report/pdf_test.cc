// SPDX-License-Identifier: Apache-2.0
// Printed output read back with poppler's tools: text where it was placed,
// page count and size, embedded fonts, and no half-written files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "tests/report/fixture.h"

namespace velmor::report::testing {
namespace {

namespace fs = std::filesystem;
// A PDF point is 1/72 inch and an inch 25.4 mm, so 10 mm are about 28.35 points.
constexpr double kPointsPerMm = 72.0 / 25.4;

// Returns what the command writes to standard output. The exit status is dropped: a tool that is
// not installed gives an empty string, which then fails the caller's expectations.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

struct Word {
  int page;
  double xMm, yMm;  // top-left
  std::string text;
};

// Walks through the page and word tags in document order, counting pages as it goes, so each word
// gets the number of the page tag before it, starting at 1. Positions are turned from points into
// millimetres; the text stays as it stands in the markup, with entities undecoded.
std::vector<Word> Words(const fs::path& pdf) {
  std::string html = Shell("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
  std::vector<Word> words;
  int page = 0;
  std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re");
  size_t pos = 0;
  while (true) {
    size_t nextPage = html.find("<page ", pos);
    size_t nextWord = html.find("<word ", pos);
    if (nextWord == std::string::npos) break;
    if (nextPage != std::string::npos && nextPage < nextWord) {
      ++page;
      // One past the tag's start is enough to keep the next search from finding the same page
      // again.
      pos = nextPage + 1;
      continue;
    }
    size_t end = html.find("</word>", nextWord);
    std::smatch m;
    // The 7 is the length of the closing tag; regex_match needs the whole element, not just a part
    // of it.
    std::string one = html.substr(nextWord, end + 7 - nextWord);
    if (std::regex_match(one, m, word)) {
      words.push_back({page, std::stod(m[1]) / kPointsPerMm, std::stod(m[2]) / kPointsPerMm, m[3]});
    }
    pos = end;
  }
  return words;
}

class PdfTest : public ::testing::Test {
 protected:
  // Process id and test name keep tests that run side by side apart. The directory starts out
  // empty, which the tests that later expect it to be empty depend on.
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("velmor-report-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    previous_ = fs::current_path();
  }
  // A failed assertion leaves a test early; the working directory must not
  // stay inside the directory about to be removed.
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir);
  }
  fs::path dir;
  fs::path previous_;
};

TEST_F(PdfTest, ValuesAndPageNumbersStandWhereTheyWerePlaced) {
  ReportFixture f;
  f.AddDetail(10, 1, 10);
  Control* amount = f.AddControl(ControlKind::kField, 10, 100, 0, 40, 5);
  amount->SetJustify(Justify::kRight);
  amount->SetText("@N9.2");
  f.report.BindControl(amount->number(), "amount");
  Printer printer(f.report);
  PrintOptions options;
  options.path = (dir / "out.pdf").string();
  options.title = "Engine test";
  ASSERT_TRUE(printer.Begin(options).ok);
  for (int i = 1; i <= 30; ++i) {
    f.report.SetValue("NAME", "Name" + std::to_string(i));
    // Bound as "amount" and set as "AMOUNT": names have to match whatever their case. Record 2
    // gets 2 x 1234.5, printed as 2,469.00.
    f.report.SetValue("AMOUNT", 1234.5 * i);
    ASSERT_TRUE(printer.PrintDetail(10).ok);
  }
  Status ended = printer.End();
  ASSERT_TRUE(ended.ok) << ended.message;
  ASSERT_EQ(printer.outputFiles(), std::vector<std::string>{options.path});

  std::string info = Shell("pdfinfo '" + options.path + "'");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
  // A4 is about 595.28 x 841.89 points, so the height may be shown as 841 or, rounded, as 842.
  EXPECT_TRUE(
      std::regex_search(info, std::regex(R"(Page size:\s+595(\.\d+)? x 84[12](\.\d+)? pts)")))
      << info;
  std::string fonts = Shell("pdffonts '" + options.path + "'");
  // Matches the end of a font's row: three yes/no columns, of which the first says whether the
  // font is embedded, and the two numbers of its object id. The heading rows have no such columns
  // and are passed over.
  std::regex fontLine(R"re(\s(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*)re");
  int fontCount = 0;
  for (auto it = std::sregex_iterator(fonts.begin(), fonts.end(), fontLine);
       it != std::sregex_iterator(); ++it) {
    ++fontCount;
    EXPECT_EQ((*it)[1], "yes") << fonts;  // embedded
  }
  // Without this, an empty font list would pass, as the loop above would check nothing.
  EXPECT_GE(fontCount, 1) << fonts;

  auto words = Words(options.path);
  int titles = 0;
  for (const Word& w : words) {
    if (w.text == "Title") {
      ++titles;
      EXPECT_NEAR(w.xMm, 10, 0.5);
      EXPECT_NEAR(w.yMm, 5, 1.0);
    }
    if (w.text == "Name1") {
      EXPECT_EQ(w.page, 1);
      EXPECT_NEAR(w.xMm, 10, 0.5);
      EXPECT_NEAR(w.yMm, 20, 1.0);
    }
    if (w.text == "Name26") {
      EXPECT_EQ(w.page, 2);  // 25 details of 10 mm fill page 1
      EXPECT_NEAR(w.yMm, 20, 1.0);
    }
    // The position read is the word's left edge while its right edge is the aligned one, at 150
    // mm; the range allows for the width of the digits.
    if (w.text == "2,469.00") {  // record 2, right-aligned to 10 + 100 + 40 mm
      EXPECT_NEAR(w.yMm, 30, 1.0);
      EXPECT_GT(w.xMm, 130);
      EXPECT_LT(w.xMm, 148);
    }
  }
  EXPECT_EQ(titles, 2);
  auto footer = [&](int page) {
    for (const Word& w : words) {
      // The footer starts at 280 mm, below the print area's end at 277, so the only word in this
      // strip is the page number.
      if (w.page == page && w.yMm > 279 && w.yMm < 282) return w.text;
    }
    return std::string();
  };
  EXPECT_EQ(footer(1), "1");
  EXPECT_EQ(footer(2), "2");
}

// The blanks a picture pads with on the far side of the alignment are not
// laid out; what is printed must stand where the padded text put it.
TEST_F(PdfTest, PaddedPictureTextStandsWhereItsPaddingPutIt) {
  ReportFixture f;
  f.AddDetail(10, 1, 10);
  struct Case {
    const char* picture;
    Justify justify;
  };
  // Each pair prints the same value through a wide and a narrow picture. The wide one pads far
  // more, so a shift caused by the padding would show as a difference within the pair.
  const Case cases[] = {{"@N14.2", Justify::kRight}, {"@N4.2", Justify::kRight},
                        {"@S20", Justify::kLeft}, {"@S3", Justify::kLeft}};
  int column = 0;
  for (const Case& c : cases) {
    // Columns are 45 mm apart and 40 wide, so the fields start at 20, 65, 110 and 155 within the
    // band and do not overlap.
    Control* field = f.AddControl(ControlKind::kField, 10, 20 + 45 * column, 0, 40, 5);
    field->SetJustify(c.justify);
    field->SetText(c.picture);
    f.report.BindControl(field->number(), "value" + std::to_string(column));
    f.report.SetValue("VALUE" + std::to_string(column), column < 2 ? Value(5.0) : Value("abc"));
    ++column;
  }
  Printer printer(f.report);
  PrintOptions options;
  options.path = (dir / "padded.pdf").string();
  ASSERT_TRUE(printer.Begin(options).ok);
  ASSERT_TRUE(printer.PrintDetail(10).ok);
  ASSERT_TRUE(printer.End().ok);
  std::vector<double> at;
  for (const Word& w : Words(options.path)) {
    if (w.text == "5.00" || w.text == "abc") at.push_back(w.xMm);
  }
  ASSERT_EQ(at.size(), 4u);
  // Taking off each column's offset (0, 45, 90, 135) leaves positions that must agree within a
  // pair.
  EXPECT_NEAR(at[0] - 0, at[1] - 45, 0.05);   // right-aligned: same distance from the edge
  EXPECT_NEAR(at[2] - 90, at[3] - 135, 0.05);  // left-aligned
}

TEST_F(PdfTest, UnwritableTargetFailsAndLeavesNothing) {
  ReportFixture f;
  Printer printer(f.report);
  PrintOptions options;
  // The directory "missing" is not created, so no file can be opened there and Begin has to report
  // it.
  options.path = (dir / "missing" / "out.pdf").string();
  Status begun = printer.Begin(options);
  EXPECT_FALSE(begun.ok);
  EXPECT_NE(begun.message.find("cannot write"), std::string::npos) << begun.message;
  // A failed Begin leaves no print open, so End has to fail too.
  EXPECT_FALSE(printer.End().ok);
}

// A PDF or PNG page replaces only its own kind or an empty file: a store or
// a data file at the output's name was once replaced by the print.
TEST_F(PdfTest, OutputReplacesOnlyItsOwnKindOrAnEmptyFile) {
  struct Case {
    const char* name;  // the file there before
    const char* output;
    OutputFormat format;
    std::string before;
    bool replaced;
  };
  const std::string store = std::string("SQLite format 3") + '\0' + "store pages";
  const std::vector<Case> cases = {
      {"out.pdf", "out.pdf", OutputFormat::kPdf, store, false},
      {"data.json", "data.json", OutputFormat::kPdf, "{\"records\": []}", false},
      {"old.pdf", "old.pdf", OutputFormat::kPdf, "%PDF-1.4 an earlier print", true},
      {"empty.pdf", "empty.pdf", OutputFormat::kPdf, "", true},
      {"page-1.png", "page.png", OutputFormat::kPng, store, false},
      {"old-1.png", "old.png", OutputFormat::kPng, "\x89PNG an earlier page", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / c.name, std::ios::binary) << c.before;
    ReportFixture f;
    f.AddDetail(10, 1, 10);
    Printer printer(f.report);
    PrintOptions options;
    options.format = c.format;
    options.path = (dir / c.output).string();
    Status begun = printer.Begin(options);
    if (begun) {
      EXPECT_TRUE(printer.PrintDetail(10).ok);
    }
    Status ended = printer.End();
    std::ifstream in(dir / c.name, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (c.replaced) {
      EXPECT_TRUE(ended.ok) << ended.message;
      EXPECT_NE(after, c.before);
    } else {
      EXPECT_FALSE(ended.ok);
      const std::string& message = begun ? ended.message : begun.message;
      EXPECT_NE(message.find(std::string(c.name) + " is not a"), std::string::npos) << message;
      EXPECT_EQ(after, c.before);
    }
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
  }
}

TEST_F(PdfTest, AbandonedPrintLeavesNoFile) {
  ReportFixture f;
  f.AddDetail(10, 1, 10);
  {
    Printer printer(f.report);
    PrintOptions options;
    options.path = (dir / "out.pdf").string();
    ASSERT_TRUE(printer.Begin(options).ok);
    // 60 details need three pages, so the printer is well into its output when the block ends and
    // destroys it without End.
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(printer.PrintDetail(10).ok);
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(PdfTest, PngPagesShowBoxesLinesImagesAndTicks) {
  // A red 20 x 10 mm PNG logo, read from a file name relative to the
  // working directory.
  QImage logo(200, 100, QImage::Format_RGB32);
  logo.fill(QColor(255, 0, 0));
  // 10000 dots per metre are 10 per millimetre, which makes 200 x 100 pixels a natural size of 20
  // x 10 mm.
  logo.setDotsPerMeterX(10000);
  logo.setDotsPerMeterY(10000);
  ASSERT_TRUE(logo.save(QString::fromStdString((dir / "logo.png").string())));
  fs::current_path(dir);

  ReportFixture f;
  Band* form = f.report.AddBand(BandKind::kPageForm, kForm);
  form->SetX(0);
  form->SetY(0);
  Control* box = f.AddControl(ControlKind::kBox, kForm, 20, 100, 50, 30);
  box->SetFillColour(0xFF0000);  // blue: red in the low byte
  box->SetLineColour(0);
  Control* line = f.AddControl(ControlKind::kLine, kForm, 100, 150, 80, 0);
  line->SetLineColour(0x00FF00);
  // The two -1 leave width and height unset, so the image must take its natural size from the
  // file.
  Control* image = f.AddControl(ControlKind::kImage, kForm, 120, 40, -1, -1);
  image->SetText("logo.png");
  // Image bytes from a field, scaled into 10 x 10 mm.
  QImage green(8, 8, QImage::Format_RGB32);
  green.fill(QColor(0, 255, 0));
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  // BMP here and PNG for the logo: the bytes carry no file name, so their format can be told only
  // from the content.
  ASSERT_TRUE(green.save(&buffer, "BMP"));
  Control* bytes = f.AddControl(ControlKind::kImage, kForm, 120, 60, 10, 10);
  f.report.BindControl(bytes->number(), "PHOTO");
  f.report.SetValue("PHOTO", ImageBytes{std::vector<uint8_t>(encoded.begin(), encoded.end())});
  // Blank strings over the box: a white background covers it, a
  // transparent one lets it show.
  Control* white = f.AddControl(ControlKind::kString, kForm, 25, 105, 10, 5);
  white->SetText("  ");
  Control* clear = f.AddControl(ControlKind::kString, kForm, 40, 105, 10, 5);
  clear->SetText("  ");
  clear->SetTransparent();
  f.AddDetail(10, 1, 10);
  Control* check = f.AddControl(ControlKind::kCheckBox, 10, 150, 0, 30, 5);
  check->SetText("Paid");
  f.report.BindControl(check->number(), "PAID");
  f.report.SetValue("PAID", true);

  Printer printer(f.report);
  PrintOptions options;
  options.format = OutputFormat::kPng;
  options.path = "page.png";
  options.pngDpi = 100;
  ASSERT_TRUE(printer.Begin(options).ok);
  ASSERT_TRUE(printer.PrintDetail(10).ok);
  ASSERT_TRUE(printer.End().ok);
  fs::current_path(previous_);
  // Setting the variable to a path keeps the page for viewing; otherwise it goes with the
  // directory in TearDown.
  if (const char* keep = std::getenv("VELMOR_KEEP_PNG"))
    fs::copy_file(dir / "page-1.png", keep, fs::copy_options::overwrite_existing);
  // The streamed part runs only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(printer.warnings().empty()) << printer.warnings().front();
  // The page number goes in before the extension, and the name stays relative as it was given.
  ASSERT_EQ(printer.outputFiles(), std::vector<std::string>{"page-1.png"});

  QImage page(QString::fromStdString((dir / "page-1.png").string()));
  ASSERT_FALSE(page.isNull());
  // 210 x 100 / 25.4 is 826.8, rounded up to whole pixels.
  EXPECT_EQ(page.width(), 827);  // 210 mm at 100 dpi
  auto at = [&](double xMm, double yMm) {
    return page.pixelColor(static_cast<int>(xMm * 100 / 25.4), static_cast<int>(yMm * 100 / 25.4));
  };
  EXPECT_EQ(at(45, 115), QColor(0, 0, 255));
  EXPECT_EQ(at(10, 115), QColor(Qt::white));
  // Limits instead of an exact colour, since a thin line may be blended with the white around it.
  EXPECT_GT(at(140, 150).green(), 200);
  EXPECT_LT(at(140, 150).red(), 100);
  EXPECT_EQ(at(130, 45), QColor(255, 0, 0));  // inside the 20 x 10 mm logo
  // The logo covers 120 to 140 mm; had it been stretched or given a default width, red could reach
  // 145.
  EXPECT_EQ(at(145, 45), QColor(Qt::white));  // beyond its natural width
  EXPECT_EQ(at(125, 65), QColor(0, 255, 0));
  // Both samples lie inside the blue box, at the blank strings: the opaque one has painted white
  // over it, the transparent one has not.
  EXPECT_EQ(at(30, 107), QColor(Qt::white));
  EXPECT_EQ(at(45, 107), QColor(0, 0, 255));
  // The tick darkens the inside of the check box square (about 160.4 to
  // 163.3 mm across, 20.6 to 23.5 mm down).
  int darkest = 255;
  // The range stays inside the square, so its outline cannot pass for a tick. Steps of 0.1 mm are
  // finer than a pixel of 0.254 mm, so none is skipped.
  for (double x = 161.0; x < 162.8; x += 0.1) {
    for (double y = 21.2; y < 23.0; y += 0.1) darkest = std::min(darkest, at(x, y).lightness());
  }
  EXPECT_LT(darkest, 128);
}


// An image named by a FIFO once hung the printer for ever.
TEST_F(PdfTest, ImagesThatAreNotSafeToReadPrintNothingAndAreNamed) {
  QImage logo(20, 10, QImage::Format_RGB32);
  logo.fill(QColor(255, 0, 0));
  fs::create_directories(dir / "images");
  fs::create_directories(dir / "elsewhere");
  ASSERT_TRUE(logo.save(QString::fromStdString((dir / "images" / "logo.png").string())));
  ASSERT_TRUE(logo.save(QString::fromStdString((dir / "elsewhere" / "other.png").string())));
  // The link's own path lies within the allowed directory and only its target does not, so
  // comparing the paths as written would let it through.
  fs::create_symlink(dir / "elsewhere" / "other.png", dir / "images" / "link.png");
  ASSERT_EQ(::mkfifo((dir / "images" / "fifo.png").c_str(), 0600), 0);
  // Should the FIFO be opened for reading after all, a writer ends the wait
  // so that the test fails instead of hanging.
  std::atomic<bool> done{false};
  std::thread unblock([&] {
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Opening a FIFO for writing without blocking fails at once when nobody reads, so this thread
    // cannot hang itself. If a reader is waiting, the open releases it and the close gives it end
    // of file.
    int fd = ::open((dir / "images" / "fifo.png").c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });

  ReportFixture f;
  f.report.AddBand(BandKind::kPageForm, kForm);
  struct Case {
    std::string file;
    const char* warning;  // empty: prints
  };
  const Case cases[] = {
      {(dir / "images" / "logo.png").string(), ""},
      {(dir / "images" / "fifo.png").string(), "not a regular file"},
      {"/dev/zero", "not a regular file"},
      {(dir / "elsewhere" / "other.png").string(), "outside"},
      {(dir / "images" / "link.png").string(), "outside"},
  };
  std::vector<int32_t> numbers;
  for (const Case& c : cases) {
    Control* image = f.AddControl(ControlKind::kImage, kForm, 10, 10, 20, 10);
    image->SetText(c.file);
    numbers.push_back(image->number());
  }
  auto start = std::chrono::steady_clock::now();
  Printer printer(f.report);
  PrintOptions options;
  options.path = (dir / "out.pdf").string();
  options.imagesWithin = (dir / "images").string();
  // The images sit in the page form, so Begin and End alone are enough to have them handled; no
  // detail is needed.
  ASSERT_TRUE(printer.Begin(options).ok);
  ASSERT_TRUE(printer.End().ok);
  done = true;
  unblock.join();
  // The writer thread steps in only after about 30 seconds, so a print that waited for it fails
  // this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::string prefix = "control " + std::to_string(numbers[i]) + ": ";
    // Searching backwards from position 0 can match only at the start. The colon in the prefix
    // ends the number, so 10 would not match a warning about 103.
    auto warned = std::find_if(printer.warnings().begin(), printer.warnings().end(),
                               [&](const std::string& w) { return w.rfind(prefix, 0) == 0; });
    if (*cases[i].warning == 0) {
      EXPECT_EQ(warned, printer.warnings().end()) << *warned;
    } else {
      ASSERT_NE(warned, printer.warnings().end()) << cases[i].file;
      EXPECT_NE(warned->find(cases[i].warning), std::string::npos) << *warned;
    }
  }
}

// A killed run leaves "<target>.part-<pid>"; the next print of the same
// output removes it, and nothing of a run still going or of another output.
TEST_F(PdfTest, TemporaryOutputOfAKilledRunGoesWithTheNextPrint) {
  pid_t child = ::fork();
  // _exit leaves without running exit handlers or flushing output buffers copied from the parent.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  // Until it is waited for, an ended child still holds its process id; afterwards the number
  // stands for a process that is gone.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child);
  // The parent process is still running and is not this one, so it stands for another print in
  // progress.
  const std::string alive = std::to_string(::getppid());
  const std::vector<std::string> stale = {"out.pdf.part-" + dead, "page-3.png.part-" + dead,
                                          "page-12.png.part-" + dead};
  // One name for each reason to keep a file: a live process, another target, a page part that is
  // no number, and extra characters after the process id.
  const std::vector<std::string> kept = {"out.pdf.part-" + alive, "other.pdf.part-" + dead,
                                         "page-x.png.part-" + dead, "out.pdf.part-" + dead + "x"};
  for (const auto& name : stale) std::ofstream(dir / name) << "left";
  for (const auto& name : kept) std::ofstream(dir / name) << "left";
  // Each format clears only names of its own output, so both prints are needed before all the
  // stale files are gone.
  for (OutputFormat format : {OutputFormat::kPdf, OutputFormat::kPng}) {
    ReportFixture f;
    Printer printer(f.report);
    PrintOptions options;
    options.format = format;
    options.path = (dir / (format == OutputFormat::kPdf ? "out.pdf" : "page.png")).string();
    ASSERT_TRUE(printer.Begin(options).ok);
    ASSERT_TRUE(printer.End().ok);
  }
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
}

// What a program's signal handler calls: every temporary file of a print in
// progress goes, and the printer still ends cleanly.
TEST_F(PdfTest, RemoveTemporaryOutputsTakesAwayAPrintInProgress) {
  ReportFixture f;
  // Two details of 100 mm fit in 257, so the eight printed below spread over four pages and the
  // PNG print has several pages behind it when it is interrupted.
  f.AddDetail(10, 1, 100);
  Printer pdf(f.report);
  Printer png(f.report);
  PrintOptions options;
  options.path = (dir / "out.pdf").string();
  ASSERT_TRUE(pdf.Begin(options).ok);
  options.format = OutputFormat::kPng;
  options.pngDpi = 20;
  options.path = (dir / "page.png").string();
  ASSERT_TRUE(png.Begin(options).ok);
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(png.PrintDetail(10).ok);
  // Shows that there was something to remove; otherwise the last check would pass even if nothing
  // had been written.
  ASSERT_FALSE(fs::is_empty(dir));
  // One call, with no printer named, has to cover both prints that are open at this moment.
  RemoveTemporaryOutputs();
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace velmor::report::testing
