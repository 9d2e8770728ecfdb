// Writing and reading a design's contents records, and the numbering rule of
// new designs.
//
// WriteDesign replaces the design's records in the Contents table by the given
// ones: it rewrites the old records in place (in sequence order), adds the
// rest and deletes the surplus, numbering the records 1..N. All of it is one
// transaction on the store file: when any operation fails (or the process
// dies on the way), the design keeps its old records whole, and the failure is
// returned. The table's record buffer is left cleared.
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
// 1, or 1 when the table is empty. The record buffer is left as it was.
// Returns 0 with the table's error standing when the table cannot be read.
int32_t NextDesignNumber(StoreTable<Layouts>& layouts);

// The records in writing order: the report-settings record, then the band
// records of the present bands in band index order, then each present band's
// control records in the band's control order. Sequence numbers are ignored;
// the writer numbers the records itself. Works on Contents and E_Content alike.
table::Error WriteDesign(StoreTable<Contents>& contents, int32_t designNumber,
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
