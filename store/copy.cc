// SPDX-License-Identifier: Apache-2.0
#include "store/copy.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/files.h"
#include "platform/table/table.h"
#include "store/tables.h"

namespace velmor::store {
namespace {

constexpr const char* kBackupFile = "VELMOR1.TPB";
constexpr const char* kBackupPrefix = "VelmorBackup_";
// The tables the new-reports update replaces.
const std::vector<std::string> kUpdatedTables{"LTypes", "FonTypes", "BonTypes", "AllFields"};

// The store's tables at a location; only those named in `only` unless it is empty.
std::vector<std::unique_ptr<table::Table>> TablesAt(const StoreLocation& location,
                                                    const std::vector<std::string>& only = {}) {
  std::vector<std::unique_ptr<table::Table>> tables;
  for (table::TableDef def : StoreDefs()) {
    if (!only.empty() && std::find(only.begin(), only.end(), def.tableName) == only.end()) continue;
    std::string tableName = location.tablePrefix + def.tableName;
    std::string file = location.server.empty() ? (std::filesystem::path(location.directory) / location.file).string()
                                               : "Velmor1";
    def.name = file + "\\!" + tableName;
    def.tableName = tableName;
    auto t = std::make_unique<table::Table>(def);
    t->SetServer(location.server);
    tables.push_back(std::move(t));
  }
  return tables;
}

// Adds the action and the table to the error text, for example " (reading T)", and keeps the code,
// so callers can still test it.
table::Error Named(const table::Table& t, const std::string& what) {
  table::Error error = t.GetError();
  error.text += " (" + what + " " + t.Def().tableName + ")";
  return error;
}

bool SameStore(const StoreLocation& a, const StoreLocation& b) {
  if (!a.server.empty() || !b.server.empty()) return a.server == b.server;
  std::error_code ignored;
  namespace fs = std::filesystem;
  return fs::equivalent(fs::path(a.directory) / a.file, fs::path(b.directory) / b.file, ignored);
}

// Where the update's backup of store lives.
StoreLocation BackupOf(StoreLocation store) {
  if (store.server.empty()) {
    store.file = kBackupFile;
  } else {
    store.tablePrefix = kBackupPrefix;
  }
  return store;
}

// Copies the tables named in `only` (every table when it is empty).
table::Error CopyTables(const StoreLocation& from, const StoreLocation& to, bool replace,
                        const std::vector<std::string>& only,
                        const std::function<void(const std::string&, int64_t)>& report) {
  if (SameStore(from, to) && from.tablePrefix == to.tablePrefix) {
    return table::MakeError(table::kAccessDenied, "the source and the target are the same store");
  }
  auto sources = TablesAt(from, only);
  auto targets = TablesAt(to, only);
  for (auto& source : sources) {
    if (source->Open() != 0) return Named(*source, "reading");
  }
  // Within one store the transaction can begin before the first table is
  // made, so that nothing of a failed copy stays behind.
  const bool oneStore = SameStore(from, to);
  table::Table* transaction = oneStore ? sources.front().get() : nullptr;
  if (transaction != nullptr && transaction->BeginTransaction() != 0) return Named(*transaction, "copying");
  auto fail = [&](const table::Table& t, const std::string& what) {
    table::Error error = Named(t, what);
    if (transaction != nullptr) transaction->RollbackTransaction();
    return error;
  };
  for (auto& target : targets) {
    int code = target->Open();
    if (code == table::kFileNotFound) {
      if (target->Create() != 0 || target->Open() != 0) return fail(*target, "creating");
    } else if (code != 0) {
      return fail(*target, "opening");
    } else if (target->Records() != 0 && !replace) {
      // The code keeps a tool's exit status; the layout's own text would mislead.
      table::Error error;
      error.code = table::kLayoutMismatch;
      error.text = "the target already holds records in " + target->Def().tableName;
      if (transaction != nullptr) transaction->RollbackTransaction();
      return error;
    }
  }
  if (transaction == nullptr) {
    transaction = targets.front().get();
    if (transaction->BeginTransaction() != 0) return Named(*transaction, "copying");
  }
  for (size_t i = 0; i < sources.size(); ++i) {
    table::Table& source = *sources[i];
    table::Table& target = *targets[i];
    target.SetStart();
    while (target.Next() == 0) {
      if (target.Delete() != 0) return fail(target, "emptying");
    }
    int64_t copied = 0;
    source.SetStart();
    int read;
    while ((read = source.Next()) == 0) {
      std::memcpy(target.Buffer(), source.Buffer(), target.RecordSize());
      if (target.Add() != 0) return fail(target, "writing");
      ++copied;
    }
    if (read != table::kRecordNotAvailable) return fail(source, "reading");
    if (report) report(source.Def().tableName, copied);
  }
  if (transaction->CommitTransaction() != 0) return Named(*transaction, "committing");
  return {};
}

}  // namespace

table::Error CopyStore(const StoreLocation& from, const StoreLocation& to, bool replace,
                       const std::function<void(const std::string&, int64_t)>& report) {
  return CopyTables(from, to, replace, {}, report);
}

StoreLocation StoreLocation::Parse(const std::string& text, std::string* problem) {
  std::error_code error;
  if (table::IsConnectionString(text)) return {"", text, ""};
  if (std::filesystem::is_directory(text, error)) return {text, "", ""};
  *problem = text + " is neither a directory nor a connection string";
  return {};
}

std::string StoreLocation::Shown() const {
  return server.empty() ? directory : table::RedactConnection(server);
}

StoreLocation CurrentStore() {
  const table::StorePlace place = table::CurrentStorePlace();
  if (!place.connection.empty()) return StoreLocation{"", place.connection, ""};
  return StoreLocation{place.directory.empty() ? "." : place.directory, "", ""};
}

bool StoreBackupExists() {
  StoreLocation store = CurrentStore();
  if (store.server.empty()) return platform::FileExists(table::StoreFilePath(kBackupFile));
  store.tablePrefix = kBackupPrefix;
  auto tables = TablesAt(store);
  return tables.front()->Open() != table::kFileNotFound;
}

table::Error BackupStore() {
  StoreLocation store = CurrentStore();
  if (store.server.empty()) return table::BackupDataFile(table::StoreFilePath(), table::StoreFilePath(kBackupFile));
  StoreLocation backup = store;
  backup.tablePrefix = kBackupPrefix;
  return CopyStore(store, backup, true);
}

table::Error VerifyStoreBackup() {
  StoreLocation store = CurrentStore();
  if (store.server.empty()) return table::VerifyDataFile(table::StoreFilePath(kBackupFile), StoreDefs());
  store.tablePrefix = kBackupPrefix;
  for (auto& t : TablesAt(store)) {
    if (t->Open() != 0) return Named(*t, "reading the backup");
  }
  return {};
}

table::Error RestoreStore() {
  StoreLocation store = CurrentStore();
  if (store.server.empty() && table::VerifyDataFile(table::StoreFilePath(), StoreDefs()).code != 0) {
    return table::RestoreDataFile(table::StoreFilePath(kBackupFile), table::StoreFilePath());
  }
  return CopyTables(BackupOf(store), store, true, kUpdatedTables, {});
}

void RemoveStoreBackup() {
  StoreLocation store = CurrentStore();
  if (store.server.empty()) {
    platform::RemoveFile(table::StoreFilePath(kBackupFile));
    return;
  }
  store.tablePrefix = kBackupPrefix;
  for (auto& t : TablesAt(store)) t->Drop();
}

}  // namespace velmor::store
