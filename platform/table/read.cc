// SPDX-License-Identifier: Apache-2.0
// Reading and writing records of an open table: the read sequence and the
// record buffer, on whichever back end the table lives.
#include <cstring>
#include <functional>

#include "platform/table/backend.h"
#include "platform/table/cursor.h"
#include "platform/table/table.h"

namespace velmor::table {
namespace {

bool ValidKey(const TableDef& def, int key) { return key >= 0 && key < static_cast<int>(def.keys.size()); }

}  // namespace

int Table::SetKey(int key) {
  if (RequireOpen() != 0) return error_.code;
  // A failed call leaves the cursor as it was; it is replaced only once both checks have passed.
  if (!ValidKey(def_, key)) return Fail(kEntryNotFound, "no such key");
  *cursor_ = Cursor{key, Cursor::State::kStart, {}, 0, false};
  return SetOk();
}

// The position comes from the key fields in the buffer, so the caller fills those first. Next then
// reads the first record at or above the values, Previous the last one at or below them.
int Table::SetKeyAt(int key) {
  if (RequireOpen() != 0) return error_.code;
  if (!ValidKey(def_, key)) return Fail(kEntryNotFound, "no such key");
  *cursor_ = Cursor{key, Cursor::State::kAtValue, KeyValuesOf(def_, def_.keys[key], buffer_), 0, false};
  return SetOk();
}

int Table::SetStart() {
  if (RequireOpen() != 0) return error_.code;
  *cursor_ = Cursor{};
  return SetOk();
}

int Table::Next() { return RequireOpen() != 0 ? error_.code : Read(true, *cursor_); }
int Table::Previous() { return RequireOpen() != 0 ? error_.code : Read(false, *cursor_); }

// Runs one or two queries from the cursor's place. Without more the first row is taken; with it,
// rows are loaded into the buffer one after another until more() returns false. A failing query or
// hold does not move the cursor.
int Table::Read(bool forward, Cursor& cursor, const std::function<bool()>& more) {
  using State = Cursor::State;
  const bool keyed = cursor.key >= 0;
  const bool duplicates = keyed && !def_.keys[cursor.key].unique;
  const bool single = !more;
  // Only a pending hold needs the old buffer: a row is loaded before it is held, and if the hold
  // fails the caller gets back what was there.
  const std::vector<uint8_t> before = holdPending_ ? std::vector<uint8_t>(buffer_, buffer_ + def_.recordSize)
                                                   : std::vector<uint8_t>();
  const int64_t lastBefore = lastRead_;
  for (;;) {
    ReadVariant steps[2] = {kFirst, kFirst};
    int stepCount = 1;
    switch (cursor.state) {
      // kFirst is the first row in the reading direction, so Previous from the start reads the
      // last record.
      case State::kStart: break;
      case State::kBeforeFirst:
        if (!forward) return Fail(kRecordNotAvailable);
        break;
      case State::kAfterLast:
        if (forward) return Fail(kRecordNotAvailable);
        break;
      case State::kAtValue: steps[0] = kFromValue; break;
      case State::kOnRecord:
        if (duplicates) {
          // Equal keys are ordered by rowid, so the rest of the same key comes before the next
          // key. With key 5 at rowids 3 and 7 and key 6 at rowid 2, Next from (5, 3) finds (5, 7)
          // by kSameKey; the Next after that finds nothing there and gets (6, 2) by kBeyondKey.
          steps[0] = cursor.inclusive ? kSameKeyFrom : kSameKey;
          steps[1] = kBeyondKey;
          stepCount = 2;
        } else {
          steps[0] = cursor.inclusive ? kFromRecord : kAfterRecord;
        }
        break;
    }
    // The cursor's values are the statement's parameters, so they may only
    // change once the statement is done.
    const std::vector<KeyValue> values = cursor.values;
    bool truncated = false;
    // A truncated first step must not fall through to kBeyondKey, or the equal keys not yet
    // delivered would be skipped.
    for (int step = 0; step < stepCount && !truncated; ++step) {
      ReadRequest request{cursor.key, steps[step], forward, single, &values, cursor.rowid, &truncated};
      bool found = false;
      Error error = backend_->Read(request, [&](const RowSource& row) {
        LoadRow(row);
        found = single || !more();
        return !found;
      });
      if (error.code != 0) {
        if (holdPending_) {
          std::memcpy(buffer_, before.data(), before.size());
          lastRead_ = lastBefore;
        }
        return Fail(error);
      }
      if (found || truncated) {
        if (found && holdPending_) {
          // Holding comes before the cursor moves, so a failure keeps the position. HoldRead puts
          // the buffer back, but lastRead_ has to be put back here.
          if (int code = HoldRead(before); code != 0) {
            lastRead_ = lastBefore;
            return code;
          }
        }
        cursor.state = State::kOnRecord;
        cursor.inclusive = false;
        cursor.rowid = lastRead_;
        if (keyed) cursor.values = KeyValuesOf(def_, def_.keys[cursor.key], buffer_);
        if (found) return SetOk();
      }
    }
    if (!truncated) break;
  }
  cursor.state = forward ? State::kAfterLast : State::kBeforeFirst;
  return Fail(kRecordNotAvailable);
}

// Reads the chosen record again under the hold, since it may have changed or vanished after the
// first read. A sink that was not called means it is gone. holdPending_ is cleared only on
// success, so after a failure the next read tries to hold again.
int Table::HoldRead(const std::vector<uint8_t>& before) {
  bool found = false;
  Error error = backend_->HoldRecord(lastRead_, [&](const RowSource& row) {
    LoadRow(row);
    found = true;
    return false;
  });
  if (error.code == 0 && !found) error = MakeError(kRecordNotAvailable, "the record is gone");
  if (error.code != 0) {
    std::memcpy(buffer_, before.data(), before.size());
    return Fail(error);
  }
  heldRowid_ = lastRead_;
  holdPending_ = false;
  return 0;
}

void Table::LoadRow(const RowSource& row) {
  for (size_t i = 0; i < def_.fields.size(); ++i) {
    const FieldDef& field = def_.fields[i];
    uint8_t* p = buffer_ + field.offset;
    switch (field.type) {
      case FieldType::kLong: WriteLong(p, static_cast<int32_t>(row.Number(i))); break;
      case FieldType::kShort: WriteShort(p, static_cast<int16_t>(row.Number(i))); break;
      case FieldType::kByte: WriteByte(p, static_cast<uint8_t>(row.Number(i))); break;
      case FieldType::kString: WriteString(p, field.size, row.Text(i)); break;
    }
  }
  lastRead_ = row.Rowid();
}

// Looks up by the key values in the buffer and loads the match over them. The cursor is not
// touched, so Next carries on from where it stood.
int Table::Get(int key) {
  if (RequireOpen() != 0) return error_.code;
  if (!ValidKey(def_, key)) return Fail(kEntryNotFound, "no such key");
  const std::vector<uint8_t> before(buffer_, buffer_ + def_.recordSize);
  const int64_t lastBefore = lastRead_;
  Error error = backend_->Get(key, KeyValuesOf(def_, def_.keys[key], buffer_), [&](const RowSource& row) {
    LoadRow(row);
    return false;
  });
  if (error.code != 0) return Fail(error);
  if (holdPending_) {
    if (int code = HoldRead(before); code != 0) {
      lastRead_ = lastBefore;
      return code;
    }
  }
  return SetOk();
}

int Table::Write(WriteKind kind) {
  if (RequireOpen() != 0) return error_.code;
  if (Error spoiled = backend_->Spoiled(); spoiled.code != 0) return Fail(spoiled);
  // lastRead_ is 0 when no record is current. Add sets it to the new rowid, so a Put can follow at
  // once; Delete clears it, so a second Delete fails here.
  if (kind != WriteKind::kAdd && lastRead_ == 0) return Fail(kRecordNotAvailable);
  Error error;
  switch (kind) {
    case WriteKind::kAdd: {
      int64_t rowid = 0;
      error = backend_->Insert(buffer_, rowid);
      if (error.code == 0) lastRead_ = rowid;
      break;
    }
    case WriteKind::kPut: error = backend_->Update(lastRead_, buffer_); break;
    case WriteKind::kDelete:
      error = backend_->Remove(lastRead_);
      if (error.code == 0) lastRead_ = 0;
      break;
  }
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::Add() { return Write(WriteKind::kAdd); }
int Table::Put() { return Write(WriteKind::kPut); }
int Table::Delete() { return Write(WriteKind::kDelete); }

}  // namespace velmor::table
