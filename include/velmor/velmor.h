// SPDX-License-Identifier: Apache-2.0
// What a host includes to use libvelmor.so: the two exported procedures, and
// THEREPORTDESIGNEROPEN, the designer opened on a chosen design.
// The exported tables R_Types and R_Design are in <velmor/tables.h>, the
// report engine the host prints with in <velmor/report.h>.
//
// Both procedures run on the host's user-interface thread and return when
// done; neither may be called from another thread or re-entered.
#pragma once

#include <cstdint>

#include "velmor/export.h"

extern "C" {

// Runs the designer in the current working directory until its window closes.
// Its windows need the process's QApplication (one is made when there is no
// application object); under a QGuiApplication it returns at once with a
// message on standard error.
VELMOR_EXPORT void THEREPORTDESIGNER(void);

// The same with the stored design `designNumber` opened at once, as if it had
// been chosen with File, Open; a number without a design opens none.
VELMOR_EXPORT void THEREPORTDESIGNEROPEN(int32_t designNumber);

// Applies the design whose number stands in R_D:DESIGNNUMBER of the R_Design
// record buffer to `report` (a velmor::report::Report*).
//   action        1 prepare the report; 4 page form; 5 page header;
//                 6 page footer; 7 detail `detailNumber`; 0 closing call
//   band          the host's control number of the band the call applies to
//   controlCounter  number of the last control created (by reference)
//   fieldRequest  blank-padded text of `fieldRequestLength` bytes; after a
//                 result of 1 it holds the upper-cased field name of the
//                 control just created
// Returns 0 when the call is finished, 1 when a control that needs host data
// has just been created: call again with the same arguments and the field
// request as it was left, since a blank request starts the band again. Blank
// the request before the first call of each band.
VELMOR_EXPORT int16_t RDREADTOREPORT(void* report, int16_t action, int16_t detailNumber,
                                     int32_t band, int32_t* controlCounter, char* fieldRequest,
                                     int32_t fieldRequestLength);
}
