// SPDX-License-Identifier: Apache-2.0
#include <span>

#include "platform/report/report.h"
#include "runtime/runtime.h"
#include "velmor/velmor.h"

extern "C" VELMOR_EXPORT int16_t RDREADTOREPORT(void* report, int16_t action, int16_t detailNumber,
                                                int32_t band, int32_t* controlCounter,
                                                char* fieldRequest, int32_t fieldRequestLength) {
  std::span<char> request;
  if (fieldRequest && fieldRequestLength > 0) {
    request = std::span<char>(fieldRequest, static_cast<size_t>(fieldRequestLength));
  }
  return velmor::runtime::ReadToReport(static_cast<velmor::report::Report*>(report), action,
                                       detailNumber, band, controlCounter, request);
}
