// SPDX-License-Identifier: Apache-2.0
// Controls whose properties must come back from the control dialog exactly
// as they went in when OK is pressed without an edit: values a spin's range
// or an entry's picture would cut, on whichever toolkit runs the dialog.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/transfer.h"

namespace velmor::dialogs::testing {

struct OkRoundTrip {
  const char* what;
  ControlPropertyRecord control;
};

inline std::vector<OkRoundTrip> OkRoundTrips() {
  auto control = [](uint8_t type, std::string text) {
    ControlPropertyRecord record;
    record.x = 100;
    record.y = 20;
    record.width = 1500;
    record.height = 300;
    record.type = type;
    record.bandClass = 8;
    record.justification = 'L';
    record.text = std::move(text);
    record.lineColor = 0;
    record.fillColor = 16777215;
    record.fontName = "Arial";
    record.fontStyle = 700;
    record.fontSize = 9;
    return record;
  };
  std::vector<OkRoundTrip> cases;
  ControlPropertyRecord frame = control(2, "");
  frame.lineColor = -1;  // no border
  frame.fillColor = -1;  // no fill
  cases.push_back({"a box without border or fill", frame});
  ControlPropertyRecord rule = control(3, "");
  rule.lineColor = -1;
  rule.height = 0;
  cases.push_back({"a line without colour", rule});
  ControlPropertyRecord dark = control(2, "");
  dark.lineColor = 0x7fffffff;
  dark.fillColor = 0;
  cases.push_back({"colours at both ends", dark});
  cases.push_back({"a text of 100 characters",
                   control(5, "Bank: Avon Commercial Bank, IBAN GB29 NWBK 6016 1331 9268 19, "
                              "VAT reg. GB 123 4567 89, thank you")});
  cases.push_back({"a group text of 256 characters", control(4, std::string(256, 'g'))});
  cases.push_back({"a field picture of 71 characters",
                   control(6, "@n-14.2~ EUR per unit, VAT included, rounded to the cent as printed~")});
  cases.push_back({"an image path of 200 characters",
                   control(1, "/home/user/" + std::string(180, 'p') + "/logo.bmp")});
  ControlPropertyRecord far = control(5, "Far");
  far.x = 1500000;  // beyond the position spins' range
  far.y = 0;
  far.width = 0;  // fixed at 0
  cases.push_back({"a position beyond the spins' range", far});
  return cases;
}

// What OK hands back of the values these cases put at risk. Field names and
// justification follow the dialog's field list, so they are left out.
inline void ExpectHandedBack(const ControlPropertyRecord& back, const ControlPropertyRecord& given) {
  EXPECT_EQ(back.text, given.text);
  EXPECT_EQ(back.lineColor, given.lineColor);
  EXPECT_EQ(back.fillColor, given.fillColor);
  EXPECT_EQ(back.x, given.x);
  EXPECT_EQ(back.y, given.y);
  EXPECT_EQ(back.width, given.width);
  EXPECT_EQ(back.height, given.height);
  EXPECT_EQ(back.type, given.type);
}

}  // namespace velmor::dialogs::testing
