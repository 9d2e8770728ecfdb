// SPDX-License-Identifier: Apache-2.0
// A fresh library in an empty working directory on the headless toolkit,
// with halts turned into exceptions, and helpers that write rows into the
// store and other table files and read whole files back for comparison.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/context.h"
#include "platform/halt.h"
#include "platform/table/fault.h"
#include "platform/table/table.h"
#include "platform/ui/headless.h"
#include "tests/common/scratch_test.h"
#include "store/tables.h"

namespace velmor::exchange {

class ExchangeTest : public test_support::ScratchTest {
 protected:
  void TearDown() override {
    table::fault::Clear();
    ScratchTest::TearDown();
  }

  void Script(const std::string& text) { ASSERT_TRUE(toolkit_->Queue(text + "\n")) << text; }

  // Adds one record to table `name` of layout L (created when missing); fill
  // sets the fields on the typed record.
  template <class L, class Fill>
  static void AddRow(const std::string& name, const std::string& prefix, Fill fill) {
    table::Table t(L::Def(name, prefix));
    if (t.Open() == table::kFileNotFound) {
      ASSERT_EQ(t.Create(), 0) << t.ErrorText();
    }
    if (!t.IsOpen()) {
      ASSERT_EQ(t.Open(), 0) << t.ErrorText();
    }
    t.Clear();
    fill(typename L::Record(t.Buffer()));
    ASSERT_EQ(t.Add(), 0) << t.ErrorText();
  }

  // Creates table `name` of layout L empty.
  template <class L>
  static void CreateTable(const std::string& name, const std::string& prefix) {
    table::Table t(L::Def(name, prefix));
    ASSERT_EQ(t.Create(), 0) << t.ErrorText();
  }

  // Every record of the table in file order, as raw bytes; {"missing"} when
  // it cannot be opened.
  template <class L>
  static std::vector<std::string> Rows(const std::string& name, const std::string& prefix = "X") {
    table::Table t(L::Def(name, prefix));
    if (t.Open() != 0) return {"missing " + std::to_string(t.ErrorCode())};
    std::vector<std::string> rows;
    t.SetStart();
    while (t.Next() == 0) rows.emplace_back(reinterpret_cast<const char*>(t.Buffer()), t.RecordSize());
    return rows;
  }

  // All seven tables of the store, for before/after comparisons.
  static std::vector<std::vector<std::string>> StoreSnapshot() {
    return {Rows<store::LTypes>(store::LTypes::kName), Rows<store::FonTypes>(store::FonTypes::kName),
            Rows<store::BonTypes>(store::BonTypes::kName), Rows<store::AllFields>(store::AllFields::kName),
            Rows<store::Layouts>(store::Layouts::kName), Rows<store::Contents>(store::Contents::kName),
            Rows<store::PaperFor>(store::PaperFor::kName)};
  }

  static bool Exists(const char* file) { return std::filesystem::exists(file); }

  // A new file made with first, then the schema and the rows of the tables
  // of from, as another program would write them.
  static void CopyAs(const std::string& from, const std::string& to, const char* first,
                     const std::vector<std::string>& tables) {
    sqlite3* in = nullptr;
    sqlite3* out = nullptr;
    ASSERT_EQ(sqlite3_open(from.c_str(), &in), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(to.c_str(), &out), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(out, first, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* schema = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(in, "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL", -1,
                                 &schema, nullptr),
              SQLITE_OK);
    while (sqlite3_step(schema) == SQLITE_ROW) {
      EXPECT_EQ(sqlite3_exec(out, reinterpret_cast<const char*>(sqlite3_column_text(schema, 0)),
                             nullptr, nullptr, nullptr),
                SQLITE_OK);
    }
    sqlite3_finalize(schema);
    // Row by row: a database of another encoding cannot be attached.
    for (const std::string& name : tables) {
      const std::string table = "\"" + name + "\"";
      sqlite3_stmt* rows = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(in, ("SELECT * FROM " + table).c_str(), -1, &rows,
                                   nullptr),
                SQLITE_OK);
      const int columns = sqlite3_column_count(rows);
      std::string insert = "INSERT INTO " + table + " VALUES(?";
      for (int i = 1; i < columns; ++i) insert += ", ?";
      sqlite3_stmt* add = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(out, (insert + ")").c_str(), -1, &add, nullptr), SQLITE_OK);
      while (sqlite3_step(rows) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i)
          sqlite3_bind_value(add, i + 1, sqlite3_column_value(rows, i));
        EXPECT_EQ(sqlite3_step(add), SQLITE_DONE);
        sqlite3_reset(add);
      }
      sqlite3_finalize(add);
      sqlite3_finalize(rows);
    }
    sqlite3_close(in);
    sqlite3_close(out);
  }
};

}  // namespace velmor::exchange
