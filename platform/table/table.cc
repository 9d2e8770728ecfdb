#include "platform/table/table.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>

#include "platform/table/sqlite/connection.h"
#include "platform/table/cursor.h"
#include "platform/table/position.h"
#include "platform/table/sqlite/schema.h"

namespace velmor::table {
// Never destroyed, for the same reason as the connection registry.
Error& GlobalLastError() {
  static auto* error = new Error;
  return *error;
}

const Error& LastError() { return GlobalLastError(); }

struct Table::Statements {
  std::map<int, sqlite3_stmt*> cache;
  ~Statements() { Clear(); }
  void Clear() {
    for (auto& [id, statement] : cache) sqlite3_finalize(statement);
    cache.clear();
  }
};

Table::Table(TableDef def) : def_(std::move(def)), name_(def_.name), cursor_(std::make_unique<Cursor>()),
                             statements_(std::make_unique<Statements>()) {
  def_.tableName = ResolveName(name_, def_.tableName).tableName;
  ownBuffer_.assign(def_.recordSize, 0);
  buffer_ = ownBuffer_.data();
  Clear();
}

Table::~Table() { Close(); }

int Table::SetName(std::string name) {
  if (IsOpen()) return Fail(kAlreadyOpen);
  name_ = std::move(name);
  def_.tableName = ResolveName(name_, def_.tableName).tableName;
  return SetOk();
}

std::string Table::FilePath() const { return ResolveName(name_, def_.tableName).filePath; }

void Table::BindBuffer(uint8_t* external) {
  if (external == nullptr || external == buffer_) return;
  std::memcpy(external, buffer_, def_.recordSize);
  buffer_ = external;
}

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

int Table::FailStep(int rc, std::string_view context) {
  Error error = ErrorFromSqlite(connection_ ? connection_->db() : nullptr, rc, context);
  if (connection_) connection_->NoteFailure(rc, error);
  return Fail(error);
}

int Table::RequireOpen() { return IsOpen() ? 0 : Fail(kFileNotOpen); }

sqlite3_stmt* Table::Prepared(int id, const std::function<std::string()>& sql, int* code) {
  auto found = statements_->cache.find(id);
  if (found != statements_->cache.end()) return found->second;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v3(connection_->db(), sql().c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (rc != SQLITE_OK) {
    *code = FailStep(rc, "prepare");
    return nullptr;
  }
  statements_->cache.emplace(id, statement);
  return statement;
}

// ---- file operations

namespace {
// 0 when path is a regular file that can be read and (unless readOnly) written.
Error CheckFile(const std::string& path, bool readOnly = false) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return MakeError(kFileNotFound);
    if (errno == EACCES) return MakeError(kAccessDenied);
    return MakeFileSystemError(errno, path);
  }
  if (!S_ISREG(info.st_mode)) return MakeFileSystemError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, path);
  if (access(path.c_str(), readOnly ? R_OK : R_OK | W_OK) != 0) {
    if (errno == EACCES || errno == EROFS || errno == EPERM) return MakeError(kAccessDenied);
    return MakeFileSystemError(errno, path);
  }
  return {};
}
}  // namespace

int Table::Open(OpenMode mode) {
  if (IsOpen()) return Fail(kAlreadyOpen);
  if (std::string problem = Validate(def_); !problem.empty()) return Fail(kLayoutMismatch, problem);
  std::string path = FilePath();
  const bool readOnly = mode == OpenMode::kReadOnly;
  if (Error error = CheckFile(path, readOnly); error.code != 0) return Fail(error);
  Error error;
  std::shared_ptr<Connection> connection = Connection::Acquire(path, false, &error, readOnly);
  if (!connection) return Fail(error);
  int wait = std::max(DefaultBusyTimeout(), recoverSeconds_ * 1000);
  connection->SetBusyTimeout(wait);
  error = VerifyTable(*connection, def_, true);
  if (error.code == 0 && mode == OpenMode::kDenyWrite) error = connection->AcquireWrite();
  connection->SetBusyTimeout(DefaultBusyTimeout());
  if (error.code != 0) return Fail(error);
  recoverSeconds_ = 0;
  connection_ = std::move(connection);
  mode_ = mode;
  *cursor_ = Cursor{};
  lastRead_ = 0;
  return SetOk();
}

int Table::Create() {
  if (IsOpen()) return Fail(kAlreadyOpen);
  if (std::string problem = Validate(def_); !problem.empty()) return Fail(kLayoutMismatch, problem);
  Error error;
  std::shared_ptr<Connection> connection = Connection::Acquire(FilePath(), true, &error);
  if (!connection) return Fail(error);
  error = CreateTable(*connection, def_);
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::Close() {
  if (!IsOpen()) return SetOk();
  Error first;
  if (holding_) {
    holding_ = holdPending_ = false;
    first = connection_->ReleaseWrite();
  }
  if (mode_ == OpenMode::kDenyWrite) {
    Error released = connection_->ReleaseWrite();
    if (first.code == 0) first = released;
  }
  statements_->Clear();
  connection_.reset();
  *cursor_ = Cursor{};
  lastRead_ = 0;
  return first.code != 0 ? Fail(first) : SetOk();
}

int Table::BuildKeys() {
  if (std::string problem = Validate(def_); !problem.empty()) return Fail(kLayoutMismatch, problem);
  std::shared_ptr<Connection> connection = connection_;
  if (!connection) {
    std::string path = FilePath();
    if (Error error = CheckFile(path); error.code != 0) return Fail(error);
    Error error;
    connection = Connection::Acquire(path, false, &error);
    if (!connection) return Fail(error);
  }
  Error error = VerifyTable(*connection, def_, false);
  if (error.code == 0) error = RebuildKeys(*connection, def_);
  if (error.code == 0) statements_->Clear();  // indexes changed under the cached plans
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::Send(std::string_view command) {
  std::string text;
  for (char c : command) {
    if (!std::isspace(static_cast<unsigned char>(c))) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  constexpr std::string_view kRecover = "recover=";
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
  int code = 0;
  sqlite3_stmt* statement = Prepared(kCount, [&] { return "SELECT count(*) FROM " + Quote(def_.tableName); }, &code);
  if (statement == nullptr) return -1;
  StatementReset reset(statement);
  int rc = sqlite3_step(statement);
  if (rc != SQLITE_ROW) {
    FailStep(rc, "count");
    return -1;
  }
  SetOk();
  return sqlite3_column_int64(statement, 0);
}

// ---- transactions

int Table::BeginTransaction() {
  if (RequireOpen() != 0) return error_.code;
  Error error = connection_->Begin();
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::CommitTransaction() {
  if (RequireOpen() != 0) return error_.code;
  Error error = connection_->Commit();
  return error.code != 0 ? Fail(error) : SetOk();
}

int Table::RollbackTransaction() {
  if (RequireOpen() != 0) return error_.code;
  Error error = connection_->Rollback();
  return error.code != 0 ? Fail(error) : SetOk();
}

// ---- locking

int Table::Hold() {
  if (RequireOpen() != 0) return error_.code;
  if (holding_) {
    holdPending_ = true;
    return SetOk();
  }
  Error error = connection_->AcquireWrite();
  if (error.code == kFileLocked) return Fail(kRecordHeld);
  if (error.code != 0) return Fail(error);
  holding_ = holdPending_ = true;
  heldRowid_ = 0;
  return SetOk();
}

int Table::Release() {
  if (!holding_) return SetOk();
  holding_ = holdPending_ = false;
  heldRowid_ = 0;
  Error error = connection_->ReleaseWrite();
  return error.code != 0 ? Fail(error) : SetOk();
}

std::string Table::PositionOfBuffer(int key) const {
  if (key < 0 || key >= static_cast<int>(def_.keys.size())) return {};
  return EncodePosition(def_, key, buffer_, lastRead_);
}

}  // namespace velmor::table
