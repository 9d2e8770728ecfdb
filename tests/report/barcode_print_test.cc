// SPDX-License-Identifier: Apache-2.0
// Barcode controls printed by the engine, read back by real scanners.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/common/decoders.h"
#include "tests/report/fixture.h"

namespace velmor::report {
namespace {

namespace fs = std::filesystem;
using test_support::ShellOutput;
using test_support::ZbarRead;
using test_support::ZbarReadAll;
using testing::ReportFixture;

class BarcodePrintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("velmor-barcode-print-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // One detail with a Code 128 of field CODE and a QR code whose text takes
  // [CODE] and [TOTAL] from the values; printed once per code.
  Status PrintLabels(const std::vector<std::string>& codes, const PrintOptions& options,
                     std::vector<std::string>* warnings) {
    ReportFixture f;
    f.AddDetail(11, 1, 60, "IGNORED");
    Control* linear = f.AddControl(ControlKind::kBarcode, 11, 0, 10, 70, 20);
    linear->Bind("code");
    Control* qr = f.AddControl(ControlKind::kBarcode, 11, 100, 5, 40, 40);
    BarcodeAttributes attributes;
    attributes.symbology = 8;
    attributes.errorCorrection = 'Q';
    attributes.rotation = 90;
    qr->SetBarcode(attributes);
    qr->SetText("[CODE] due [TOTAL]");
    Printer printer(f.report);
    if (Status status = printer.Begin(options); !status) return status;
    for (const std::string& code : codes) {
      f.report.SetValue("CODE", code);
      f.report.SetValue("TOTAL", 12.5);
      if (Status status = printer.PrintDetail(11); !status) return status;
    }
    Status status = printer.End();
    *warnings = printer.warnings();
    return status;
  }

  fs::path dir;
};

TEST_F(BarcodePrintTest, PngAndPdfPagesCarryCodesOfTheValuesPrinted) {
  PrintOptions png;
  png.format = OutputFormat::kPng;
  png.path = (dir / "label.png").string();
  png.pngDpi = 150;
  std::vector<std::string> warnings;
  ASSERT_TRUE(PrintLabels({"DN-1001", "DN-1002"}, png, &warnings));
  EXPECT_TRUE(warnings.empty());
  std::string read = ZbarReadAll((dir / "label-1.png").string());
  for (const char* expected : {"DN-1001", "DN-1002", "DN-1001 due 12.5", "DN-1002 due 12.5"}) {
    EXPECT_NE(read.find(std::string(expected) + "\n"), std::string::npos)
        << expected << " not in\n" << read;
  }

  PrintOptions pdf;
  pdf.path = (dir / "label.pdf").string();
  ASSERT_TRUE(PrintLabels({"DN-2001"}, pdf, &warnings));
  ShellOutput("pdftoppm -r 200 -png -singlefile '" + pdf.path + "' '" + (dir / "pdf").string() + "'");
  read = ZbarReadAll((dir / "pdf.png").string());
  EXPECT_NE(read.find("DN-2001\n"), std::string::npos) << read;
  EXPECT_NE(read.find("DN-2001 due 12.5\n"), std::string::npos) << read;
  // True vectors: the PDF holds no picture of the code.
  EXPECT_EQ(ShellOutput("pdfimages -list '" + pdf.path + "' | tail -n +3 | wc -l"), "0");
}

// SVG pages as a browser's SVG library draws them, an HTML report as
// Chromium shows it: the codes read back from both.
TEST_F(BarcodePrintTest, SvgAndHtmlPagesCarryTheCodes) {
  std::vector<std::string> warnings;
  PrintOptions svg;
  svg.format = OutputFormat::kSvg;
  svg.path = (dir / "label.svg").string();
  ASSERT_TRUE(PrintLabels({"DN-3001"}, svg, &warnings));
  ShellOutput("rsvg-convert -z 3 '" + (dir / "label-1.svg").string() + "' -o '" +
              (dir / "svg.png").string() + "'");
  std::string read = ZbarReadAll((dir / "svg.png").string());
  EXPECT_NE(read.find("DN-3001\n"), std::string::npos) << read;
  EXPECT_NE(read.find("DN-3001 due 12.5\n"), std::string::npos) << read;

  PrintOptions html;
  html.format = OutputFormat::kHtml;
  html.path = (dir / "label.html").string();
  ASSERT_TRUE(PrintLabels({"DN-4001"}, html, &warnings));
  ShellOutput("cd '" + dir.string() + "' && timeout 120 chromium --headless --no-sandbox --disable-gpu "
              "--hide-scrollbars --window-size=900,1300 --force-device-scale-factor=2 "
              "--screenshot=html.png file://" + html.path + " >/dev/null 2>&1");
  read = ZbarReadAll((dir / "html.png").string());
  EXPECT_NE(read.find("DN-4001\n"), std::string::npos) << read;
  EXPECT_NE(read.find("DN-4001 due 12.5\n"), std::string::npos) << read;
}

TEST_F(BarcodePrintTest, AValueTheCodeCannotCarryPrintsAFrameAndIsNamed) {
  ReportFixture f;
  f.AddDetail(11, 1, 40);
  Control* ean = f.AddControl(ControlKind::kBarcode, 11, 0, 0, 60, 30);
  BarcodeAttributes attributes;
  attributes.symbology = 2;  // EAN-13
  ean->SetBarcode(attributes);
  ean->Bind("EAN");
  PrintOptions png;
  png.format = OutputFormat::kPng;
  png.path = (dir / "bad.png").string();
  Printer printer(f.report);
  ASSERT_TRUE(printer.Begin(png));
  f.report.SetValue("EAN", std::string("40063813339A"));
  ASSERT_TRUE(printer.PrintDetail(11));
  ASSERT_TRUE(printer.End());
  ASSERT_EQ(printer.warnings().size(), 1u);
  EXPECT_NE(printer.warnings()[0].find("control " + std::to_string(ean->number())),
            std::string::npos);
  EXPECT_NE(printer.warnings()[0].find("EAN-13 takes digits only"), std::string::npos)
      << printer.warnings()[0];
  EXPECT_EQ(ZbarRead((dir / "bad-1.png").string()), "");
}

}  // namespace
}  // namespace velmor::report
