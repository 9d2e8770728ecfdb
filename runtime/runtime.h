// SPDX-License-Identifier: Apache-2.0
// Applying a stored design to a host's report: the C++ entry behind the
// exported RDREADTOREPORT, and a trace hook that sees every call.
//
// Call protocol for one report (see include/velmor/velmor.h):
//   1. make the design's row current in R_Design;
//   2. ReadToReport(action 1): opens the contents table if the library has it
//      closed (raising its open counter once), sets the control counter to
//      100 and gives the report its unit, orientation, print area and default
//      font; result 0;
//   3. per band, with a blank field request: action 4 page form, 5 page
//      header, 6 page footer, 7 detail `detailNumber`, `band` = the host's
//      band control number. While the result is 1 the control numbered by the
//      counter has just been created and the field request holds its
//      upper-cased field name; the host gives it data and calls again with
//      the same arguments and the request unchanged. Result 0 ends the band
//      and leaves the request blank;
//   4. counter set to 0, action 0, detail 0, band 0: the closing call lowers
//      the open counter and closes the table at 0.
//
// The field request is the host's fixed-length text; a byte counts as blank
// when it is ' ' or NUL, so a zero-filled buffer from a C host reads as blank.
// Names written into it are blank-padded, or cut at a whole UTF-8 character.
//
// Bad arguments never crash: a null report applies nothing (the open counter
// still moves, so the closing call stays balanced); a null counter makes the
// call do nothing; a null or empty request reads as blank and can hold no
// name, so such a band runs to its end without asking for data. Action 7 with
// a detail number below 1, any other action, and action 0 with any other
// argument not 0 change nothing and return 0. A closing call while the table
// is already closed does nothing. A control the report refuses to create (the
// band number is not the report's, or the number is taken) is skipped: the
// counter has advanced and no field name is handed out for it.
//
// Thread safety: none; the host's user-interface thread only, one band
// finished (result 0) before the next begins.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "store/contents.h"

namespace velmor::report {
class Report;
}

namespace velmor::runtime {

inline constexpr int16_t kActionClose = 0;
inline constexpr int16_t kActionPrepare = 1;
inline constexpr int16_t kActionPageForm = 4;
inline constexpr int16_t kActionPageHeader = 5;
inline constexpr int16_t kActionPageFooter = 6;
inline constexpr int16_t kActionDetail = 7;

inline constexpr int16_t kResultDone = 0;
inline constexpr int16_t kResultNeedsData = 1;

inline constexpr int32_t kFirstControlCounter = 100;  // set by action 1

// One call as the trace hook sees it: arguments, result and field request.
struct CallTrace {
  int16_t action = 0;
  int16_t detailNumber = 0;
  int32_t band = 0;
  int32_t counterBefore = 0;
  int32_t counterAfter = 0;
  std::string requestBefore;  // trailing blanks removed
  std::string requestAfter;   // trailing blanks removed
  int16_t result = 0;
};

using TraceHook = std::function<void(const CallTrace&)>;

// Installs a hook called after every ReadToReport (and RDREADTOREPORT) call;
// returns the hook it replaces. An empty hook switches tracing off.
TraceHook SetTraceHook(TraceHook hook);

// The procedure itself. `fieldRequest` is the host's fixed-length text.
int16_t ReadToReport(report::Report* report, int16_t action, int16_t detailNumber, int32_t band,
                     int32_t* controlCounter, std::span<char> fieldRequest);

// Convenience for C++ callers that keep the request in a std::string of the
// host's length (32 characters holds every field name).
inline int16_t ReadToReport(report::Report& report, int16_t action, int16_t detailNumber,
                            int32_t band, int32_t& controlCounter, std::string& fieldRequest) {
  return ReadToReport(&report, action, detailNumber, band, &controlCounter,
                      std::span<char>(fieldRequest.data(), fieldRequest.size()));
}

// While it lives, the runtime reads design `design`'s records from
// `records` (as DesignRecords() gives them, in writing order) instead of the
// store: a design not saved yet, or changed since it was saved, is applied
// exactly as it would be once saved, and the store is left as it is. The
// table is still opened and closed by the calls as usual. One at a time.
class DesignRecordsInMemory {
 public:
  DesignRecordsInMemory(int32_t design, const std::vector<store::ContentRecord>& records);
  ~DesignRecordsInMemory();
  DesignRecordsInMemory(const DesignRecordsInMemory&) = delete;
  DesignRecordsInMemory& operator=(const DesignRecordsInMemory&) = delete;
};

// The request's text with trailing blanks (and NULs) removed.
std::string RequestText(std::span<const char> fieldRequest);

}  // namespace velmor::runtime
