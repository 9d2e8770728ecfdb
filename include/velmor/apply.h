// SPDX-License-Identifier: Apache-2.0
/// @file
/// @brief The checked C++ form of the runtime.
///
/// The checked C++ form of the runtime: ApplyDesign runs the whole call
/// protocol of RDREADTOREPORT for a report and says what went wrong;
/// ReadToReport is the procedure itself with the field request as a span; the
/// runtime's warnings record every misuse of the procedure.
///
/// Thread safety: none; the host's user-interface thread only, as for
/// <velmor/velmor.h>.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velmor/export.h"
#include "velmor/report/report.h"

namespace velmor {

/// What went wrong in ApplyDesign.
enum class StatusCode {
  kOk,              ///< nothing
  kStoreMissing,    ///< the store (or one of its tables) does not exist
  kNoDesign,        ///< no design with the number in the store
  kBandMissing,     ///< the design has controls in a band the report lacks
  kControlRefused,  ///< the report refused a control (its number was taken)
};

/// The result of ApplyDesign.
struct Status {
  StatusCode code = StatusCode::kOk;  ///< what went wrong
  std::string message;                ///< what went wrong, for a person; empty when ok

  /// Whether nothing went wrong.
  explicit operator bool() const { return code == StatusCode::kOk; }
};

/// Called once per control that needs host data, with its number and its
/// upper-cased field name.
using FieldRequestHandler = std::function<void(int32_t controlNumber, std::string_view fieldName)>;

/// Applies stored design `designNumber` to `report`: makes its row current in
/// R_Design (the host sees it there afterwards), prepares the report, applies
/// every band the report has (page form, header, footer, each detail by its
/// detail number) and makes the closing call. Each control that needs data
/// goes to `onField`; without one it is bound to its field name
/// (Report::BindControl).
///
/// A missing design or store applies nothing. A band of the design the report
/// lacks, or a control the report refuses, does not stop the rest: the
/// report is applied as far as it goes and the status names the first
/// problem. A store that cannot be used halts as the procedure does.
VELMOR_EXPORT Status ApplyDesign(report::Report& report, int32_t designNumber,
                                 const FieldRequestHandler& onField = {});

/// RDREADTOREPORT for C++ callers: the same call, the same contract.
VELMOR_EXPORT int16_t ReadToReport(report::Report& report, int16_t action, int16_t detailNumber,
                                   int32_t band, int32_t& controlCounter,
                                   std::span<char> fieldRequest);

/// The warnings the runtime recorded since they were last cleared, oldest
/// first (see VelmorWarningCount() in velmor.h).
VELMOR_EXPORT std::vector<std::string> RuntimeWarnings();
/// Forgets the recorded warnings (VelmorClearWarnings()).
VELMOR_EXPORT void ClearRuntimeWarnings();

}  // namespace velmor
