// The printer is public: the engine's own code includes it from here.
#pragma once

#include "velmor/report/printer.h"
