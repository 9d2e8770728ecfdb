// SPDX-License-Identifier: Apache-2.0
// Where the store lives: the host's choice, VELMOR_STORE (a directory or a
// connection string), velmors.ini, the working directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fixture.h"

namespace velmor::table::testing {
namespace {

class StorePlaceTest : public TableTest {
 protected:
  void TearDown() override {
    ChooseStore(std::nullopt);
    unsetenv("VELMOR_STORE");
    TableTest::TearDown();
  }
};

TEST_F(StorePlaceTest, ConnectionStringsAreToldFromDirectories) {
  std::filesystem::create_directory("with=sign");
  struct Case {
    const char* text;
    bool connection;
  };
  for (const Case& c : {Case{"postgresql://designer@db/velmor", true}, Case{"postgres://db/velmor", true},
                        Case{"host=db dbname=velmor", true}, Case{"/srv/reports", false},
                        Case{"reports", false}, Case{"with=sign", false}}) {
    EXPECT_EQ(IsConnectionString(c.text), c.connection) << c.text;
  }
}

TEST_F(StorePlaceTest, TheHostsChoiceWinsOverTheVariableWhichWinsOverTheIni) {
  std::ofstream("velmors.ini") << "[Store]\nConnection=host=ini-server\n";
  EXPECT_EQ(CurrentStorePlace().connection, "host=ini-server");
  EXPECT_EQ(StoreFilePath(), "VELMOR1.TPS");

  setenv("VELMOR_STORE", "/srv/reports", 1);
  EXPECT_EQ(CurrentStorePlace().directory, "/srv/reports");
  EXPECT_EQ(StoreConnection(), "");
  EXPECT_EQ(StoreFilePath(), "/srv/reports/VELMOR1.TPS");
  EXPECT_EQ(ResolveName("Velmor1\\!Layouts", "").filePath, "/srv/reports/VELMOR1.TPS");
  EXPECT_EQ(ResolveName("other\\!Layouts", "").filePath, "OTHER.TPS") << "only the store moves";

  ChooseStore(StorePlace{"", "host=chosen"});
  EXPECT_EQ(ResolveName("Velmor1\\!Layouts", "").server, "host=chosen");
  ChooseStore(StorePlace{"/opt/store", ""});
  EXPECT_EQ(StoreFilePath("VELMOR1.TPB"), "/opt/store/VELMOR1.TPB");
  EXPECT_EQ(ResolveName("Velmor1\\!Layouts", "").server, "");

  ChooseStore(std::nullopt);
  EXPECT_EQ(StoreFilePath(), "/srv/reports/VELMOR1.TPS");
}

// A table opened in a store directory the host named lives there; nothing
// appears in the working directory.
TEST_F(StorePlaceTest, TablesOpenInTheChosenDirectory) {
  std::filesystem::create_directory("elsewhere");
  ChooseStore(StorePlace{(std::filesystem::current_path() / "elsewhere").string(), ""});
  Table table(DesignDef());
  EXPECT_EQ(table.Open(), kFileNotFound);
  ASSERT_EQ(table.Create(), kNoError) << table.ErrorText();
  EXPECT_TRUE(std::filesystem::exists("elsewhere/VELMOR1.TPS"));
  EXPECT_FALSE(std::filesystem::exists("VELMOR1.TPS"));
}

}  // namespace
}  // namespace velmor::table::testing
