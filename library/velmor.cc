// SPDX-License-Identifier: Apache-2.0
// The shared library's own translation unit; the exported symbols come from
// the subsystem archives linked whole into it.
#include "velmor/velmor.h"
