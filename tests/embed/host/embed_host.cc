// SPDX-License-Identifier: Apache-2.0
// A host outside the tree that uses the checked interface of the installed
// libvelmor.so. Each command prints what it saw, one fact a line, for
// run.sh to compare:
//
//   embed-host halt-throw DAMAGED_DIR GOOD_DIR  a halt unwinds into the host, which goes on
//   embed-host halt-default DAMAGED_DIR         no handler: the library ends the process
//   embed-host apply STORE_DIR|- OUTPUT.pdf     ApplyDesign on a named store, integer values
//   embed-host misuse STORE_DIR                 each misuse of RDREADTOREPORT warns
//   embed-host missing EMPTY_DIR                a missing store is an error
//   embed-host designer                         no application object, no display
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <velmor/apply.h>
#include <velmor/report.h>
#include <velmor/tables.h>
#include <velmor/velmor.h>

namespace report = velmor::report;

namespace {

// The invoice's bands: 1 page form, 2 header, 3 footer, 10 + n detail n.
void AddInvoiceBands(report::Report& invoice, int details) {
  invoice.AddBand(report::BandKind::kPageForm, 1);
  invoice.AddBand(report::BandKind::kPageHeader, 2);
  invoice.AddBand(report::BandKind::kPageFooter, 3);
  for (int n = 1; n <= details; ++n) invoice.AddBand(report::BandKind::kDetail, 10 + n, n);
}

int ControlCount(const report::Report& invoice) {
  int count = 0;
  for (const auto& band : invoice.bands()) count += static_cast<int>(band->controls().size());
  return count;
}

int PrintWarnings() {
  const int count = VelmorWarningCount();
  for (int i = 0; i < count; ++i) std::printf("warning: %s\n", VelmorWarningText(i));
  VelmorClearWarnings();
  return count;
}

struct Halted : std::runtime_error {
  int status;
  Halted(int s, const std::string& text) : std::runtime_error(text), status(s) {}
};

int HaltThrow(const char* damaged, const char* good) {
  velmor::SetHaltHandler([](int status, const std::string& text) { throw Halted(status, text); });
  VelmorSetStoreDirectory(damaged);
  try {
    velmor::R_Design().Acquire();
    std::printf("no halt\n");
  } catch (const Halted& halt) {
    std::printf("caught %d %s\n", halt.status, halt.what());
  }
  std::printf("used %d\n", velmor::R_Design().Used());
  // The host goes on with a store it can use.
  VelmorSetStoreDirectory(good);
  report::Report invoice;
  AddInvoiceBands(invoice, 3);
  velmor::Status status = velmor::ApplyDesign(invoice, 1);
  std::printf("after the halt: %s, %d controls\n", status ? "ok" : status.message.c_str(), ControlCount(invoice));
  return 0;
}

int HaltDefault(const char* damaged) {
  VelmorSetStoreDirectory(damaged);
  velmor::R_Design().Acquire();
  std::printf("no halt\n");
  return 0;
}

int Apply(const char* store, const char* output) {
  // "-": the store is where VELMOR_STORE says.
  if (std::strcmp(store, "-") != 0 && VelmorSetStoreDirectory(store) != 0) return 2;
  // A host may move on; a store named relative stays the one it named.
  if (::chdir("/") != 0) return 2;
  report::Report invoice;
  AddInvoiceBands(invoice, 3);
  std::vector<std::string> fields;
  velmor::Status status = velmor::ApplyDesign(invoice, 1, [&](int32_t control, std::string_view name) {
    fields.emplace_back(name);
    invoice.BindControl(control, name);
  });
  if (!status) {
    std::printf("status %d %s\n", static_cast<int>(status.code), status.message.c_str());
    return 3;
  }
  std::printf("controls %d, fields %zu, design %d current\n", ControlCount(invoice), fields.size(),
              velmor::R_Design().RECORD().DESIGNNUMBER());
  {
    velmor::TableGuard guard(velmor::R_Design());
    std::printf("guard %d used %d\n", guard.Error(), velmor::R_Design().Used());
  }
  std::printf("used %d\n", velmor::R_Design().Used());

  report::Printer printer(invoice);
  report::PrintOptions options;
  options.path = output;
  if (report::Status printed = printer.Begin(options); !printed) return 4;
  invoice.SetValue("InvoiceNo", std::string("EMBED-7"));
  printer.PrintDetail(11);
  for (int line = 1; line <= 2; ++line) {
    invoice.SetValue("LinePos", line);                       // an int
    invoice.SetValue("Quantity", static_cast<int64_t>(line) * 12);  // an int64_t
    invoice.SetValue("Description", "Embed line " + std::to_string(line));
    printer.PrintDetail(12);
  }
  printer.PrintDetail(13);
  if (report::Status printed = printer.End(); !printed) return 4;
  std::printf("warnings %d\n", PrintWarnings());
  return 0;
}

// One band of the raw protocol the way a careless host writes it.
void RawBand(report::Report& invoice, int16_t action, int16_t detail, int32_t band, int32_t& counter,
             char* field, int32_t length) {
  std::memset(field, ' ', static_cast<size_t>(length));
  while (RDREADTOREPORT(&invoice, action, detail, band, &counter, field, length) == VELMOR_RESULT_NEEDS_DATA) {
  }
}

// The whole raw protocol; `resetCounter` sets the counter back before each
// band, `bandOffset` shifts the band numbers, `length` is the request's.
int RawApply(bool prepare, bool resetCounter, int32_t bandOffset, int32_t length) {
  report::Report invoice;
  AddInvoiceBands(invoice, 3);
  int32_t counter = 0;
  char field[64];
  if (prepare) RDREADTOREPORT(&invoice, VELMOR_ACTION_PREPARE, 0, 0, &counter, field, length);
  const int32_t first = counter;
  auto band = [&](int16_t action, int16_t detail, int32_t number) {
    if (resetCounter) counter = first;
    RawBand(invoice, action, detail, number + bandOffset, counter, field, length);
  };
  band(VELMOR_ACTION_PAGE_FORM, 0, 1);
  band(VELMOR_ACTION_PAGE_HEADER, 0, 2);
  band(VELMOR_ACTION_PAGE_FOOTER, 0, 3);
  for (int16_t n = 1; n <= 3; ++n) band(VELMOR_ACTION_DETAIL, n, 10 + n);
  counter = 0;
  RDREADTOREPORT(&invoice, VELMOR_ACTION_CLOSE, 0, 0, &counter, field, length);
  return ControlCount(invoice);
}

int Misuse(const char* store) {
  VelmorSetStoreDirectory(store);
  velmor::TableGuard designs(velmor::R_Design());
  velmor::R_Design().Clear();
  velmor::R_Design().RECORD().SetDESIGNNUMBER(1);
  if (velmor::R_Design().Get(velmor::R_DesignTable::DesignNumberKey) != 0) return 2;

  struct Case {
    const char* name;
    bool prepare, resetCounter;
    int32_t bandOffset, length;
  };
  const Case cases[] = {
      {"sound", true, false, 0, 32},         {"counter reset", true, true, 0, 32},
      {"band lacking", true, false, 1000, 32}, {"short request", true, false, 0, 4},
      {"no first call", false, false, 0, 32},
  };
  for (const Case& c : cases) {
    const int controls = RawApply(c.prepare, c.resetCounter, c.bandOffset, c.length);
    std::printf("case %s: %d controls\n", c.name, controls);
    PrintWarnings();
  }
  velmor::R_Design().RECORD().SetDESIGNNUMBER(999);
  std::printf("case missing design: %d controls\n", RawApply(true, false, 0, 32));
  PrintWarnings();

  // The checked apply names the problems.
  report::Report headerOnly;
  headerOnly.AddBand(report::BandKind::kPageHeader, 2);
  velmor::Status lacking = velmor::ApplyDesign(headerOnly, 1);
  std::printf("apply header only: code %d: %s\n", static_cast<int>(lacking.code), lacking.message.c_str());
  report::Report invoice;
  AddInvoiceBands(invoice, 3);
  velmor::Status none = velmor::ApplyDesign(invoice, 999);
  std::printf("apply design 999: code %d: %s; %d controls\n", static_cast<int>(none.code), none.message.c_str(),
              ControlCount(invoice));
  report::Report taken;
  AddInvoiceBands(taken, 3);
  taken.CreateControl(report::ControlKind::kString, 101, 2);
  velmor::Status refused = velmor::ApplyDesign(taken, 1);
  std::printf("apply with control 101 taken: code %d: %s\n", static_cast<int>(refused.code), refused.message.c_str());
  PrintWarnings();
  return 0;
}

int Missing(const char* empty) {
  if (VelmorSetStoreDirectory(empty) != 0) return 2;
  std::printf("acquire %d used %d\n", velmor::R_Design().Acquire(), velmor::R_Design().Used());
  report::Report invoice;
  AddInvoiceBands(invoice, 3);
  velmor::Status status = velmor::ApplyDesign(invoice, 1);
  std::printf("apply: code %d: %s\n", static_cast<int>(status.code), status.message.c_str());
  int32_t counter = 0;
  char field[32];
  RDREADTOREPORT(&invoice, VELMOR_ACTION_PREPARE, 0, 0, &counter, field, 32);
  PrintWarnings();
  std::printf("not a directory: %d\n", VelmorSetStoreDirectory("/nonexistent/velmor-store"));
  return 0;
}

int Designer() {
  const int32_t result = VelmorRunDesigner(0);
  std::printf("designer %d\n", result);
  THEREPORTDESIGNER();
  std::printf("THEREPORTDESIGNER returned\n");
  PrintWarnings();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "halt-throw" && argc == 4) return HaltThrow(argv[2], argv[3]);
  if (command == "halt-default" && argc == 3) return HaltDefault(argv[2]);
  if (command == "apply" && argc == 4) return Apply(argv[2], argv[3]);
  if (command == "misuse" && argc == 3) return Misuse(argv[2]);
  if (command == "missing" && argc == 3) return Missing(argv[2]);
  if (command == "designer" && argc == 2) return Designer();
  std::fprintf(stderr, "usage: embed-host COMMAND ARGS (see embed_host.cc)\n");
  return 1;
}
