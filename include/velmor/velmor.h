// SPDX-License-Identifier: Apache-2.0
/**
 * @file velmor.h
 * @brief What a host includes to use libvelmor.so, from C or C++.
 *
 * The two exported procedures THEREPORTDESIGNER and RDREADTOREPORT,
 * THEREPORTDESIGNEROPEN (the designer opened on a chosen design), the choice
 * of the store, the halt handler and the runtime's warnings. The exported
 * tables R_Types and R_Design are in <velmor/tables.h>, the report engine the
 * host prints with in <velmor/report.h>, the checked C++ apply in
 * <velmor/apply.h>.
 *
 * Every function runs on the host's user-interface thread and returns when
 * done; none may be called from another thread or re-entered.
 *
 * @par The halt
 * When the store cannot be used (a damaged file, a disk error, keys the user
 * declined to rebuild) the library shows its standard warning and ends the
 * process with exit status #VELMOR_HALT_STATUS after writing the text
 * ("Invalid File!", "Disk Error", ...) to standard error. A host that must
 * end its own way, or go on, installs a handler with VelmorSetHaltHandler()
 * (or velmor::SetHaltHandler() from C++).
 */
#ifndef VELMOR_VELMOR_H
#define VELMOR_VELMOR_H

#include <stdint.h>

#include "velmor/export.h"

#ifdef __cplusplus
#include <functional>
#include <string>
#endif

/** The exit status of the process when the library halts. */
#define VELMOR_HALT_STATUS 3

/** The `action` of RDREADTOREPORT. */
enum VelmorAction {
  VELMOR_ACTION_CLOSE = 0,        /**< the closing call: counter, detail and band 0 */
  VELMOR_ACTION_PREPARE = 1,      /**< the report settings; the counter becomes 100 */
  VELMOR_ACTION_PAGE_FORM = 4,    /**< the page form band */
  VELMOR_ACTION_PAGE_HEADER = 5,  /**< the page header band */
  VELMOR_ACTION_PAGE_FOOTER = 6,  /**< the page footer band */
  VELMOR_ACTION_DETAIL = 7        /**< the detail band `detailNumber` */
};

/** What RDREADTOREPORT returns. */
enum VelmorResult {
  VELMOR_RESULT_DONE = 0,       /**< the call is finished */
  VELMOR_RESULT_NEEDS_DATA = 1  /**< a control that needs host data was just created */
};

#ifdef __cplusplus
extern "C" {
#endif

/**
 * Runs the designer on the store until its window closes.
 *
 * Its windows need the process's QApplication; one is made when there is no
 * application object and a display can be reached. Under a QGuiApplication
 * or QCoreApplication, or without a display, it returns at once with a
 * message on standard error and in the runtime's warnings; see
 * VelmorRunDesigner() for the same with a result.
 */
VELMOR_EXPORT void THEREPORTDESIGNER(void);

/**
 * THEREPORTDESIGNER() with the stored design `designNumber` opened at once,
 * as if it had been chosen with File, Open; a number without a design opens
 * none.
 */
VELMOR_EXPORT void THEREPORTDESIGNEROPEN(int32_t designNumber);

/**
 * The designer as THEREPORTDESIGNEROPEN() runs it (0: no design opened).
 * @return 0 once the designer has run and closed; 1 when it could not open
 *         its windows (see THEREPORTDESIGNER()); the reason is the newest of
 *         the runtime's warnings.
 */
VELMOR_EXPORT int32_t VelmorRunDesigner(int32_t designNumber);

/**
 * Applies the design whose number stands in R_D:DESIGNNUMBER of the R_Design
 * record buffer to `report` (a velmor::report::Report*).
 *
 * @param report         the host's report
 * @param action         a #VelmorAction
 * @param detailNumber   the detail for #VELMOR_ACTION_DETAIL, else 0
 * @param band           the host's control number of the band the call applies to
 * @param controlCounter number of the last control created (by reference);
 *                       keep it from one band to the next
 * @param fieldRequest   blank-padded text of `fieldRequestLength` bytes; after
 *                       a result of 1 it holds the upper-cased field name of
 *                       the control just created (32 bytes hold every name)
 * @param fieldRequestLength the length of `fieldRequest`
 * @return #VELMOR_RESULT_DONE when the call is finished,
 *         #VELMOR_RESULT_NEEDS_DATA when a control that needs host data has
 *         just been created: call again with the same arguments and the
 *         field request as it was left, since a blank request starts the band
 *         again. Blank the request before the first call of each band.
 *
 * Misuse (a band the report lacks, a counter set back, a request too short
 * for a name, a design that is not there, a band before the first call) is
 * recorded in the runtime's warnings (VelmorWarningCount()); the call
 * itself answers as it always has.
 */
VELMOR_EXPORT int16_t RDREADTOREPORT(void* report, int16_t action, int16_t detailNumber,
                                     int32_t band, int32_t* controlCounter, char* fieldRequest,
                                     int32_t fieldRequestLength);

/**
 * Names the directory that holds the store VELMOR1.TPS (and its backup) for
 * this library, in place of the working directory, VELMOR_STORE and
 * velmors.ini. NULL or "" returns to those.
 *
 * A relative name is taken from the working directory at the time of the
 * call. Choose before the tables are first acquired: a table already open
 * stays on its store until its last use is released.
 * @return 0, or 2 when `directory` is not a directory (the choice is kept as
 *         it was).
 */
VELMOR_EXPORT int32_t VelmorSetStoreDirectory(const char* directory);

/**
 * Puts the store of this library on a PostgreSQL server: `connection` is a
 * libpq connection string, key/value pairs or a URI (keep passwords in
 * ~/.pgpass). NULL or "" returns to the default as VelmorSetStoreDirectory()
 * does. The same rule for tables already open.
 * @return 0
 */
VELMOR_EXPORT int32_t VelmorSetStoreConnection(const char* connection);

/**
 * Receives a halt in place of the library's own end of the process.
 * @param status #VELMOR_HALT_STATUS
 * @param text   the halt's text ("Invalid File!", "Disk Error", ...)
 * @param data   what VelmorSetHaltHandler() was given
 *
 * The handler may end the process its own way. If it returns, the library
 * ends the process with `status` as it would without a handler. A C++ handler
 * may instead throw: the exception leaves the library call that halted (a
 * table operation, RDREADTOREPORT, velmor::ApplyDesign) with the table that
 * failed closed. The designer cannot be unwound: end the process there.
 */
typedef void (*VelmorHaltHandler)(int32_t status, const char* text, void* data);

/** Installs `handler` (NULL: the library's own halt) with `data` for it. */
VELMOR_EXPORT void VelmorSetHaltHandler(VelmorHaltHandler handler, void* data);

/**
 * The number of warnings the runtime recorded since the last
 * VelmorClearWarnings(): each a misuse of RDREADTOREPORT or the designer
 * that could not open. At most 100 are kept.
 */
VELMOR_EXPORT int32_t VelmorWarningCount(void);

/**
 * The text of warning `index` (0 is the oldest), valid until the next
 * VelmorClearWarnings(); NULL when there is no such warning.
 */
VELMOR_EXPORT const char* VelmorWarningText(int32_t index);

/** Forgets every recorded warning. */
VELMOR_EXPORT void VelmorClearWarnings(void);

#ifdef __cplusplus
}

namespace velmor {

/**
 * A C++ halt handler: gets the exit status (#VELMOR_HALT_STATUS) and the
 * text; may end the process, or throw to unwind (see #VelmorHaltHandler).
 */
using HaltHandler = std::function<void(int status, const std::string& text)>;

/**
 * Installs `handler` and returns the one it replaces; an empty handler
 * restores the library's own halt.
 */
VELMOR_EXPORT HaltHandler SetHaltHandler(HaltHandler handler);

}  // namespace velmor
#endif

#endif  // VELMOR_VELMOR_H
