#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>

#include "platform/table/sqlite/connection.h"
#include "platform/table/table.h"

namespace velmor::table {

Error CopyDataFile(std::string_view from, std::string_view to) {
  std::string source(from);
  struct stat info {};
  if (stat(source.c_str(), &info) != 0) {
    return errno == ENOENT ? MakeError(kFileNotFound, source) : MakeFileSystemError(errno, source);
  }
  if (!S_ISREG(info.st_mode)) return MakeFileSystemError(S_ISDIR(info.st_mode) ? EISDIR : EINVAL, source);
  Error error;
  std::shared_ptr<Connection> in = Connection::Acquire(source, false, &error);
  if (!in) return error;
  std::shared_ptr<Connection> out = Connection::Acquire(std::string(to), true, &error);
  if (!out) return error;
  if (in == out) return {};
  // Reading the schema first turns a foreign file into 47 and rolls back a
  // dead process's transaction before a page is copied.
  if (Error checked = in->Exec("SELECT count(*) FROM sqlite_master"); checked.code != 0) return checked;
  sqlite3_backup* backup = sqlite3_backup_init(out->db(), "main", in->db(), "main");
  if (backup == nullptr) return ErrorFromSqlite(out->db(), sqlite3_errcode(out->db()), "copy");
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
  return ErrorFromSqlite(out->db(), rc, "copy");
}

}  // namespace velmor::table
