// The report engine a host prints with: the report object that
// RDREADTOREPORT arranges (velmor/report/report.h) and the printer that
// paginates it to PDF or PNG (velmor/report/printer.h).
#pragma once

#include "velmor/report/printer.h"
#include "velmor/report/report.h"
