// The report engine a host prints with: the report object that
// RDREADTOREPORT arranges, and the printer that paginates it to PDF or PNG.
#pragma once

#include "platform/report/printer.h"
#include "platform/report/report.h"
