// SPDX-License-Identifier: Apache-2.0
// Writing and reading a design's contents records, and the numbering rule of
// new designs.
//
// WriteDesign replaces the design's records in the Contents table by the given
// ones: it rewrites the old records in place (in sequence order), adds the
// rest and deletes the surplus, numbering the records 1..N; old records
// numbered 0 or below are deleted first, so exactly 1..N remain whatever
// numbers the design held. All of it is one transaction on the store file:
// when any operation fails (or the process dies on the way), the design keeps
// its old records whole, and the failure is returned. The table's record
// buffer is left cleared.
//
// WriteDesignIfUnchanged does the same only while the stored records still
// have the digest the caller last saw (DesignDigest of what it loaded or
// wrote): the check and the write are one transaction, so a save by another
// process in between is never overwritten unseen. AddDesign adds a new design
// row and its records as one transaction.
//
// All three wait for other processes that hold the store: a transaction that
// failed only on their lock (32, 43) runs again, up to ten seconds in all,
// before the lock error is returned.
//
// ReadDesign returns the design's records in the order of R_C:DESIGNNUMBERKEY
// (report-settings record, band records by band kind, control records by
// control kind); records of equal key come in ascending sequence number, which
// is the order they were saved in.
//
// REQUIRES: the table passed is open (acquired by the caller).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/table/errors.h"
#include "store/contents.h"
#include "store/tables.h"

namespace velmor::store {

// The number of a new design: the highest R_D:DESIGNNUMBER of the table plus
// 1, or 1 when the table is empty. When the highest is 2147483647, the
// lowest free number above the highest of the others (above the numbers
// taken without a gap up to the limit). The record buffer is left as it was.
// Returns 0 with the table's error standing when the table cannot be read.
int32_t NextDesignNumber(StoreTable<Layouts>& layouts);

// The records in writing order: the report-settings record, then the band
// records of the present bands in band index order, then each present band's
// control records in the band's control order. Sequence numbers are ignored;
// the writer numbers the records itself. Works on Contents and E_Content alike.
table::Error WriteDesign(StoreTable<Contents>& contents, int32_t designNumber,
                         const std::vector<ContentRecord>& records);

// As WriteDesign; the records it replaces are kept as a version of this kind
// ("S" a save, "R" a restore) when the table is the store's (store/versions.h).
// WriteDesign, WriteDesignIfUnchanged and the adds keep versions so too, in
// their own transaction.
table::Error WriteDesignKeeping(StoreTable<Contents>& contents, int32_t designNumber,
                                const std::vector<ContentRecord>& records, char versionKind);

// Outcome of WriteDesignIfUnchanged.
struct DesignWrite {
  table::Error error;             // code 0 and !changedElsewhere: written
  bool changedElsewhere = false;  // nothing written: the stored records are not the expected ones
};
DesignWrite WriteDesignIfUnchanged(StoreTable<Contents>& contents, int32_t designNumber,
                                   const std::vector<ContentRecord>& records, uint64_t expectedDigest);

// A digest of a design's records (count, then sequence number, record type,
// kind and data of each, in sequence order), so that what a process loaded
// can be compared with what is stored later without a change stamp in the
// schema. ReadDesign's result and the records given to a write (numbered
// 1..N) digest alike when they hold the same rows. Not for security: an
// accidental match of two different designs is what it guards against.
uint64_t DesignDigest(const std::vector<ContentRecord>& records);

// Adds the row in the Layouts buffer (its R_D:TYPENUMBER and R_D:DESIGNNAME)
// under a new design number (NextDesignNumber, taken inside the transaction;
// a number another writer took meanwhile is skipped for the next) together
// with the design's records (as WriteDesign), as one transaction: a failure
// or a death on the way adds neither. On success the buffer holds the added
// row with its number. On failure the buffer is as given and the error is
// returned: 40 when no number is left or the type has a design of that name.
// REQUIRES: both tables open on the same store file.
table::Error AddDesign(StoreTable<Layouts>& layouts, StoreTable<Contents>& contents,
                       const std::vector<ContentRecord>& records);

// As AddDesign, but each record keeps the sequence number it holds, as an
// import copies a design unchanged.
table::Error AddDesignAsNumbered(StoreTable<Layouts>& layouts, StoreTable<Contents>& contents,
                                 const std::vector<ContentRecord>& records);

// Clears `records` and fills it with the design's records (see above). On a
// read error other than the end of the table the error is returned and
// `records` holds what was read before it.
table::Error ReadDesign(StoreTable<Contents>& contents, int32_t designNumber,
                        std::vector<ContentRecord>& records);

// Deletes every record of the design; one transaction, as WriteDesign.
table::Error DeleteDesignContents(StoreTable<Contents>& contents, int32_t designNumber);

// A design's records sorted by meaning, for readers that map them to a band
// list of `bandCount` bands (indexes 1..bandCount).
struct DesignContents {
  struct Band {
    uint8_t kind = 0;  // R_C:BCTYPE
    BandRecord record;
  };
  struct Control {
    uint8_t kind = 0;  // R_C:BCTYPE
    ControlRecord record;
  };
  // A band or control record whose band index is 0 or beyond the band list.
  struct Orphan {
    char recordType = ' ';
    uint8_t bandIndex = 0;
  };
  std::optional<ReportSettings> settings;  // the first "A" record
  std::vector<Band> bands;                 // in reading order
  std::vector<Control> controls;           // in reading order
  std::vector<Orphan> orphans;             // in reading order
};
DesignContents SortDesign(const std::vector<ContentRecord>& records, int bandCount);

}  // namespace velmor::store
