// SPDX-License-Identifier: Apache-2.0
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/files.h"
#include "platform/table/backend.h"
#include "platform/table/sqlite/connection.h"
#include "platform/table/sqlite/schema.h"
#include "platform/table/table.h"

namespace velmor::table {
namespace {

Error RegularFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    return errno == ENOENT ? MakeError(kFileNotFound, path) : MakeFileSystemError(errno, path);
  }
  if (!S_ISREG(info.st_mode))
    return MakeFileSystemError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, path);
  return {};
}

// The source of a copy, opened and read once: a foreign file becomes 47 and a
// dead process's transaction is rolled back before a page is copied.
std::shared_ptr<Connection> OpenSource(const std::string& source, Error* error) {
  if (*error = RegularFile(source); error->code != 0) return nullptr;
  std::shared_ptr<Connection> in = Connection::Acquire(source, false, error);
  if (!in) return nullptr;
  if (Error checked = in->Exec("SELECT count(*) FROM sqlite_master"); checked.code != 0) {
    *error = checked;
    return nullptr;
  }
  return in;
}

// Copies every page of from into to as one transaction on to, waiting for
// locks up to the busy timeout.
Error RunBackup(sqlite3* to, sqlite3* from) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (backup == nullptr) return ErrorFromSqlite(to, sqlite3_errcode(to), "copy");
  int rc = SQLITE_OK;
  int waitedMs = 0;
  for (;;) {
    rc = sqlite3_backup_step(backup, -1);
    bool locked = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    if (rc == SQLITE_DONE || (rc != SQLITE_OK && !locked)) break;
    if (locked) {
      if (waitedMs >= DefaultBusyTimeout()) break;
      sqlite3_sleep(20);
      waitedMs += 20;
    }
  }
  sqlite3_backup_finish(backup);
  if (rc == SQLITE_DONE) return {};
  return ErrorFromSqlite(to, rc, "copy");
}

std::string DirectoryOf(const std::string& path) {
  std::string directory = std::filesystem::path(path).parent_path().string();
  return directory.empty() ? "." : directory;
}

Error Sync(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return MakeFileSystemError(errno, path);
  int rc = fsync(fd);
  int err = errno;
  close(fd);
  // Some file systems cannot sync a directory; the rename is done all the same.
  if (rc != 0 && !(flags & O_DIRECTORY && (err == EINVAL || err == EBADF)))
    return MakeFileSystemError(err, path);
  return {};
}

// Temporary copies of to left by processes that were killed while writing
// them; ours carry the writer's process id.
void RemoveStaleParts(const std::string& to) {
  const std::string directory = DirectoryOf(to);
  const std::string prefix = std::filesystem::path(to).filename().string() + ".part-";
  for (const std::string& name : platform::ListFiles(directory, prefix + "*")) {
    std::string rest = name.substr(prefix.size());
    if (rest.size() > 8 && rest.compare(rest.size() - 8, 8, "-journal") == 0)
      rest.resize(rest.size() - 8);
    char* end = nullptr;
    long pid = std::strtol(rest.c_str(), &end, 10);
    if (rest.empty() || *end != '\0' || pid <= 0) continue;
    if (pid != getpid() && (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
    unlink((directory + "/" + name).c_str());
  }
}

// Writes a copy of the open source beside to and renames it into place once
// it is complete and on disk, so to is its old self or the whole copy.
Error ReplaceWithCopy(Connection& in, const std::string& to) {
  RemoveStaleParts(to);
  const std::string temporary = to + ".part-" + std::to_string(getpid());
  unlink(temporary.c_str());
  unlink((temporary + "-journal").c_str());
  sqlite3* out = nullptr;
  int rc = sqlite3_open_v2(temporary.c_str(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           FaultVfsName());
  Error error = rc == SQLITE_OK ? RunBackup(out, in.db()) : ErrorFromSqlite(out, rc, "copy");
  if (sqlite3_close(out) != SQLITE_OK && error.code == 0)
    error = MakeFileSystemError(EIO, "closing the copy");
  if (error.code == 0) error = Sync(temporary, O_RDONLY);
  // A journal left beside to belongs to the file being replaced; SQLite
  // would play it back into the new one.
  if (error.code == 0 && unlink((to + "-journal").c_str()) != 0 && errno != ENOENT) {
    error = MakeFileSystemError(errno, to + "-journal");
  }
  if (error.code == 0 && rename(temporary.c_str(), to.c_str()) != 0)
    error = MakeFileSystemError(errno, to);
  if (error.code != 0) {
    unlink(temporary.c_str());
    unlink((temporary + "-journal").c_str());
    return error;
  }
  return Sync(DirectoryOf(to), O_RDONLY | O_DIRECTORY);
}

// Runs on a connection with its busy timeout set for the call only.
class WaitFor {
 public:
  WaitFor(Connection& connection, int milliseconds) : connection_(connection) {
    connection_.SetBusyTimeout(std::max(milliseconds, DefaultBusyTimeout()));
  }
  ~WaitFor() { connection_.SetBusyTimeout(DefaultBusyTimeout()); }
  WaitFor(const WaitFor&) = delete;
  WaitFor& operator=(const WaitFor&) = delete;

 private:
  Connection& connection_;
};

// A failure while reading a file that is not ours is a file that is not a
// table file of ours, unless it is about the file itself (missing, locked,
// denied, the disk).
Error Foreign(const Error& error) {
  switch (error.code) {
    case kFileNotFound:
    case kAccessDenied:
    case kFileLocked:
    case kFileSystemError:
    case kLayoutMismatch:
      return error;
    default:
      return MakeError(kLayoutMismatch, error.text);
  }
}

std::string ValueCondition(const FieldDef& field) {
  const std::string column = Column(field);
  switch (field.type) {
    case FieldType::kLong:
      return "typeof(" + column + ") = 'integer' AND " + column +
             " BETWEEN -2147483648 AND 2147483647";
    case FieldType::kShort:
      return "typeof(" + column + ") = 'integer' AND " + column + " BETWEEN -32768 AND 32767";
    case FieldType::kByte:
      return "typeof(" + column + ") = 'integer' AND " + column + " BETWEEN 0 AND 255";
    case FieldType::kString:
      return "typeof(" + column + ") = 'text' AND length(CAST(" + column +
             " AS BLOB)) <= " + std::to_string(field.size);
  }
  return "0";
}

}  // namespace

Error CopyDataFile(std::string_view from, std::string_view to) {
  Error error;
  std::shared_ptr<Connection> in = OpenSource(std::string(from), &error);
  if (!in) return error;
  std::shared_ptr<Connection> out = Connection::Acquire(std::string(to), true, &error);
  if (!out) return error;
  if (in == out) return {};
  return RunBackup(out->db(), in->db());
}

Error BackupDataFile(std::string_view from, std::string_view to) {
  Error error;
  std::shared_ptr<Connection> in = OpenSource(std::string(from), &error);
  if (!in) return error;
  return ReplaceWithCopy(*in, std::string(to));
}

Error RestoreDataFile(std::string_view from, std::string_view to) {
  Error error;
  const std::string target(to);
  std::shared_ptr<Connection> in = OpenSource(std::string(from), &error);
  if (!in) return error;
  {
    // In place first: others who have the file open go on with the restored one.
    std::shared_ptr<Connection> out = Connection::Acquire(target, true, &error);
    if (out == in) return {};
    if (out) error = RunBackup(out->db(), in->db());
    if (error.code == 0 || error.code == kFileLocked) return error;
  }
  // The target cannot be read as a table file (cut off, overwritten): it is
  // replaced whole.
  return ReplaceWithCopy(*in, target);
}

std::vector<std::string> DataFileProblems(std::string_view path,
                                          const std::vector<TableDef>& tables, bool readOnly) {
  const std::string file(path);
  if (Error error = RegularFile(file); error.code != 0) return {error.text};
  Error error;
  std::shared_ptr<Connection> connection = Connection::Acquire(file, false, &error, readOnly);
  if (!connection) return {error.text};
  std::vector<std::string> problems;
  {
    Statement check(connection->db(), "PRAGMA integrity_check(1000)");
    if (check.prepareResult() != SQLITE_OK)
      return {ErrorFromSqlite(connection->db(), check.prepareResult(), "integrity check").text};
    int rc;
    while ((rc = check.Step()) == SQLITE_ROW) {
      std::string row = check.Text(0);
      // The first problem comes after a heading line naming the database.
      if (row.rfind("*** in database", 0) == 0)
        row.erase(0, row.find('\n') == std::string::npos ? row.size() : row.find('\n') + 1);
      if (row != "ok" && !row.empty()) problems.push_back(row);
    }
    if (rc != SQLITE_DONE)
      problems.push_back(std::string("integrity check stopped: ") +
                         sqlite3_errmsg(connection->db()));
  }
  for (const TableDef& def : tables) {
    if (Error verified = VerifyTable(*connection, def, true); verified.code != 0) {
      problems.push_back(def.tableName + ": " + verified.text + " (" +
                         std::to_string(verified.code) + ")");
    }
  }
  GlobalLastError() = problems.empty() ? Error{} : MakeError(kLayoutMismatch, problems.front());
  return problems;
}

Error VerifyDataFile(std::string_view path, const std::vector<TableDef>& tables) {
  std::vector<std::string> problems = DataFileProblems(path, tables, /*readOnly=*/true);
  return problems.empty() ? Error{} : MakeError(kLayoutMismatch, problems.front());
}

Error CheckExchangeFile(std::string_view path, const std::vector<TableDef>& tables,
                        const ExchangeFileCheck& check) {
  auto result = [](Error error) {
    GlobalLastError() = error;
    return error;
  };
  const std::string file(path);
  if (Error error = RegularFile(file); error.code != 0) return result(error);
  struct stat info {};
  stat(file.c_str(), &info);
  for (const std::string& other : check.refused) {
    struct stat otherInfo {};
    if (stat(other.c_str(), &otherInfo) == 0 && otherInfo.st_dev == info.st_dev &&
        otherInfo.st_ino == info.st_ino) {
      return result(MakeError(kAccessDenied, "the file is " + other));
    }
  }
  Error error;
  std::shared_ptr<Connection> connection = Connection::Acquire(file, false, &error, check.readOnly);
  if (!connection) return result(Foreign(error));
  WaitFor wait(*connection, check.waitMs);
  sqlite3* db = connection->db();

  struct Object {
    std::string type, table, sql;
  };
  std::map<std::string, Object> ours;
  for (const TableDef& def : tables) {
    ours[def.tableName] = {"table", def.tableName, CreateTableSql(def)};
    for (const KeyDef& key : def.keys)
      ours[IndexName(def, key)] = {"index", def.tableName, CreateIndexSql(def, key)};
  }
  ours[kLayoutTableName] = {"table", kLayoutTableName, LayoutTableSql()};
  ours[std::string("sqlite_autoindex_") + kLayoutTableName + "_1"] = {"index", kLayoutTableName,
                                                                      ""};

  std::set<std::string> present;
  {
    // Our files hold UTF-8; text of another encoding would reach the records
    // as other bytes than were stored.
    std::string encoding;
    for (int attempt = 0; attempt < 2 && encoding.empty(); ++attempt) {
      Statement read(db, "PRAGMA encoding");
      const int rc = read.prepareResult() == SQLITE_OK ? read.Step() : read.prepareResult();
      if (rc == SQLITE_ROW) {
        encoding = read.Text(0);
      } else if (rc == SQLITE_READONLY_ROLLBACK && attempt == 0) {
        // A writer was killed in the middle of a change (an export, say): its
        // journal puts the file back as it was, which a read-only connection
        // cannot do. That is SQLite's own recovery, not a write of ours.
        sqlite3_reset(read.get());  // its lock would keep the writer out
        Error ignored;
        if (std::shared_ptr<Connection> writer = Connection::Acquire(file, false, &ignored)) {
          writer->Exec("SELECT count(*) FROM sqlite_master");
        }
      } else {
        return result(Foreign(ErrorFromSqlite(db, rc, "reading the file")));
      }
    }
    if (encoding != "UTF-8")
      return result(MakeError(kLayoutMismatch, "the file holds text as " + encoding));
  }
  {
    Statement schema(db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
    if (schema.prepareResult() != SQLITE_OK)
      return result(Foreign(ErrorFromSqlite(db, schema.prepareResult(), "reading the file")));
    int rc;
    while ((rc = schema.Step()) == SQLITE_ROW) {
      const std::string type = schema.Text(0), name = schema.Text(1);
      auto found = ours.find(name);
      if (found == ours.end() || found->second.type != type ||
          found->second.table != schema.Text(2) || found->second.sql != schema.Text(3)) {
        return result(MakeError(kLayoutMismatch,
                                "the file holds the " + type + " " + name + ", which is not ours"));
      }
      present.insert(name);
    }
    if (rc != SQLITE_DONE) return result(Foreign(ErrorFromSqlite(db, rc, "reading the file")));
  }
  std::vector<const TableDef*> held;
  for (const TableDef& def : tables) {
    if (!present.count(def.tableName)) {
      // Either all of the tables or (unless required) none of them.
      if (check.requireAll || present.count(kLayoutTableName)) {
        return result(MakeError(kFileNotFound, "no table " + def.tableName));
      }
      continue;
    }
    for (const KeyDef& key : def.keys) {
      if (!present.count(IndexName(def, key)))
        return result(MakeError(kLayoutMismatch, "key " + key.name + " missing"));
    }
    held.push_back(&def);
  }
  if (held.empty())
    return result(present.empty() ? Error{}
                                  : MakeError(kLayoutMismatch, "layout rows without tables"));
  if (!present.count(kLayoutTableName))
    return result(MakeError(kLayoutMismatch, "the file records no layout"));
  {
    std::string sql =
        std::string("SELECT count(*) FROM ") + kLayoutTableName + " WHERE tbl NOT IN (";
    for (size_t i = 0; i < held.size(); ++i) sql += (i ? ", ?" : "?") + std::to_string(i + 1);
    Statement others(db, sql + ")");
    for (size_t i = 0; i < held.size(); ++i)
      others.Bind(static_cast<int>(i) + 1, held[i]->tableName);
    if (others.prepareResult() != SQLITE_OK || others.Step() != SQLITE_ROW)
      return result(Foreign(ErrorFromSqlite(db, others.prepareResult())));
    if (others.Number(0) != 0)
      return result(MakeError(kLayoutMismatch, "layout rows of tables not in the file"));
  }
  for (const TableDef* def : held) {
    if (Error verified = VerifyTable(*connection, *def, true); verified.code != 0)
      return result(Foreign(verified));
    if (!check.checkValues) continue;
    std::string condition;
    for (const FieldDef& field : def->fields)
      condition += (condition.empty() ? "" : " AND ") + ValueCondition(field);
    Statement values(
        db, "SELECT count(*) FROM " + Quote(def->tableName) + " WHERE NOT (" + condition + ")");
    if (values.prepareResult() != SQLITE_OK || values.Step() != SQLITE_ROW)
      return result(Foreign(ErrorFromSqlite(db, values.prepareResult())));
    if (values.Number(0) != 0) {
      return result(
          MakeError(kLayoutMismatch, def->tableName + " holds values of another type or size"));
    }
  }
  return result({});
}

}  // namespace velmor::table
