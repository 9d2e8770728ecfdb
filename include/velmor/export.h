// Marks the symbols that libvelmor.so exports; everything else is hidden.
#pragma once

#define VELMOR_EXPORT __attribute__((visibility("default")))
