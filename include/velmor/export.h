// SPDX-License-Identifier: Apache-2.0
/**
 * @file export.h
 * @brief VELMOR_EXPORT marks the symbols that libvelmor.so exports;
 * everything else is hidden.
 */
#pragma once

#ifndef VELMOR_EXPORT
/** Gives a declaration default visibility, so that libvelmor.so exports it. */
#define VELMOR_EXPORT __attribute__((visibility("default")))
#endif
