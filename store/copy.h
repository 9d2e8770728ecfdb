// SPDX-License-Identifier: Apache-2.0
// Copying a whole store between a store file and a server store, and the
// update's backup of the store wherever it lives.
//
// A copy reads the seven tables of the source and writes them to the target
// in one transaction of the target: the target is its old self or the whole
// copy, never a mix. Records keep their order (duplicates of a key read in
// the same order afterwards).
#pragma once

#include <functional>
#include <string>

#include "platform/table/errors.h"

namespace velmor::store {

// Where a store lives: a directory holding VELMOR1.TPS, or a server.
struct StoreLocation {
  std::string directory;    // "" for a server store
  std::string server;       // connection string; "" for a file
  std::string tablePrefix;  // table names of the store's tables start with it ("" the store itself)
  std::string file = "VELMOR1.TPS";  // the table file in directory

  // A directory when text names one, else a connection string (a URI or
  // key=value pairs); "" when text is neither, with *problem set.
  static StoreLocation Parse(const std::string& text, std::string* problem);
  // For messages: the directory, or the connection without its password.
  std::string Shown() const;
};

// The store as the working directory's setting names it.
StoreLocation CurrentStore();

// Copies from onto to. A target table that holds records is refused (47)
// unless replace; a missing one is created. report sees each table's name
// and records copied. Errors are the table layer's, with the table named.
table::Error CopyStore(const StoreLocation& from, const StoreLocation& to, bool replace,
                       const std::function<void(const std::string&, int64_t)>& report = {});

// The update's backup: VELMOR1.TPB beside a store file; tables named
// VelmorBackup_<table> beside the tables of a server store.
bool StoreBackupExists();
table::Error BackupStore();
// 0 when the backup holds every table of the store with the right layout.
table::Error VerifyStoreBackup();
// Puts back what the update changes, the report-type tables (LTypes,
// FonTypes, BonTypes, AllFields), in one transaction: designs saved since the
// backup was made stay. A store file that is no whole store any more is
// replaced by the backup whole.
table::Error RestoreStore();
void RemoveStoreBackup();

}  // namespace velmor::store
