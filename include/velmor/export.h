// SPDX-License-Identifier: Apache-2.0
// Marks the symbols that libvelmor.so exports; everything else is hidden.
#pragma once

#ifndef VELMOR_EXPORT
#define VELMOR_EXPORT __attribute__((visibility("default")))
#endif
