// SPDX-License-Identifier: Apache-2.0
// What a barcode control prints: its options and its value now. Internal to
// the engine.
#pragma once

#include <QSizeF>
#include <string>

#include "platform/barcode/barcode.h"
#include "platform/report/report.h"

namespace velmor::report::internal {

barcode::Options BarcodeOptions(const ControlAttributes& attributes);

// The bound field's value as text; with no field, the control's text, where
// each [FIELD] stands for that field's value now.
std::string BarcodeValue(const Report& report, const Control& control);

// The size of a control whose width or height is not set.
QSizeF DefaultBarcodeSizeMm(const ControlAttributes& attributes);

}  // namespace velmor::report::internal
