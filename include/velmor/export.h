// SPDX-License-Identifier: Apache-2.0
// Marks the symbols that libvelmor.so exports; everything else is hidden.
#pragma once

#define VELMOR_EXPORT __attribute__((visibility("default")))
