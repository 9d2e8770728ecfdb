// The values through which a caller and a modal procedure talk: the shared
// request and response codes and the report property record.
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

struct Transfer {
  int request = kRequestNone;
  int response = kResponseNone;
  ReportPropertyRecord report;
};

// The library's shared transfer values.
Transfer& Shared();

}  // namespace velmor::dialogs
