// SPDX-License-Identifier: Apache-2.0
/// @file
/// The report engine a host prints with: the report object that
/// RDREADTOREPORT arranges (velmor/report/report.h) and the printer that
/// paginates it to PDF, PNG or a printer (velmor/report/printer.h), and
/// batches of reports printed on a pool of threads (velmor/report/batch.h).
#pragma once

#include "velmor/report/batch.h"
#include "velmor/report/printer.h"
#include "velmor/report/report.h"
