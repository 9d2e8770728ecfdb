// SPDX-License-Identifier: Apache-2.0
// The printer is public: the engine's own code includes it from here.
#pragma once

#include "velmor/report/printer.h"
