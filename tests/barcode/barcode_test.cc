// SPDX-License-Identifier: Apache-2.0
// Codes are read back by real decoders (zbarimg, dmtxread), never by our own
// code: from PNG pages at 150 and 300 dpi and from a PDF rendered by pdftoppm.
#include "platform/barcode/barcode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/barcode/payment.h"
#include "tests/common/decoders.h"

namespace velmor::barcode {
namespace {

namespace fs = std::filesystem;

using test_support::DmtxRead;
using test_support::HaveProgram;
using test_support::ShellOutput;
using test_support::ZbarRead;

class BarcodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (QCoreApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "test_barcode";
      static char* argv[] = {name, nullptr};
      app_ = new QGuiApplication(argc, argv);
    }
  }
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmor-barcode-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (std::getenv("VELMOR_KEEP_CODES") == nullptr) fs::remove_all(dir_);
  }

  // Draws the code into a mm-sized rectangle of a white page at dpi and saves
  // it as PNG; returns the file.
  std::string Png(const Options& options, const std::string& value, double widthMm,
                  double heightMm, int dpi, std::string* error) {
    double px = dpi / 25.4;
    QImage image(static_cast<int>((widthMm + 20) * px), static_cast<int>((heightMm + 20) * px),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    *error = Draw(painter, QRectF(10 * px, 10 * px, widthMm * px, heightMm * px), options, value,
                  true);
    painter.end();
    std::string file = dir_ + "/code-" + std::to_string(++count_) + ".png";
    image.save(QString::fromStdString(file));
    return file;
  }

  std::string Pdf(const Options& options, const std::string& value, double widthMm,
                  double heightMm) {
    std::string file = dir_ + "/code-" + std::to_string(++count_) + ".pdf";
    {
      QPdfWriter writer(QString::fromStdString(file));
      writer.setResolution(1200);
      writer.setPageSize(QPageSize(QSizeF(widthMm + 20, heightMm + 20), QPageSize::Millimeter));
      writer.setPageMargins(QMarginsF(0, 0, 0, 0));
      QPainter painter(&writer);
      double px = 1200 / 25.4;
      Draw(painter, QRectF(10 * px, 10 * px, widthMm * px, heightMm * px), options, value, false);
    }
    std::string png = dir_ + "/page-" + std::to_string(count_);
    ShellOutput("pdftoppm -r 200 -png -singlefile " + file + " " + png);
    return png + ".png";
  }

  static std::string Decode(Symbology symbology, const std::string& png) {
    return symbology == Symbology::kDataMatrix ? DmtxRead(png) : ZbarRead(png);
  }

  static QGuiApplication* app_;
  std::string dir_;
  int count_ = 0;
};

QGuiApplication* BarcodeTest::app_ = nullptr;

struct Case {
  Symbology symbology;
  std::string value;
  std::string decoded;  // what a scanner reads
  double widthMm, heightMm;
};

const Case kCases[] = {
    {Symbology::kCode128, "DN-2024-0042", "DN-2024-0042", 60, 18},
    {Symbology::kEan13, "400638133393", "4006381333931", 40, 25},
    {Symbology::kEan13, "4006381333931", "4006381333931", 40, 25},
    {Symbology::kEan8, "9638507", "96385074", 30, 22},
    // Scanners report a UPC-A as the EAN-13 it is, with a leading zero.
    {Symbology::kUpcA, "03600029145", "0036000291452", 40, 25},
    {Symbology::kCode39, "VELMOR-39", "VELMOR-39", 80, 18},
    {Symbology::kItf14, "1540014128876", "15400141288763", 80, 25},
    {Symbology::kQrCode, "https://example.com/invoice/42", "https://example.com/invoice/42", 30, 30},
    {Symbology::kQrCode, "Grüße aus Zürich", "Grüße aus Zürich", 30, 30},
    {Symbology::kDataMatrix, "VELMOR-DM-0042", "VELMOR-DM-0042", 25, 25},
};

TEST_F(BarcodeTest, ScannersReadEveryCodeAtEveryRotationAndResolution) {
  ASSERT_TRUE(HaveProgram("zbarimg")) << "zbar-tools is not installed";
  ASSERT_TRUE(HaveProgram("dmtxread")) << "dmtx-utils is not installed";
  for (const Case& c : kCases) {
    for (int rotation : {0, 90, 180, 270}) {
      for (int dpi : {150, 300}) {
        Options options;
        options.symbology = c.symbology;
        options.rotation = rotation;
        options.checkDigit = false;
        bool turned = rotation % 180 != 0;
        std::string error;
        std::string png = Png(options, c.value, turned ? c.heightMm : c.widthMm,
                              turned ? c.widthMm : c.heightMm, dpi, &error);
        ASSERT_EQ(error, "") << SymbologyName(c.symbology);
        EXPECT_EQ(Decode(c.symbology, png), c.decoded)
            << SymbologyName(c.symbology) << " " << c.value << " rotated " << rotation << " at "
            << dpi << " dpi";
      }
    }
  }
}

TEST_F(BarcodeTest, ScannersReadTheCodesOfAPdf) {
  ASSERT_TRUE(HaveProgram("pdftoppm")) << "poppler-utils is not installed";
  for (const Case& c : kCases) {
    Options options;
    options.symbology = c.symbology;
    options.checkDigit = false;
    EXPECT_EQ(Decode(c.symbology, Pdf(options, c.value, c.widthMm, c.heightMm)), c.decoded)
        << SymbologyName(c.symbology) << " " << c.value;
  }
}

TEST_F(BarcodeTest, Code39AddsItsCheckCharacterOnlyWhenAsked) {
  Options options;
  options.symbology = Symbology::kCode39;
  std::string error;
  // The mod 43 check character of VELMOR-39 is F (187 = 4 x 43 + 15).
  options.checkDigit = true;
  EXPECT_EQ(Decode(options.symbology, Png(options, "VELMOR-39", 90, 18, 300, &error)),
            "VELMOR-39F");
  options.checkDigit = false;
  EXPECT_EQ(Decode(options.symbology, Png(options, "VELMOR-39", 90, 18, 300, &error)), "VELMOR-39");
}

TEST_F(BarcodeTest, Gs1_128CarriesItsApplicationIdentifiers) {
  Options options;
  options.symbology = Symbology::kGs1_128;
  std::string error;
  std::string read = Decode(options.symbology,
                            Png(options, "[01]09501101530003[10]AB12", 80, 25, 300, &error));
  ASSERT_EQ(error, "");
  EXPECT_NE(read.find("0109501101530003"), std::string::npos) << read;
  EXPECT_NE(read.find("10AB12"), std::string::npos) << read;
}

// Values a symbology cannot carry give the reason and a crossed empty frame:
// nothing a scanner would read.
TEST_F(BarcodeTest, BadValuesGiveAReasonAndNoCode) {
  struct Bad {
    Symbology symbology;
    std::string value;
    std::string reason;  // part of the reason
  };
  const Bad kBad[] = {
      {Symbology::kEan13, "40063813339A", "digits only"},
      {Symbology::kEan13, "4006381", "12 digits"},
      {Symbology::kEan13, "4006381333932", "check"},
      {Symbology::kEan8, "12345", "7 digits"},
      {Symbology::kUpcA, "0360002914", "11 digits"},
      {Symbology::kItf14, "154001412887X", "digits only"},
      {Symbology::kCode39, "lower case ok? é", ""},
      {Symbology::kGs1_128, "no identifiers", ""},
      {Symbology::kCode128, "", "empty"},
      {Symbology::kQrCode, std::string(10000, 'x'), "too long"},
      {Symbology::kQrCode, std::string("bad \xC3\x28 utf-8"), "UTF-8"},
      {Symbology::kDataMatrix, std::string(3900, '7') + "é", ""},
      {Symbology::kEpcQr, "Name=A\nIBAN=DE00370400440532013000", "IBAN"},
  };
  for (const Bad& bad : kBad) {
    Options options;
    options.symbology = bad.symbology;
    std::string error;
    std::string png = Png(options, bad.value, 40, 30, 300, &error);
    EXPECT_NE(error, "") << SymbologyName(bad.symbology) << " took " << bad.value.substr(0, 40);
    EXPECT_NE(error.find(bad.reason), std::string::npos) << error;
    if (bad.symbology == Symbology::kDataMatrix) continue;
    EXPECT_EQ(Decode(bad.symbology, png), "") << SymbologyName(bad.symbology);
  }
}

TEST_F(BarcodeTest, EpcPaymentCodeReadsBackFieldByField) {
  Options options;
  options.symbology = Symbology::kEpcQr;
  std::string error;
  std::string png = Png(options,
                        "Name=Velmor Sample GmbH\nIBAN=DE89 3704 0044 0532 0130 00\n"
                        "BIC=COBADEFFXXX\nAmount=1234.5\nText=Invoice INV-1042",
                        40, 40, 300, &error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(Decode(options.symbology, png),
            "BCD\n002\n1\nSCT\nCOBADEFFXXX\nVelmor Sample GmbH\nDE89370400440532013000\n"
            "EUR1234.50\n\n\nInvoice INV-1042");
}

TEST_F(BarcodeTest, SwissQrBillCodeReadsBackFieldByFieldUnderItsCross) {
  Options options;
  options.symbology = Symbology::kSwissQr;
  std::string error;
  std::string expected =
            "SPC\n0200\n1\nCH4431999123000889012\nS\nVelmor Sample AG\nMusterstrasse\n1\n8000\n"
            "Zürich\nCH\n\n\n\n\n\n\n\n12.50\nCHF\n\n\n\n\n\n\n\nQRR\n"
            "210000000003139471430009017\n\nEPD";
  for (int rotation : {0, 90, 180, 270}) {
    for (int dpi : {150, 300}) {
      options.rotation = rotation;
      std::string png = Png(options, SampleValue(Symbology::kSwissQr), 46, 46, dpi, &error);
      ASSERT_EQ(error, "");
      EXPECT_EQ(Decode(options.symbology, png), expected) << rotation << " at " << dpi << " dpi";
    }
  }
  EXPECT_EQ(Decode(options.symbology, Pdf(options, SampleValue(Symbology::kSwissQr), 46, 46)),
            expected);
}

TEST(PaymentTest, RulesOfThePaymentCodes) {
  struct Row {
    bool swiss;
    std::string elements;
    std::string reason;  // "" = built
  };
  const Row kRows[] = {
      {false, "Name=A\nIBAN=DE89370400440532013000", ""},
      {false, "IBAN=DE89370400440532013000", "name is missing"},
      {false, "Name=A", "IBAN is missing"},
      {false, "Name=A\nIBAN=DE89370400440532013000\nAmount=0", "amount"},
      {false, "Name=A\nIBAN=DE89370400440532013000\nAmount=1000000000", "amount"},
      {false, "Name=A\nIBAN=DE89370400440532013000\nAmount=1.234", "amount"},
      {false, "Name=A\nIBAN=DE89370400440532013000\nReference=RF18539007547034\nText=x", "both"},
      {false, "Name=" + std::string(71, 'a') + "\nIBAN=DE89370400440532013000", "70"},
      {false, "Name=A\nIBAN=DE89370400440532013000\nColour=red", "unknown element"},
      {false, "Name A", "Name=value"},
      {true, "IBAN=CH4431999123000889012\nName=A\nPostalCode=1\nTown=B\nCountry=CH\n"
             "Reference=210000000003139471430009017", ""},
      {true, "IBAN=CH4431999123000889012\nName=A\nPostalCode=1\nTown=B\nCountry=CH\n"
             "Reference=210000000003139471430009018", "QR reference"},
      {true, "IBAN=CH4431999123000889012\nName=A\nPostalCode=1\nTown=B\nCountry=CH\n"
             "ReferenceType=NON", "QR-IBAN needs"},
      {true, "IBAN=CH9300762011623852957\nName=A\nPostalCode=1\nTown=B\nCountry=CH\n"
             "Reference=RF18539007547034", ""},
      {true, "IBAN=CH9300762011623852957\nName=A\nPostalCode=1\nTown=B\nCountry=CH\n"
             "Reference=RF19539007547034", "creditor reference"},
      {true, "IBAN=DE89370400440532013000\nName=A\nPostalCode=1\nTown=B\nCountry=CH", "Swiss"},
      {true, "IBAN=CH9300762011623852957\nName=A\nPostalCode=1\nTown=B\nCountry=Schweiz",
       "two-letter"},
      {true, "IBAN=CH9300762011623852957\nName=A\nPostalCode=1\nTown=B\nCountry=CH\nCurrency=USD",
       "CHF or EUR"},
  };
  for (const Row& row : kRows) {
    PaymentResult result = row.swiss ? SwissQrPayload(row.elements) : EpcPayload(row.elements);
    if (row.reason.empty()) {
      EXPECT_EQ(result.error, "") << row.elements;
      EXPECT_FALSE(result.payload.empty());
    } else {
      EXPECT_NE(result.error.find(row.reason), std::string::npos)
          << row.elements << " gave \"" << result.error << "\"";
      EXPECT_EQ(result.payload, "");
    }
  }
}

TEST(PaymentTest, SampleValuesEncode) {
  for (int code = kFirstSymbology; code <= kLastSymbology; ++code) {
    Options options;
    options.symbology = static_cast<Symbology>(code);
    Encoded encoded = Encode(options, SampleValue(options.symbology));
    EXPECT_TRUE(encoded.symbol.has_value()) << SymbologyName(options.symbology) << ": "
                                            << encoded.error;
  }
}

}  // namespace
}  // namespace velmor::barcode
