// SPDX-License-Identifier: Apache-2.0
#include "platform/table/fault.h"

#include <sqlite3.h>

#include <cstring>

#include "platform/table/sqlite/connection.h"

namespace velmor::table {
namespace {

// The member defaults are the disarmed state, so assigning {} is a full reset, counters included.
struct FaultState {
  int failAt = 0;  // 0 disarmed
  bool persistent = false;
  int errnoValue = EIO;
  int seen = 0;
  int failed = 0;
  bool lastWasInjected = false;  // until disarmed: SQLite asks after its own clean-up writes
};

FaultState& State() {
  static FaultState state;
  return state;
}

// The wrapper file: our header followed by the real file of the base VFS.
struct FaultFile {
  // Must stay the first member: SQLite only holds a sqlite3_file pointer, and Real casts that
  // pointer back to FaultFile.
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_vfs* BaseVfs() {
  static sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  return base;
}

sqlite3_vfs* BaseOf(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }

int FaultClose(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int FaultRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int FaultWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  FaultState& state = State();
  ++state.seen;
  // The counter was raised just above, so failAt counts from 1. With failAt 3, writes 1 and 2
  // pass, 3 fails and 4 passes again; with persistent set, 4 and later fail too. A failed write
  // never reaches the real file, so no part of the buffer is stored.
  if (state.failAt > 0 && (state.seen == state.failAt || (state.persistent && state.seen > state.failAt))) {
    ++state.failed;
    state.lastWasInjected = true;
    return SQLITE_IOERR_WRITE;
  }
  return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int FaultTruncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int FaultSync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FaultFileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int FaultLock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int FaultUnlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int FaultCheckReservedLock(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FaultFileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int FaultSectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int FaultDeviceCharacteristics(sqlite3_file* f) {
  return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int FaultShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int FaultShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void FaultShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int FaultShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int FaultFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
}
int FaultUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) {
  return Real(f)->pMethods->xUnfetch(Real(f), offset, p);
}

// One method table per version the real file offers, since SQLite looks at
// iVersion before it calls the shared-memory and fetch methods.
const sqlite3_io_methods* MethodsFor(int version) {
  // Indexed by version, so entry 0 stays unused. The tables are static because an open file keeps
  // pointing at its table until it is closed.
  static sqlite3_io_methods methods[4];
  static bool ready = false;
  if (!ready) {
    for (int v = 1; v <= 3; ++v) {
      sqlite3_io_methods& m = methods[v];
      m = {};
      m.iVersion = v;
      m.xClose = FaultClose;
      m.xRead = FaultRead;
      m.xWrite = FaultWrite;
      m.xTruncate = FaultTruncate;
      m.xSync = FaultSync;
      m.xFileSize = FaultFileSize;
      m.xLock = FaultLock;
      m.xUnlock = FaultUnlock;
      m.xCheckReservedLock = FaultCheckReservedLock;
      m.xFileControl = FaultFileControl;
      m.xSectorSize = FaultSectorSize;
      m.xDeviceCharacteristics = FaultDeviceCharacteristics;
      if (v >= 2) {
        m.xShmMap = FaultShmMap;
        m.xShmLock = FaultShmLock;
        m.xShmBarrier = FaultShmBarrier;
        m.xShmUnmap = FaultShmUnmap;
      }
      if (v >= 3) {
        m.xFetch = FaultFetch;
        m.xUnfetch = FaultUnfetch;
      }
    }
    ready = true;
  }
  // Versions outside 1 to 3 are clamped: a real file of version 4 gets table 3, which hides
  // methods this wrapper does not forward.
  return &methods[version < 1 ? 1 : (version > 3 ? 3 : version)];
}

int FaultOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  auto* wrapper = reinterpret_cast<FaultFile*>(file);
  // The real file lives directly behind the wrapper in the same block; FaultVfs enlarges szOsFile
  // to make room for it.
  wrapper->real = reinterpret_cast<sqlite3_file*>(wrapper + 1);
  wrapper->base.pMethods = nullptr;
  sqlite3_vfs* base = BaseOf(vfs);
  int rc = base->xOpen(base, name, wrapper->real, flags, outFlags);
  // SQLite calls xClose after a failed open too if pMethods is set. Following the real file's
  // pointer instead of rc closes it exactly when it needs closing.
  if (wrapper->real->pMethods != nullptr) wrapper->base.pMethods = MethodsFor(wrapper->real->pMethods->iVersion);
  return rc;
}

int FaultDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  return BaseOf(vfs)->xDelete(BaseOf(vfs), name, syncDir);
}
int FaultAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return BaseOf(vfs)->xAccess(BaseOf(vfs), name, flags, out);
}
int FaultFullPathname(sqlite3_vfs* vfs, const char* name, int n, char* out) {
  return BaseOf(vfs)->xFullPathname(BaseOf(vfs), name, n, out);
}

int FaultGetLastError(sqlite3_vfs* vfs, int n, char* out) {
  // Answers with the chosen errno and leaves the out buffer alone. Later writes that succeed do
  // not lower the flag.
  if (State().lastWasInjected) return State().errnoValue;
  sqlite3_vfs* base = BaseOf(vfs);
  return base->xGetLastError != nullptr ? base->xGetLastError(base, n, out) : 0;
}

sqlite3_vfs* FaultVfs() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs* base = BaseVfs();
    // Starts from a copy so that limits such as the path length match the base. The szOsFile sum
    // covers both file objects: with a 16-byte wrapper and a 120-byte base file, SQLite allocates
    // 136 bytes.
    sqlite3_vfs wrapped = *base;
    wrapped.zName = "velmor-fault";
    wrapped.pNext = nullptr;
    wrapped.pAppData = base;
    wrapped.szOsFile = static_cast<int>(sizeof(FaultFile)) + base->szOsFile;
    wrapped.xOpen = FaultOpen;
    wrapped.xGetLastError = FaultGetLastError;
    wrapped.xDelete = FaultDelete;
    wrapped.xAccess = FaultAccess;
    wrapped.xFullPathname = FaultFullPathname;
    // The remaining methods (randomness, sleep, time, dlopen, system calls)
    // ignore their VFS argument in the unix VFS and are taken over as they are.
    return wrapped;
  }();
  return &vfs;
}

}  // namespace

const char* FaultVfsName() {
  // Runs once per process. The 0 keeps the default VFS as it is, so only connections that ask for
  // this name are affected; a failed registration gives null on every call.
  static bool registered = [] {
    sqlite3_initialize();
    return sqlite3_vfs_register(FaultVfs(), 0) == SQLITE_OK;
  }();
  return registered ? FaultVfs()->zName : nullptr;
}

namespace fault {

void FailNthWrite(int nth, bool persistent, int errnoValue) {
  FaultState& state = State();
  // Resetting first makes nth count from this call: after ten earlier writes, nth 1 fails the very
  // next one. An nth of 0 only counts.
  state = {};
  state.failAt = nth;
  state.persistent = persistent;
  state.errnoValue = errnoValue;
}

void Clear() { State() = {}; }
int WritesSeen() { return State().seen; }
int WritesFailed() { return State().failed; }

}  // namespace fault
}  // namespace velmor::table
