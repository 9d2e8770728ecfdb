#include "store/design.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace velmor::store {

namespace {

// Undoes the transaction unless it was committed, and clears the buffer.
class Transaction {
 public:
  explicit Transaction(StoreTable<Contents>& contents) : contents_(contents) {
    begun_ = contents_.BeginTransaction() == table::kNoError;
  }
  ~Transaction() {
    if (begun_ && !done_) contents_.RollbackTransaction();
    contents_.Clear();
  }
  bool Begun() const { return begun_; }
  int Commit() {
    done_ = true;
    return contents_.CommitTransaction();
  }

 private:
  StoreTable<Contents>& contents_;
  bool begun_ = false;
  bool done_ = false;
};

// Positions the design's records in sequence order.
int SetAtDesign(StoreTable<Contents>& contents, int32_t designNumber) {
  contents.Clear();
  contents.RECORD().SetDESIGNNUMBER(designNumber);
  contents.RECORD().SetSEQUENCENUMBER(0);
  return contents.SetKeyAt(Contents::DESIGNNUMBERSEQ);
}

// Reads the next record; true when it is one of the design's. A read error
// other than the end of the table is left in `code`.
bool NextOfDesign(StoreTable<Contents>& contents, int32_t designNumber, int& code) {
  code = contents.Next();
  if (code == table::kRecordNotAvailable) {
    code = table::kNoError;
    return false;
  }
  return code == table::kNoError && contents.RECORD().DESIGNNUMBER() == designNumber;
}

char UpperType(char type) { return (type >= 'a' && type <= 'z') ? char(type - 'a' + 'A') : type; }

}  // namespace

int32_t NextDesignNumber(StoreTable<Layouts>& layouts) {
  std::vector<uint8_t> saved(layouts.Buffer(), layouts.Buffer() + layouts.RecordSize());
  int32_t next = 0;
  layouts.Clear(1);
  int code = layouts.SetKeyAt(Layouts::DesignNumberKey);
  if (code == table::kNoError) code = layouts.Previous();
  if (code == table::kRecordNotAvailable) {
    next = 1;
  } else if (code == table::kNoError) {
    int32_t highest = layouts.RECORD().DESIGNNUMBER();
    next = highest == INT32_MAX ? 0 : std::max(highest, 0) + 1;
  }
  std::memcpy(layouts.Buffer(), saved.data(), saved.size());
  return next;
}

table::Error WriteDesign(StoreTable<Contents>& contents, int32_t designNumber,
                         const std::vector<ContentRecord>& records) {
  Transaction transaction(contents);
  if (!transaction.Begun()) return contents.GetError();
  if (SetAtDesign(contents, designNumber) != table::kNoError) return contents.GetError();

  Contents::Record record = contents.RECORD();
  bool rewrite = true;
  int code = table::kNoError;
  int32_t sequence = 1;
  for (const ContentRecord& source : records) {
    // Take a slot: the design's next old record, or a fresh buffer for good.
    if (rewrite && !NextOfDesign(contents, designNumber, code)) {
      if (code != table::kNoError) return contents.GetError();
      rewrite = false;
    }
    if (!rewrite) {
      contents.Clear();
      record.SetDESIGNNUMBER(designNumber);
    }
    record.SetSEQUENCENUMBER(sequence++);
    record.SetRECORDTYPE(std::string(1, source.recordType));
    record.SetBCTYPE(source.bcType);
    std::memcpy(record.THEDATA(), source.data.data(), kDataSize);
    if ((rewrite ? contents.Put() : contents.Add()) != table::kNoError) return contents.GetError();
  }
  // Surplus old records of the design.
  while (rewrite && NextOfDesign(contents, designNumber, code)) {
    if (contents.Delete() != table::kNoError) return contents.GetError();
  }
  if (code != table::kNoError) return contents.GetError();
  if (transaction.Commit() != table::kNoError) return contents.GetError();
  return {};
}

table::Error DeleteDesignContents(StoreTable<Contents>& contents, int32_t designNumber) {
  Transaction transaction(contents);
  if (!transaction.Begun()) return contents.GetError();
  if (SetAtDesign(contents, designNumber) != table::kNoError) return contents.GetError();
  int code = table::kNoError;
  while (NextOfDesign(contents, designNumber, code)) {
    if (contents.Delete() != table::kNoError) return contents.GetError();
  }
  if (code != table::kNoError) return contents.GetError();
  if (transaction.Commit() != table::kNoError) return contents.GetError();
  return {};
}

table::Error ReadDesign(StoreTable<Contents>& contents, int32_t designNumber,
                        std::vector<ContentRecord>& records) {
  records.clear();
  Contents::Record record = contents.RECORD();
  contents.Clear();
  record.SetDESIGNNUMBER(designNumber);
  if (contents.SetKeyAt(Contents::DESIGNNUMBERKEY) != table::kNoError) return contents.GetError();
  int code = table::kNoError;
  while (NextOfDesign(contents, designNumber, code)) {
    ContentRecord out;
    out.sequenceNumber = record.SEQUENCENUMBER();
    std::string type = record.RECORDTYPE();
    out.recordType = type.empty() ? ' ' : type[0];
    out.bcType = record.BCTYPE();
    std::memcpy(out.data.data(), record.THEDATA(), kDataSize);
    records.push_back(out);
  }
  // The key leaves the order of equal values to the store; saving order is
  // the one a user expects of the controls of one kind.
  std::stable_sort(records.begin(), records.end(), [](const ContentRecord& a, const ContentRecord& b) {
    char ta = UpperType(a.recordType), tb = UpperType(b.recordType);
    if (ta != tb) return ta < tb;
    if (a.bcType != b.bcType) return a.bcType < b.bcType;
    return a.sequenceNumber < b.sequenceNumber;
  });
  if (code != table::kNoError) return contents.GetError();
  return {};
}

DesignContents SortDesign(const std::vector<ContentRecord>& records, int bandCount) {
  DesignContents design;
  auto inList = [&](uint8_t index) { return index >= 1 && index <= bandCount; };
  for (const ContentRecord& record : records) {
    DecodedRecord decoded = Decode(record);
    if (auto* settings = std::get_if<ReportSettings>(&decoded)) {
      if (!design.settings) design.settings = *settings;
    } else if (auto* band = std::get_if<BandRecord>(&decoded)) {
      if (inList(band->bandIndex)) {
        design.bands.push_back({record.bcType, *band});
      } else {
        design.orphans.push_back({record.recordType, band->bandIndex});
      }
    } else if (auto* control = std::get_if<ControlRecord>(&decoded)) {
      if (inList(control->bandIndex)) {
        design.controls.push_back({record.bcType, *control});
      } else {
        design.orphans.push_back({record.recordType, control->bandIndex});
      }
    }
  }
  return design;
}

}  // namespace velmor::store
