// SPDX-License-Identifier: Apache-2.0
// A host outside the tree: prints one invoice with the standard design of
// the store's "Invoice" report type through the installed libvelmor.so.
//
//   package-host STORE_DIR OUTPUT.pdf
//   package-host STORE_DIR --designer   (the designer, under a QGuiApplication)
#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <string>

#include <velmor/report.h>
#include <velmor/tables.h>
#include <velmor/velmor.h>

namespace report = velmor::report;

int main(int argc, char** argv) {
  if (argc != 3 || ::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: package-host STORE_DIR OUTPUT.pdf\n");
    return 1;
  }
  QGuiApplication application(argc, argv);
  if (std::string(argv[2]) == "--designer") {
    THEREPORTDESIGNER();
    return 0;
  }

  // Make the type's standard design current in R_Design.
  auto& types = velmor::R_Types();
  auto& designs = velmor::R_Design();
  types.Acquire();
  designs.Acquire();
  types.Clear();
  types.RECORD().SetTYPENAME("Invoice");
  if (types.Get(velmor::R_TypesTable::TypeNameKey) != 0) return 2;
  designs.Clear();
  designs.RECORD().SetDESIGNNUMBER(types.RECORD().STANDARDDESIGN());
  if (designs.Get(velmor::R_DesignTable::DesignNumberKey) != 0) return 2;
  const int details = types.RECORD().NUMBEROFDETAILS();

  // The host's bands: 1 page form, 2 header, 3 footer, 10 + n detail n.
  report::Report invoice;
  invoice.AddBand(report::BandKind::kPageForm, 1);
  invoice.AddBand(report::BandKind::kPageHeader, 2);
  invoice.AddBand(report::BandKind::kPageFooter, 3);
  for (int n = 1; n <= details; ++n) invoice.AddBand(report::BandKind::kDetail, 10 + n, n);

  int32_t counter = 0;
  char field[32];
  RDREADTOREPORT(&invoice, 1, 0, 0, &counter, field, sizeof field);
  auto apply = [&](int16_t action, int16_t detail, int32_t band) {
    std::fill(std::begin(field), std::end(field), ' ');
    while (RDREADTOREPORT(&invoice, action, detail, band, &counter, field, sizeof field) == 1) {
      std::string name(field, sizeof field);
      invoice.BindControl(counter, name.substr(0, name.find_last_not_of(' ') + 1));
    }
  };
  apply(4, 0, 1);
  apply(5, 0, 2);
  apply(6, 0, 3);
  for (int n = 1; n <= details; ++n) apply(7, static_cast<int16_t>(n), 10 + n);
  counter = 0;
  RDREADTOREPORT(&invoice, 0, 0, 0, &counter, field, sizeof field);

  report::Printer printer(invoice);
  report::PrintOptions options;
  options.path = argv[2];
  if (report::Status status = printer.Begin(options); !status) {
    std::fprintf(stderr, "%s\n", status.message.c_str());
    return 4;
  }
  invoice.SetValue("InvoiceNo", std::string("HOST-0042"));
  printer.PrintDetail(11);
  for (int line = 1; line <= 3; ++line) {
    invoice.SetValue("LinePos", double(line));
    invoice.SetValue("Description", "Package test line " + std::to_string(line));
    printer.PrintDetail(12);
  }
  printer.PrintDetail(13);
  if (report::Status status = printer.End(); !status) {
    std::fprintf(stderr, "%s\n", status.message.c_str());
    return 4;
  }
  designs.Release();
  types.Release();
  std::printf("%d page(s)\n", printer.pageCount());
  return 0;
}
