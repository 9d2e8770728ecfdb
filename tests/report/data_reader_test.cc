// SPDX-License-Identifier: Apache-2.0
// velmor-print's data reader: records one at a time, nesting refused, short
// messages.
#ifdef VELMOR_HAVE_PRINT_TOOL

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/velmor-print/data.h"

namespace velmor::print {
namespace {

ReportType Invoice() {
  ReportType type;
  type.number = 1;
  type.name = "Invoice";
  type.details = {1, 2};
  type.detailNames = {{1, "Heading"}, {2, "Line"}};
  type.fields["AMOUNT"] = {"Amount", "Amount", "@n-12.2", 2};
  type.fields["NAME"] = {"Name", "Name", "@s20", 2};
  type.fields["PAID"] = {"Paid", "Paid", "", 4};  // a check box only
  return type;
}

// Nested(2, "1") gives [[1]]. The depth must not be negative: the cast to size_t would turn it
// into an enormous length.
std::string Nested(int depth, const std::string& inner) {
  return std::string(static_cast<size_t>(depth), '[') + inner + std::string(static_cast<size_t>(depth), ']');
}

class DataReaderTest : public ::testing::Test {
 protected:
  // Returns the reader's message, empty when all went well. seen_ is emptied first, so it holds
  // the details of the latest read only.
  std::string Read(const std::string& text) {
    std::istringstream in(text);
    seen_.clear();
    return reader_.Read(in, [this](const DataRecord& record) {
      seen_.push_back(record.detail);
      return true;
    });
  }
  // Must stay above reader_: members are initialised in the order they are declared, and reader_
  // is built from type_.
  ReportType type_ = Invoice();
  DataReader reader_{type_, "/"};
  std::vector<int> seen_;
};

// Records are handed on as they are read: those before a fault in the file
// have been printed by the time the fault is found.
TEST_F(DataReaderTest, HandsOnEachRecordBeforeReadingTheNext) {
  // The text breaks off inside the third record, after two complete ones.
  std::string problem = Read(R"({"report": {"Name": "A"}, "records": [{"detail": 1}, {"detail": 2}, {"detail": )");
  EXPECT_NE(problem.find("not valid JSON"), std::string::npos) << problem;
  EXPECT_EQ(seen_, (std::vector<int>{1, 2}));
  ASSERT_EQ(reader_.reportValues().size(), 1u);

  // The same reader starts afresh: the count below is 3, without the two records of the first
  // read. The detail may be given by name too, "line" standing for 2.
  problem = Read(R"({"records": [{"detail": "line", "values": {"amount": 5}}, {"detail": 1}, {"detail": 2}]})");
  EXPECT_EQ(problem, "");
  EXPECT_EQ(seen_, (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(reader_.recordCount(), 3u);
}

// A date, time or image given for a check-box-only field was taken as that
// field's value.
TEST_F(DataReaderTest, ACheckBoxFieldTakesOnlyTrueOrFalse) {
  for (const char* value : {R"({"date": "2026-12-18"})", R"({"time": "14:30"})", R"({"image": "a.png"})"}) {
    const std::string problem = Read(std::string(R"({"report": {"Paid": )") + value + R"(}, "records": []})");
    EXPECT_NE(problem.find("field Paid is a check box field; give true or false"), std::string::npos) << problem;
  }
  EXPECT_EQ(Read(R"({"report": {"Paid": true}, "records": [{"detail": 1, "values": {"Paid": 0}}]})"), "");
}

TEST_F(DataReaderTest, StopsWhenTheHandlerSaysSo) {
  std::istringstream in(R"({"records": [{"detail": 1}, {"detail": 2}, {"detail": 1}]})");
  // Indexes start at 1, so the handler accepts the first record and stops at the second. That one
  // still counts, the third is not reached, and stopping is not reported as a problem.
  std::string problem = reader_.Read(in, [](const DataRecord& record) { return record.index < 2; });
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(reader_.stopped());
  EXPECT_EQ(reader_.recordCount(), 2u);
}

// A file is checked whole before the first record is handed on, and its
// "report" may come after "records"; a stream read once needs it first.
TEST_F(DataReaderTest, ChecksAFileWholeAndTakesItsReportFromAnywhere) {
  // The process number keeps test runs going on at the same time from writing to one another's
  // file.
  auto path = std::filesystem::temp_directory_path() / ("data-reader-" + std::to_string(::getpid()) + ".json");
  // The unnamed stream is destroyed at the end of the statement, which writes out and closes the
  // file before Open reads it.
  std::ofstream(path) << R"({"records": [{"detail": 1}, {"detail": 2, "values": {"Amount": "1.5"}}],
                             "report": {"Name": "late"}})";
  ASSERT_EQ(reader_.Open(path.string()), "");
  ASSERT_EQ(reader_.reportValues().size(), 1u);
  EXPECT_EQ(std::get<std::string>(reader_.reportValues()[0].second), "late");
  std::vector<size_t> indexes;
  EXPECT_EQ(reader_.ForEachRecord([&](const DataRecord& record) {
    indexes.push_back(record.index);
    return true;
  }),
            "");
  EXPECT_EQ(indexes, (std::vector<size_t>{1, 2}));
  // Going through the records after Open must not add the report values a second time.
  EXPECT_EQ(reader_.reportValues().size(), 1u);

  std::ofstream(path) << R"({"records": [{"detail": 1}], "report": {"Name": "late"}, "records": []})";
  EXPECT_NE(reader_.Open(path.string()).find("\"records\" twice"), std::string::npos);
  std::ofstream(path) << R"({"records": [{"detail": 1}, {"detail": 7}]})";
  EXPECT_NE(reader_.Open(path.string()).find("record 2: report type Invoice has no detail 7"), std::string::npos);
  std::filesystem::remove(path);

  EXPECT_NE(Read(R"({"records": [{"detail": 1}], "report": {"Name": "late"}})").find("must come before"),
            std::string::npos);
}

// A 100,000 deep list once overflowed the stack in the message quoting it.
TEST_F(DataReaderTest, RefusesDeepNestingWherePresent) {
  // Built from the constant, so the test follows a changed limit. With four levels around it, a
  // list kMaxDataDepth - 4 deep just fits and fails only for its type; one level more is refused
  // for its depth.
  const std::string deepest = "deeper than " + std::to_string(kMaxDataDepth);
  struct Case {
    std::string text;
    std::string problem;
  };
  // Root, records and record take three levels, the values object a fourth.
  const Case cases[] = {
      {R"({"records": [{"detail": )" + Nested(100000, "") + "}]}", deepest},
      {R"({"report": {"Name": )" + Nested(100000, "1") + "}}", deepest},
      {R"({"records": [{"detail": 1, "values": {"Name": )" + Nested(kMaxDataDepth - 4, "") + "}}]}",
       "field Name must be a text"},
      {R"({"records": [{"detail": 1, "values": {"Name": )" + Nested(kMaxDataDepth - 3, "") + "}}]}", deepest},
      {Nested(100000, ""), "must hold an object"},
  };
  for (const Case& c : cases) {
    std::string problem = Read(c.text);
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    EXPECT_LT(problem.size(), 200u) << problem;
  }
}

TEST_F(DataReaderTest, QuotesOnlyAShortPrefixOfWhatTheFileHolds) {
  // A little over a million characters, put in turn where a message might quote it: as a value, a
  // detail, a key or a date. The last text ends inside the open string.
  const std::string huge(1 << 20, 'x');
  const std::string cases[] = {
      R"({"records": [{"detail": 1, "values": {"Amount": ")" + huge + R"("}}]})",
      R"({"records": [{"detail": ")" + huge + R"("}]})",
      R"({"records": [{"detail": 1, "values": {")" + huge + R"(": 1}}]})",
      R"({"records": [{"detail": 1, ")" + huge + R"(": 1}]})",
      R"({")" + huge + R"(": 1})",
      R"({"report": {"Name": {"date": ")" + huge + R"("}}})",
      R"({"report": {"Name": {")" + huge + R"(": "1"}}})",
      R"({"report": {"Amount": ")" + huge + R"()",
  };
  for (const std::string& text : cases) {
    std::string problem = Read(text);
    EXPECT_FALSE(problem.empty());
    // The message is shortened here as well, so that a failure does not print a million
    // characters.
    EXPECT_LT(problem.size(), 200u) << problem.substr(0, 300);
  }
  EXPECT_EQ(Brief("Müller"), "Müller");
  // In UTF-8 the ü takes two bytes, which makes 41 in all. The cut drops the whole letter instead
  // of leaving half of it before the ellipsis.
  EXPECT_EQ(Brief(std::string(39, 'a') + "ü"), std::string(39, 'a') + "…");
}

}  // namespace
}  // namespace velmor::print

#endif  // VELMOR_HAVE_PRINT_TOOL
