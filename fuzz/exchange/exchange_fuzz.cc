// SPDX-License-Identifier: Apache-2.0
// Any bytes as an export file chosen for import: the file goes through the
// import's check (exact schema, value types, read only) and, when it passes,
// every design and its contents are read as the import reads them. Checks
// that nothing crashes, hangs or runs out of bounds, that a file the check
// is never written, and that a write to it is refused. Seeds: fuzz/exchange/seeds.sh.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/table/table.h"
#include "store/tables.h"

using namespace velmor;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

std::string Path() {
  static const std::string path = "/tmp/velmor-fuzz-exchange-" + std::to_string(getpid()) + ".tps";
  return path;
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The designs by type and name, and each design's contents in sequence
// order, as the import lists and copies them.
void ReadAsImport(const std::string& path) {
  store::StoreTable<store::Layouts> design(path + "\\!E_Design", "E_D");
  store::StoreTable<store::Contents> content(path + "\\!E_Content", "E_C");
  if (design.Open(table::OpenMode::kReadOnly) != 0 || content.Open(table::OpenMode::kReadOnly) != 0)
    return;
  design.SetKey(store::Layouts::TypeKey);
  for (int designs = 0; designs < 10000 && design.Next() == 0; ++designs) {
    const int32_t number = design.RECORD().DESIGNNUMBER();
    content.Clear();
    content.RECORD().SetDESIGNNUMBER(number);
    content.RECORD().SetSEQUENCENUMBER(INT32_MIN);
    int read = content.SetKeyAt(store::Contents::DESIGNNUMBERSEQ);
    for (int records = 0; read == 0 && records < 100000 && (read = content.Next()) == 0 &&
                          content.RECORD().DESIGNNUMBER() == number;
         ++records) {
    }
  }
  // A write to a file opened read only is refused.
  design.Clear();
  Require(design.Add() != 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Path();
  const std::string input(reinterpret_cast<const char*>(data), size);
  unlink((path + "-journal").c_str());
  { std::ofstream(path, std::ios::binary | std::ios::trunc) << input; }
  table::ExchangeFileCheck check;  // as the import asks
  const std::vector<table::TableDef> defs{store::Layouts::Def("E_Design", "E_D"),
                                          store::Contents::Def("E_Content", "E_C")};
  if (table::CheckExchangeFile(path, defs, check).code == 0) ReadAsImport(path);
  Require(Bytes(path) == input);
  return 0;
}
