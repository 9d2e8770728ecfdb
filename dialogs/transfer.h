// SPDX-License-Identifier: Apache-2.0
// The values through which a caller and a modal procedure talk: the shared
// request and response codes and the report, band and control property
// records.
//
// A caller sets the request (or leaves it 0), fills the property record it
// hands over, calls the procedure and, when the response is
// kResponseCompleted, reads the record back. A procedure that ends in any way
// other than its OK path leaves kResponseCancelled. All of it lives in the
// library context (Context::Reset() gives zeroed codes and a default record).
// Thread safety: none; the host's user-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/contents.h"

namespace velmor::dialogs {

enum Request : int {
  kRequestNone = 0,
  kRequestInsert = 1,
  kRequestChange = 2,
  kRequestDelete = 3,
  kRequestSelect = 4,
};

enum Response : int {
  kResponseNone = 0,
  kResponseCompleted = 1,
  kResponseCancelled = 2,  // also when the window was closed any other way
};

// The report settings handed to ReportProporties() and taken back from it.
struct ReportPropertyRecord {
  char unit = '1';           // 'M' millimetres; anything else thousandths of an inch; returned '1' or 'M'
  char orientation = 'P';    // 'L' landscape; anything else portrait; returned 'P' or 'L'
  int32_t paperWidth = 8500;   // in the unit above
  int32_t paperHeight = 11700;
  std::string fontName;      // <= 64 bytes; blank = none chosen
  int16_t fontStyle = 0;     // weight and style bits of the font dialog; 0 = not set
  int16_t fontSize = 0;      // points; 0 = not set
  int32_t fontColor = 0;     // colour value
  int32_t detailLeft = 800;  // detail area, in the unit above
  int32_t detailTop = 1600;
  int32_t detailWidth = 6900;
  int32_t detailHeight = 8500;

  bool operator==(const ReportPropertyRecord&) const = default;
};

// The band settings handed to BandProporties() and taken back from it.
struct BandPropertyRecord {
  int32_t x = 0;        // left margin; above 0 fixed, 0 or less default
  int32_t y = 0;        // top margin; the same rule
  int32_t width = -1;   // 0 or more fixed; negative full width
  int32_t height = -1;  // 0 or more fixed; negative default height
  int16_t kind = 7;     // in only: 4 page form, 5 page header, 6 page footer, 7 detail
  std::string name;     // in only, <= 32 bytes: shown in the window title
  uint8_t fixedOnPage = 0;
  uint8_t pageBefore = 0;
  uint8_t pageAfter = 0;
  uint8_t withPrior = 0;  // 0..9 lines kept with the previous band
  uint8_t withNext = 0;   // 0..9 lines kept with the next band

  bool operator==(const BandPropertyRecord&) const = default;
};

// The control settings handed to ControlProporties() and taken back from it.
struct ControlPropertyRecord {
  int32_t x = 0;        // within the band, design units
  int32_t y = 0;
  int32_t width = -1;   // -1 (any negative) default width
  int32_t height = -1;  // -1 (any negative) default height
  uint8_t type = 5;     // 1 Image, 2 Box, 3 Line, 4 Group, 5 String, 6 Field, 7 Checkbox, 8 TextField
  uint8_t bandClass = 8;  // in only: 1 page form, 2 page header, 4 page footer, 8 detail
  std::string fieldDisplayName;  // <= 32 bytes: R_F:USERFIELDNAME of the chosen field
  std::string fieldName;         // out only, <= 32 bytes: R_F:FIELDNAME of the chosen field
  char justification = 'D';      // 'L', 'R', 'C' or 'D'
  uint8_t resizeToFit = 0;
  std::string text;              // <= 256 bytes: text, picture or image file name
  uint8_t transparent = 0;
  int32_t lineColor = 0;   // -1 transparent
  int32_t fillColor = 0;   // -1 transparent
  uint8_t roundCorners = 0;
  std::string fontName;    // <= 64 bytes; blank = default
  int16_t fontStyle = 0;
  int16_t fontSize = 0;    // points; 0 = default
  int32_t fontColor = 0;

  bool operator==(const ControlPropertyRecord&) const = default;
};

// Save as: the design to be saved, which the save-as dialog writes together
// with a design row it adds, in one transaction, so that no design is ever
// listed without its records.
struct SaveAsContents {
  std::vector<store::ContentRecord> records;  // in: what the store is to hold; empty = a report-settings record only
  bool added = false;                         // out: a row was added and the records written with it
};

struct Transfer {
  int request = kRequestNone;
  int response = kResponseNone;
  ReportPropertyRecord report;
  BandPropertyRecord band;
  ControlPropertyRecord control;
  SaveAsContents saveAs;
};

// The library's shared transfer values.
Transfer& Shared();

}  // namespace velmor::dialogs
