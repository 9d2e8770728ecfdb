// SPDX-License-Identifier: Apache-2.0
// A readable listing of a report as it stands: unit, orientation, print
// area, default font, paper, then each band with the attributes set on it and
// each of its controls with number, kind, bound field and every attribute
// set. Attributes never set are left out, so the listing shows exactly what a
// design applied. Used by velmor-print --explain and in tests.
#pragma once

#include <string>

#include "platform/report/report.h"

namespace velmor::report {

std::string DescribeReport(const Report& report);

}  // namespace velmor::report
