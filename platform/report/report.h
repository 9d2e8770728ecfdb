// SPDX-License-Identifier: Apache-2.0
// The report object is public: the engine's own code includes it from here.
#pragma once

#include "velmor/report/report.h"
