// SPDX-License-Identifier: Apache-2.0
#include <string>

#include "dialogs/transfer.h"
#include "platform/ui/procedures.h"
#include "tests/exchange/fixture.h"

namespace velmor::exchange {
namespace {

using ProceduresTest = ExchangeTest;

TEST_F(ProceduresTest, TheThreeProceduresRunFromAScript) {
  for (const char* name : {"UPDATEDATABASE", "EXPORTDESIGNS", "IMPORTDESIGNS"}) {
    EXPECT_NE(ui::FindProcedure(name), nullptr) << name;
  }
  // The update with nothing to do, then an import whose file choice is cancelled.
  Script("run UPDATEDATABASE\nrun IMPORTDESIGNS\nfile cancel\nrun EXPORTDESIGNS\nwindow EXPORTDESIGNS\npress ?Close");
  EXPECT_TRUE(toolkit_->RunQueued()) << toolkit_->TraceText();
  // The export runs last, so its response replaces the cancelled one from the import; the update
  // and the import open no window.
  EXPECT_EQ(dialogs::Shared().response, dialogs::kResponseCompleted);
  ASSERT_EQ(toolkit_->WindowsOpened().size(), 1u);
  EXPECT_EQ(toolkit_->WindowsOpened()[0].title, "Export Layouts");
  ASSERT_EQ(toolkit_->Dialogs().size(), 1u);
  EXPECT_FALSE(toolkit_->Dialogs()[0].accepted);
}

}  // namespace
}  // namespace velmor::exchange
