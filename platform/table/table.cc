// SPDX-License-Identifier: Apache-2.0
#include "platform/table/table.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "platform/table/backend.h"
#include "platform/table/cursor.h"
#include "platform/table/position.h"

namespace velmor::table {

// Never destroyed, for the same reason as the connection registry.
Error& GlobalLastError() {
  // Left on the heap so that a Table closed by a static destructor at exit can still record its
  // result here.
  static auto* error = new Error;
  return *error;
}

namespace {

// Milliseconds. Open reads it for a new back end; SetBusyTimeout also passes a change on to files
// already open.
int gBusyTimeoutMs = 1000;

}  // namespace

const Error& LastError() { return GlobalLastError(); }

int DefaultBusyTimeout() { return gBusyTimeoutMs; }
void SetBusyTimeout(int milliseconds) {
  gBusyTimeoutMs = milliseconds < 0 ? 0 : milliseconds;
  ApplyBusyTimeoutToFiles(gBusyTimeoutMs);
}

// def_ is declared before name_, so the name is copied from the definition already moved in.
// buffer_ must point at storage before Clear writes the blank record.
Table::Table(TableDef def) : def_(std::move(def)), name_(def_.name), cursor_(std::make_unique<Cursor>()) {
  def_.tableName = ResolveName(name_, def_.tableName).tableName;
  ownBuffer_.assign(def_.recordSize, 0);
  buffer_ = ownBuffer_.data();
  Clear();
}

Table::~Table() { Close(); }

int Table::SetName(std::string name) {
  if (IsOpen()) return Fail(kAlreadyOpen);
  name_ = std::move(name);
  // The current table name is the fallback, so a new name without a table part keeps the table
  // chosen before.
  def_.tableName = ResolveName(name_, def_.tableName).tableName;
  return SetOk();
}

std::string Table::FilePath() const { return ResolveName(name_, def_.tableName).filePath; }

int Table::SetServer(std::string connection) {
  if (IsOpen()) return Fail(kAlreadyOpen);
  server_ = std::move(connection);
  return SetOk();
}

std::string Table::Server() const {
  // An explicit server wins; otherwise the name is resolved afresh on each call.
  return server_.empty() ? ResolveName(name_, def_.tableName).server : server_;
}

std::unique_ptr<Backend> Table::Locate() const {
  std::string server = Server();
  if (!server.empty()) return MakeServerBackend(def_, std::move(server));
  return MakeFileBackend(def_, FilePath());
}

void Table::BindBuffer(uint8_t* external) {
  // The buffer already in use is skipped because memcpy must not be given overlapping ranges.
  if (external == nullptr || external == buffer_) return;
  std::memcpy(external, buffer_, def_.recordSize);
  // The caller keeps ownership of the external memory. From here on ownBuffer_ is no longer read
  // or written.
  buffer_ = external;
}

// Low and high fills prepare a partial key: Clear(-1), then setting the first component, lets
// SetKeyAt start at the first record with that component. A BYTE is unsigned, so its lowest value
// is 0, the same as its cleared one.
void Table::Clear(int fill) {
  for (const FieldDef& field : def_.fields) {
    uint8_t* p = buffer_ + field.offset;
    switch (field.type) {
      case FieldType::kLong: WriteLong(p, fill > 0 ? INT32_MAX : fill < 0 ? INT32_MIN : 0); break;
      case FieldType::kShort: WriteShort(p, fill > 0 ? INT16_MAX : fill < 0 ? INT16_MIN : 0); break;
      case FieldType::kByte: WriteByte(p, fill > 0 ? 255 : 0); break;
      // Blanks are the lowest string value, since stored strings are clipped.
      case FieldType::kString: std::memset(p, fill > 0 ? 0xFF : ' ', field.size); break;
    }
  }
}

namespace {
// The one check behind the typed accessors: null for an index out of range or a field of another
// type, so a wrong call never touches neighbouring bytes.
const FieldDef* FieldOf(const TableDef& def, int field, FieldType type) {
  if (field < 0 || field >= static_cast<int>(def.fields.size())) return nullptr;
  return def.fields[field].type == type ? &def.fields[field] : nullptr;
}
}  // namespace

int32_t Table::GetLong(int field) const {
  const FieldDef* f = FieldOf(def_, field, FieldType::kLong);
  return f != nullptr ? ReadLong(buffer_ + f->offset) : 0;
}
void Table::SetLong(int field, int32_t value) {
  if (const FieldDef* f = FieldOf(def_, field, FieldType::kLong)) WriteLong(buffer_ + f->offset, value);
}
int16_t Table::GetShort(int field) const {
  const FieldDef* f = FieldOf(def_, field, FieldType::kShort);
  return f != nullptr ? ReadShort(buffer_ + f->offset) : 0;
}
void Table::SetShort(int field, int16_t value) {
  if (const FieldDef* f = FieldOf(def_, field, FieldType::kShort)) WriteShort(buffer_ + f->offset, value);
}
uint8_t Table::GetByte(int field) const {
  const FieldDef* f = FieldOf(def_, field, FieldType::kByte);
  return f != nullptr ? ReadByte(buffer_ + f->offset) : 0;
}
void Table::SetByte(int field, uint8_t value) {
  if (const FieldDef* f = FieldOf(def_, field, FieldType::kByte)) WriteByte(buffer_ + f->offset, value);
}
int64_t Table::GetNumber(int field) const {
  if (field < 0 || field >= static_cast<int>(def_.fields.size())) return 0;
  switch (def_.fields[field].type) {
    case FieldType::kLong: return GetLong(field);
    case FieldType::kShort: return GetShort(field);
    case FieldType::kByte: return GetByte(field);
    case FieldType::kString: return 0;
  }
  return 0;
}
void Table::SetNumber(int field, int64_t value) {
  if (field < 0 || field >= static_cast<int>(def_.fields.size())) return;
  switch (def_.fields[field].type) {
    case FieldType::kLong: SetLong(field, static_cast<int32_t>(value)); break;
    // Only the low bits are kept: 70000 stored in a SHORT becomes 4464.
    case FieldType::kShort: SetShort(field, static_cast<int16_t>(value)); break;
    case FieldType::kByte: SetByte(field, static_cast<uint8_t>(value)); break;
    case FieldType::kString: break;
  }
}
std::string Table::GetString(int field) const {
  const FieldDef* f = FieldOf(def_, field, FieldType::kString);
  return f != nullptr ? ReadString(buffer_ + f->offset, f->size) : std::string();
}
void Table::SetString(int field, std::string_view text) {
  if (const FieldDef* f = FieldOf(def_, field, FieldType::kString)) WriteString(buffer_ + f->offset, f->size, text);
}

// ---- errors

int Table::SetOk() {
  // A success wipes the previous error, so a caller must look at a failure before the next
  // operation.
  error_ = {};
  GlobalLastError() = error_;
  return 0;
}

int Table::Fail(int code, std::string detail) { return Fail(MakeError(code, detail)); }

int Table::Fail(const Error& error) {
  error_ = error;
  GlobalLastError() = error_;
  return error_.code;
}

// When the table is open, error_ is left as it was; callers return error_.code only after a
// nonzero result.
int Table::RequireOpen() { return IsOpen() ? 0 : Fail(kFileNotOpen); }

// ---- file operations

int Table::Open(OpenMode mode) {
  if (IsOpen()) return Fail(kAlreadyOpen);
  if (std::string problem = Validate(def_); !problem.empty()) return Fail(kLayoutMismatch, problem);
  std::unique_ptr<Backend> backend = Locate();
  // The longer wait wins: with a default of 1000 ms, Recover=5 gives 5000 ms and Recover=0 changes
  // nothing.
  Error error = backend->Open(mode, std::max(DefaultBusyTimeout(), recoverSeconds_ * 1000));
  if (error.code != 0) return Fail(error);
  // Cleared only after a successful open, so a retry after a failed one still waits the longer
  // time.
  recoverSeconds_ = 0;
  backend_ = std::move(backend);
  open_ = true;
  mode_ = mode;
  *cursor_ = Cursor{};
  lastRead_ = 0;
  return SetOk();
}

int Table::Create() {
  if (IsOpen()) return Fail(kAlreadyOpen);
  if (std::string problem = Validate(def_); !problem.empty()) return Fail(kLayoutMismatch, problem);
  std::unique_ptr<Backend> backend = Locate();
  Error error = backend->Create();
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::Drop() {
  if (IsOpen()) return Fail(kAlreadyOpen);
  Error error = Locate()->Drop();
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::Close() {
  if (!IsOpen()) return SetOk();
  Error first;
  if (holding_) {
    holding_ = holdPending_ = false;
    first = backend_->Release();
  }
  Error closed = backend_->Close(mode_);
  // The release error comes first because it tells whether changes made under the hold were kept.
  // The table ends up closed even when either step fails.
  if (first.code == 0) first = closed;
  backend_.reset();
  open_ = false;
  *cursor_ = Cursor{};
  lastRead_ = 0;
  return first.code != 0 ? Fail(first) : SetOk();
}

int Table::BuildKeys() {
  if (std::string problem = Validate(def_); !problem.empty()) return Fail(kLayoutMismatch, problem);
  // Owns the temporary back end of a closed table; an open table lends its own and stays open.
  std::unique_ptr<Backend> own;
  Backend* backend = backend_.get();
  if (backend == nullptr) {
    own = Locate();
    backend = own.get();
  }
  Error error = backend->BuildKeys();
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::Send(std::string_view command) {
  std::string text;
  for (char c : command) {
    // Blanks and case are ignored, so " Recover = 30 " reads as "recover=30".
    if (!std::isspace(static_cast<unsigned char>(c))) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  constexpr std::string_view kRecover = "recover=";
  // One to four characters may follow the prefix, so the sum stays at or below 9999 and cannot
  // overflow. Values from 3601 to 9999 fall through to the error at the end.
  if (text.starts_with(kRecover) && text.size() > kRecover.size() && text.size() <= kRecover.size() + 4) {
    int seconds = 0;
    for (char c : text.substr(kRecover.size())) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return Fail(kEntryNotFound, "driver command");
      seconds = seconds * 10 + (c - '0');
    }
    if (seconds <= 3600) {
      recoverSeconds_ = seconds;
      return SetOk();
    }
  }
  return Fail(kEntryNotFound, "driver command");
}

int64_t Table::Records() {
  if (RequireOpen() != 0) return -1;
  int64_t count = 0;
  Error error = backend_->Count(count);
  if (error.code != 0) {
    Fail(error);
    // -1 keeps a failure apart from an empty table, which returns 0.
    return -1;
  }
  SetOk();
  return count;
}

// ---- transactions

int Table::BeginTransaction() {
  if (RequireOpen() != 0) return error_.code;
  // The table keeps no nesting count of its own; depth is the back end's business.
  Error error = backend_->Begin();
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::CommitTransaction() {
  if (RequireOpen() != 0) return error_.code;
  Error error = backend_->Commit();
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::RollbackTransaction() {
  if (RequireOpen() != 0) return error_.code;
  Error error = backend_->Rollback();
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::BeginReading() {
  if (RequireOpen() != 0) return error_.code;
  Error error = backend_->BeginReading();
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::EndReading() {
  if (RequireOpen() != 0) return error_.code;
  Error error = backend_->EndReading();
  return error.code != 0 ? Fail(error) : SetOk();
}

// ---- locking

int Table::Hold() {
  if (RequireOpen() != 0) return error_.code;
  if (holding_) {
    // The back end is not called again: the running transaction stays, and only the next read is
    // marked to take the hold.
    holdPending_ = true;
    return SetOk();
  }
  Error error = backend_->Hold();
  // A lock timeout is reported as a held record here, so callers can tell a refused hold from a
  // refused write.
  if (error.code == kFileLocked) return Fail(kRecordHeld);
  if (error.code != 0) return Fail(error);
  holding_ = holdPending_ = true;
  heldRowid_ = 0;
  return SetOk();
}

int Table::Release() {
  if (!holding_) return SetOk();
  // Cleared before the call, so after a failed release the table no longer counts as holding and
  // Close will not release again.
  holding_ = holdPending_ = false;
  heldRowid_ = 0;
  Error error = backend_->Release();
  return error.code != 0 ? Fail(error) : SetOk();
}

std::string Table::PositionOfBuffer(int key) const {
  if (key < 0 || key >= static_cast<int>(def_.keys.size())) return {};
  // Key values come from the buffer as it is now, the rowid from the last read or add. Changing
  // key fields in between gives a position that mixes the two.
  return EncodePosition(def_, key, buffer_, lastRead_);
}

}  // namespace velmor::table
