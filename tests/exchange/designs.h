// SPDX-License-Identifier: Apache-2.0
// A small store for the export and import tests: two report types, three
// designs with contents records added out of sequence order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "store/tables.h"
#include "tests/exchange/fixture.h"

namespace velmor::exchange {

// Its equality and printing are the free functions below the class; gtest needs both to compare
// vectors of rows and to show them when they differ.
struct DesignRow {
  int32_t number;
  int32_t type;
  std::string name;
};

// The fields of a contents record that matter here, and its data bytes.
struct ContentRow {
  int32_t design;
  int32_t sequence;
  std::string recordType;
  int kind;
  std::string data;  // the 500 bytes
  bool operator==(const ContentRow&) const = default;
};

class DesignsTest : public ExchangeTest {
 protected:
  static constexpr int32_t kInvoices = 1;
  static constexpr int32_t kOrders = 2;

  // Designs go in as 3, 5, 4 and the contents of each as 2, 1, 3, so reading in file order gives
  // neither number nor sequence order. A test that expects sorted output would fail if the code
  // under test just copied rows as they lie.
  void MakeStore() {
    AddType(kInvoices, "Invoices");
    AddType(kOrders, "Orders");
    AddDesign(store::Layouts::kName, "R_D", {3, kInvoices, "Alpha"});
    AddDesign(store::Layouts::kName, "R_D", {5, kInvoices, "Beta"});
    AddDesign(store::Layouts::kName, "R_D", {4, kOrders, "Gamma"});
    for (int32_t design : {3, 5, 4}) {
      for (int32_t sequence : {2, 1, 3}) AddContent(store::Contents::kName, "R_C", design, sequence);
    }
  }

  static void AddType(int32_t number, const std::string& name) {
    AddRow<store::LTypes>(store::LTypes::kName, "R_T", [&](store::LTypes::Record r) {
      r.SetTYPENUMBER(number);
      r.SetTYPENAME(name);
    });
  }
  // Table name and prefix are parameters so that the same code fills the store's table or the one
  // in an export file; AddRow creates the table when it is missing.
  static void AddDesign(const std::string& table, const std::string& prefix, const DesignRow& d) {
    AddRow<store::Layouts>(table, prefix, [&](store::Layouts::Record r) {
      r.SetDESIGNNUMBER(d.number);
      r.SetTYPENUMBER(d.type);
      r.SetDESIGNNAME(d.name);
    });
  }
  // Data bytes that tell records apart: design, sequence, and a run of bytes.
  static std::string DataOf(int32_t design, int32_t sequence) {
    std::string data(500, ' ');
    // Design 3, sequence 2 starts at 93 + 14 = 107 and wraps to 0 at index 144, so the data holds
    // zero bytes and must be handled by length, not as a C string. The nine records of MakeStore
    // start at nine different values.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((design * 31 + sequence * 7 + i) % 251);
    return data;
  }
  static void AddContent(const std::string& table, const std::string& prefix, int32_t design, int32_t sequence) {
    AddRow<store::Contents>(table, prefix, [&](store::Contents::Record r) {
      r.SetDESIGNNUMBER(design);
      r.SetSEQUENCENUMBER(sequence);
      r.SetRECORDTYPE(sequence == 1 ? "A" : sequence == 2 ? "B" : "C");
      r.SetBCTYPE(static_cast<uint8_t>(sequence == 1 ? 0 : 4 + sequence));
      const std::string data = DataOf(design, sequence);
      std::copy(data.begin(), data.end(), r.THEDATA());
    });
  }

  static std::vector<DesignRow> Designs(const std::string& table) {
    std::vector<DesignRow> rows;
    for (const std::string& raw : Rows<store::Layouts>(table)) {
      // Rows reports a table it cannot open as one string starting with "missing", which must not
      // be read as a record. The result is then empty, the same as for a table without records.
      if (raw.rfind("missing", 0) == 0) return {};
      store::Layouts::Record r(reinterpret_cast<uint8_t*>(const_cast<char*>(raw.data())));
      rows.push_back({r.DESIGNNUMBER(), r.TYPENUMBER(), r.DESIGNNAME()});
    }
    return rows;
  }
  // Keeps file order, so comparing with a sorted list also checks the order in which the records
  // were written.
  static std::vector<ContentRow> Contents(const std::string& table) {
    std::vector<ContentRow> rows;
    for (const std::string& raw : Rows<store::Contents>(table)) {
      if (raw.rfind("missing", 0) == 0) return {};
      store::Contents::Record r(reinterpret_cast<uint8_t*>(const_cast<char*>(raw.data())));
      rows.push_back({r.DESIGNNUMBER(), r.SEQUENCENUMBER(), r.RECORDTYPE(), r.BCTYPE(),
                      std::string(reinterpret_cast<const char*>(r.THEDATA()), 500)});
    }
    return rows;
  }
  // The store's contents records of one design, in sequence order.
  static std::vector<ContentRow> ContentsOf(int32_t design) {
    std::vector<ContentRow> rows;
    for (const ContentRow& row : Contents(store::Contents::kName)) {
      if (row.design == design) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(), [](const ContentRow& a, const ContentRow& b) { return a.sequence < b.sequence; });
    return rows;
  }

  std::string FilePath(const char* name = "out.tps") const { return (dir_ / name).string(); }
  std::string DesignTable(const std::string& file) const { return file + "\\!E_Design"; }
  std::string ContentTable(const std::string& file) const { return file + "\\!E_Content"; }

  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& m : toolkit_->Messages()) texts.push_back(m.request.text);
    return texts;
  }
};

inline bool operator==(const DesignRow& a, const DesignRow& b) {
  return a.number == b.number && a.type == b.type && a.name == b.name;
}
inline std::ostream& operator<<(std::ostream& out, const DesignRow& d) {
  return out << d.number << "/" << d.type << "/" << d.name;
}
// Leaves the data out: design 3, sequence 2 prints as 3:2B6, so two rows that differ only in their
// bytes look alike in a failure message.
inline std::ostream& operator<<(std::ostream& out, const ContentRow& c) {
  return out << c.design << ":" << c.sequence << c.recordType << c.kind;
}

}  // namespace velmor::exchange
