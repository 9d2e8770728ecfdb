// SPDX-License-Identifier: Apache-2.0
#include "velmor/tables.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/open.h"
#include "store/tables.h"
#include "tests/support/fixture.h"

namespace velmor {
namespace {

using ExportedTablesTest = testing::TempStoreTest;

TEST_F(ExportedTablesTest, HostAndLibraryShareBuffersAndCounters) {
  store::AcquireStoreTables();  // the designer made the store
  store::ReleaseStoreTables();
  ASSERT_EQ(R_Design().Acquire(), 0);
  EXPECT_EQ(store::R_Design().Used, 1);
  EXPECT_EQ(&R_Design().Used(), &store::R_Design().Used);
  for (int32_t number : {3, 9}) {
    R_Design().Clear();
    R_Design().RECORD().SetDESIGNNUMBER(number);
    R_Design().RECORD().SetTYPENUMBER(2);
    R_Design().RECORD().SetDESIGNNAME("Rechnung Nr. " + std::to_string(number));
    ASSERT_EQ(R_Design().Add(), 0) << R_Design().ErrorText();
  }
  // The host picks design 3; the library sees it in its own buffer.
  R_Design().Clear();
  R_Design().RECORD().SetDESIGNNUMBER(3);
  ASSERT_EQ(R_Design().Get(R_DesignTable::DesignNumberKey), 0);
  EXPECT_EQ(store::R_Design().RECORD().DESIGNNAME(), "Rechnung Nr. 3");
  // A library procedure moving through the table changes what the host sees.
  store::R_Design().SetKey(store::Layouts::DesignNumberKey);
  store::R_Design().Previous();
  EXPECT_EQ(R_Design().RECORD().DESIGNNUMBER(), 9);

  R_Design().RECORD().SetDESIGNNUMBER(3);
  EXPECT_EQ(R_Design().Add(), 40);  // duplicate key, as an error code
  R_Design().Release();
  EXPECT_EQ(store::R_Design().Used, 0);
  EXPECT_FALSE(store::R_Design().IsOpen());

  R_Types().Acquire();
  R_Types().RECORD().SetTYPENUMBER(1);
  R_Types().RECORD().SetTYPENAME(std::string(40, 'x'));  // cut to its 32 bytes
  EXPECT_EQ(R_Types().RECORD().TYPENAME(), std::string(32, 'x'));
  EXPECT_EQ(store::R_Types().RECORD().TYPENUMBER(), 1);
  R_Types().Release();
}

// A host's Acquire in the wrong directory once made an empty store there.
TEST_F(ExportedTablesTest, AHostsAcquireMakesNoStoreWhereThereIsNone) {
  EXPECT_EQ(R_Design().Acquire(), 2);
  EXPECT_EQ(R_Design().Used(), 0);
  EXPECT_FALSE(std::filesystem::exists("VELMOR1.TPS"));
  {
    TableGuard guard(R_Types());
    EXPECT_FALSE(guard);
    EXPECT_EQ(guard.Error(), 2);
  }
  EXPECT_EQ(R_Types().Used(), 0);
  R_Types().Release();  // at 0: left alone
  EXPECT_EQ(R_Types().Used(), 0);
}

TEST_F(ExportedTablesTest, StoreTablesAreAcquiredAndReleasedTogether) {
  store::AcquireStoreTables();
  // Acquired twice, so every table counts 2 and the first release must leave them open; only the
  // second closes them.
  store::AcquireStoreTables();
  EXPECT_TRUE(std::filesystem::exists("VELMOR1.TPS"));
  store::StoreTables& s = store::Store();
  for (table::Table* t : std::initializer_list<table::Table*>{&s.bonTypes, &s.contents, &s.layouts, &s.allFields,
                                                             &s.fonTypes, &s.paperFor, &s.lTypes}) {
    EXPECT_TRUE(t->IsOpen()) << t->Name();
  }
  EXPECT_EQ(s.paperFor.Used, 2);
  store::ReleaseStoreTables();
  EXPECT_TRUE(s.contents.IsOpen());
  store::ReleaseStoreTables();
  EXPECT_FALSE(s.contents.IsOpen());
  EXPECT_FALSE(s.lTypes.IsOpen());
  EXPECT_EQ(s.bonTypes.Used, 0);
  EXPECT_TRUE(shown_.empty());
}

// The host reads the field description instead of hard-coding the layout.
TEST(ExportedFieldDescription, DescribesEachSharedRecord) {
  using T = SharedField::Type;
  struct Want {
    const char* name;
    T type;
    uint32_t offset, size;
  };
  auto check = [](const std::vector<SharedField>& got, const std::vector<Want>& want) {
    // The sizes come first, as the loop indexes both lists.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].name, want[i].name);
      EXPECT_EQ(got[i].type, want[i].type) << want[i].name;
      EXPECT_EQ(got[i].offset, want[i].offset) << want[i].name;
      EXPECT_EQ(got[i].size, want[i].size) << want[i].name;
    }
  };
  // The fields lie without gaps: 4 bytes of number and 32 of name put the next field at 36, and
  // its 4 bytes put the last at 40.
  check(R_Types().Fields(), {{"R_T:TYPENUMBER", T::kLong, 0, 4},
                             {"R_T:TYPENAME", T::kString, 4, 32},
                             {"R_T:STANDARDDESIGN", T::kLong, 36, 4},
                             {"R_T:NUMBEROFDETAILS", T::kByte, 40, 1}});
  check(R_Design().Fields(), {{"R_D:DESIGNNUMBER", T::kLong, 0, 4},
                              {"R_D:TYPENUMBER", T::kLong, 4, 4},
                              {"R_D:DESIGNNAME", T::kString, 8, 32}});
}

}  // namespace
}  // namespace velmor
