// SPDX-License-Identifier: Apache-2.0
#include "tests/runtime/runtime_fixture.h"

#include <stdlib.h>

#include "platform/context.h"
#include "platform/halt.h"
#include "platform/ui/message.h"
#include "store/design.h"
#include "store/tables.h"
#include "support/checked_open.h"

namespace velmor::runtime::testing_support {

namespace fs = std::filesystem;

void RuntimeTest::SetUp() {
  Context::Reset();
  previous_ = fs::current_path();
  // mkdtemp writes the final name into this string, so it cannot be const.
  std::string pattern = (fs::temp_directory_path() / "velmor-runtime-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  directory_ = pattern;
  fs::current_path(directory_);
  // Throwing unwinds to the test instead of ending the process.
  platform::SetHaltHandler([](int code, const std::string& text) {
    throw platform::HaltRequested{code, text};
  });
  ui::SetMessageHandler([this](const ui::MessageRequest& request) {
    messages_.push_back(request.text);
    return ui::kButtonOk;
  });
  ASSERT_NE(report_.AddBand(report::BandKind::kPageForm, kFormBand), nullptr);
  ASSERT_NE(report_.AddBand(report::BandKind::kPageHeader, kHeaderBand), nullptr);
  ASSERT_NE(report_.AddBand(report::BandKind::kPageFooter, kFooterBand), nullptr);
  ASSERT_NE(report_.AddBand(report::BandKind::kDetail, kDetail1Band, 1), nullptr);
  ASSERT_NE(report_.AddBand(report::BandKind::kDetail, kDetail2Band, 2), nullptr);
}

// The working directory is restored before the temporary one is removed, and the message handler,
// which holds this, is taken out before the fixture goes.
void RuntimeTest::TearDown() {
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  Context::Reset();
  ui::SetMessageHandler({});
  platform::SetHaltHandler({});
  fs::current_path(previous_);
  fs::remove_all(directory_);
}

void RuntimeTest::WriteDesign(int32_t design, const std::vector<store::ContentRecord>& records) {
  auto& contents = store::Store().contents;
  support::Acquire(contents);
  table::Error error = store::WriteDesign(contents, design, records);
  ASSERT_EQ(error.code, 0) << error.text;
  support::Release(contents);
}

// ReadToReport takes no design number; it applies the design named in this shared row.
void RuntimeTest::SelectDesign(int32_t design) {
  store::R_Design().RECORD().SetDESIGNNUMBER(design);
}

int RuntimeTest::ContentsOpenCounter() const { return store::Store().contents.Used; }

bool RuntimeTest::ContentsOpen() const { return store::Store().contents.IsOpen(); }

int16_t RuntimeTest::Call(int16_t action, int16_t detail, int32_t band) {
  return ReadToReport(report_, action, detail, band, counter_, request_);
}

void RuntimeTest::Prepare() {
  counter_ = -7;  // overwritten by action 1
  ASSERT_EQ(Call(kActionPrepare), kResultDone);
  EXPECT_EQ(counter_, kFirstControlCounter);
  EXPECT_EQ(RequestText(request_), "");
}

// Repeats the same call while data is needed, noting counter_ as the control's number at each
// stop. The request must be blank on entry. After 1000 calls, or on an unknown result, the test
// fails instead of hanging.
std::vector<Handed> RuntimeTest::RunBand(int16_t action, int16_t detail, int32_t band) {
  std::vector<Handed> handed;
  EXPECT_EQ(RequestText(request_), "");
  for (int calls = 0; calls < 1000; ++calls) {
    int16_t result = Call(action, detail, band);
    if (result == kResultDone) {
      EXPECT_EQ(request_, std::string(request_.size(), ' '));
      return handed;
    }
    EXPECT_EQ(result, kResultNeedsData);
    handed.push_back({counter_, RequestText(request_)});
    if (result != kResultNeedsData) break;
  }
  ADD_FAILURE() << "band call never finished";
  return handed;
}

void RuntimeTest::Close() {
  // With any other counter, action 0 does not count as a closing call.
  counter_ = 0;
  EXPECT_EQ(Call(kActionClose), kResultDone);
}

const report::ControlAttributes& RuntimeTest::ControlAt(int32_t number) {
  const report::Control* control = report_.FindControl(number);
  if (!control) {
    ADD_FAILURE() << "no control " << number;
    // Static, so that the returned reference outlives the call and the test can go on after the
    // failure.
    static const report::ControlAttributes none;
    return none;
  }
  return control->attributes();
}

// The number must be one of the five bands added in SetUp.
const report::BandAttributes& RuntimeTest::BandAt(int32_t number) {
  return report_.FindBand(number)->attributes();
}

store::ContentRecord Settings(const store::ReportSettings& settings) {
  return store::ContentRecord::Of(settings);
}

store::ContentRecord BandRec(uint8_t kind, const store::BandRecord& band) {
  return store::ContentRecord::Of(kind, band);
}

store::ContentRecord ControlRec(uint8_t kind, const store::ControlRecord& control) {
  return store::ContentRecord::Of(kind, control);
}

store::ContentRecord Simple(uint8_t kind, uint8_t bandIndex, const std::string& fieldName,
                            int32_t left) {
  store::ControlRecord control;
  control.bandIndex = bandIndex;
  control.left = left;
  control.fieldName = fieldName;
  control.userFieldName = fieldName;
  return ControlRec(kind, control);
}

}  // namespace velmor::runtime::testing_support
