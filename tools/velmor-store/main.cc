// SPDX-License-Identifier: Apache-2.0
// velmor-store: administration of the design store VELMOR1.TPS in the current
// directory (or of another table file of the same kind, see --file).
//
//   velmor-store [--file FILE] create         create every missing table
//   velmor-store [--file FILE] load FILE.json add the rows of a JSON file
//   velmor-store [--file FILE] load TABLE FILE add rows written by dump
//   velmor-store [--file FILE] dump TABLE     rows as JSON, one a line
//   velmor-store [--file FILE] check          full integrity check of FILE and its keys
//   velmor-store list                         report types and their designs
//   velmor-store copy --from FROM --to TO [--replace]
//                                             copy a whole store
//   velmor-store versions list DESIGN         the design's saved versions, newest first
//   velmor-store versions show DESIGN VERSION a version's records as dump writes them
//   velmor-store versions restore DESIGN VERSION
//                                             make a version the current design (as a save)
//
// FILE: "Velmor1" (the store, default), "RptNew1" (the new-reports file) or
// the path of an export file. The store is VELMOR1.TPS, or the server store
// that VELMOR_STORE or velmors.ini names. FROM and TO: a directory holding
// VELMOR1.TPS (a directory --to names is created when missing), or a
// PostgreSQL connection string; copy refuses a target that
// holds records unless --replace. The JSON format is described in
// docs/store-json.md. Exit code 0 on success, 1 on a usage or data error, 2
// when a table could not be opened, 3 when check found the file damaged.
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/halt.h"
#include "platform/table/table.h"
#include "store/copy.h"
#include "store/design.h"
#include "store/tables.h"
#include "store/versions.h"
#include "support/checked_open.h"
#include "tools/velmor-store/rows_json.h"

namespace {

using json = nlohmann::ordered_json;
using velmor::table::Table;
namespace store = velmor::store;
namespace support = velmor::support;

// The tables of the chosen file, by the names a JSON file and `dump` use.
struct FileTables {
  std::string path;    // the file on disk
  bool store = false;  // the store VELMOR1.TPS itself
  std::vector<std::pair<std::string, Table*>> tables;

  Table* Find(const std::string& name) const {
    for (const auto& [tableName, table] : tables) {
      if (tableName == name) return table;
    }
    return nullptr;
  }
  std::string Names() const {
    std::string names;
    for (const auto& entry : tables) names += (names.empty() ? "" : ", ") + entry.first;
    return names;
  }
};

FileTables TablesOf(const std::string& file) {
  FileTables result;
  std::string lower;
  for (char c : file) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "velmor1" || lower == "velmor1.tps") {
    result.path = velmor::table::StoreFilePath();
    result.store = true;
    store::StoreTables& s = store::Store();
    result.tables = {{"PaperFor", &s.paperFor}, {"LTypes", &s.lTypes},     {"Contents", &s.contents},
                     {"FonTypes", &s.fonTypes}, {"AllFields", &s.allFields}, {"Layouts", &s.layouts},
                     {"BonTypes", &s.bonTypes}};
  } else if (lower == "rptnew1" || lower == "rptnew1.tps") {
    result.path = "RPTNEW1.TPS";
    store::UpdateTables& u = store::Update();
    result.tables = {{"LTypes", &u.lTypes}, {"BonTypes", &u.bonTypes},
                     {"AllFields", &u.allFields}, {"FonTypes", &u.fonTypes}};
  } else {
    result.path = file;
    store::SetExportFile(file);
    store::ExportTables& e = store::Export();
    result.tables = {{"E_Design", &e.design}, {"E_Content", &e.content}};
  }
  return result;
}

int Fail(const std::string& text) {
  std::cerr << "velmor-store: " << text << "\n";
  return 1;
}

// Opens the table like the library does; a failure ends the program with 2.
void OpenChecked(Table& table) { support::CheckedOpen(table); }

int Create(const FileTables& file) {
  for (const auto& [name, table] : file.tables) {
    int code = table->Open();
    if (code == velmor::table::kFileNotFound) {
      if (table->Create() != 0) {
        return Fail("cannot create " + name + ": " + table->ErrorText());
      }
      std::cout << name << ": created\n";
    } else if (code == 0 || code == velmor::table::kAlreadyOpen) {
      std::cout << name << ": exists, " << table->Records() << " rows\n";
    } else {
      return Fail("cannot open " + name + ": " + table->ErrorText() + " (" +
                  std::to_string(code) + ")");
    }
    table->Close();
  }
  return 0;
}

// Adds the rows given per table; all or nothing.
int AddRows(const FileTables& file, const std::string& path, const json& document) {
  for (const auto& entry : file.tables) OpenChecked(*entry.second);
  // One transaction for the whole file: a load that fails adds nothing.
  Table& first = *file.tables.front().second;
  if (first.BeginTransaction() != 0) return Fail("cannot start a transaction: " + first.ErrorText());
  size_t added = 0;
  for (const auto& [name, table] : file.tables) {
    auto rows = document.find(name);
    if (rows == document.end()) continue;
    bool contents = velmor::tools::IsContentsTable(*table);
    std::map<int32_t, int32_t> lastSequence;  // per design, for rows without one
    for (size_t i = 0; i < rows->size(); ++i) {
      const json& row = (*rows)[i];
      std::string where = path + ": " + name + " row " + std::to_string(i + 1) + ": ";
      std::string error = velmor::tools::RowToBuffer(row, *table);
      if (error.empty() && contents) {
        store::Contents::Record record(table->Buffer());
        if (!row.contains("SEQUENCENUMBER")) {
          record.SetSEQUENCENUMBER(lastSequence[record.DESIGNNUMBER()] + 1);
        }
        lastSequence[record.DESIGNNUMBER()] = record.SEQUENCENUMBER();
      }
      if (error.empty() && table->Add() != 0) {
        error = table->ErrorText() + " (" + std::to_string(table->ErrorCode()) + ")";
      }
      if (!error.empty()) {
        first.RollbackTransaction();
        return Fail(where + error + "; nothing was loaded");
      }
      ++added;
    }
  }
  if (first.CommitTransaction() != 0) {
    return Fail("saving failed: " + first.ErrorText() + "; nothing was loaded");
  }
  std::cout << "loaded " << added << " rows from " << path << "\n";
  return 0;
}

// FILE.json: an object of tables, each an array of rows.
int Load(const FileTables& file, const std::string& path) {
  std::ifstream in(path);
  if (!in) return Fail("cannot read " + path);
  json document;
  try {
    document = json::parse(in);
  } catch (const json::exception& e) {
    return Fail(path + ": not valid JSON: " + e.what());
  }
  if (!document.is_object()) return Fail(path + ": the top level must be an object of tables");
  for (const auto& item : document.items()) {
    if (item.key().rfind("$", 0) == 0) continue;  // "$comment" and the like
    if (!file.Find(item.key())) {
      return Fail(path + ": unknown table \"" + item.key() + "\" (known: " + file.Names() + ")");
    }
    if (!item.value().is_array()) return Fail(path + ": \"" + item.key() + "\" must be an array of rows");
  }
  return AddRows(file, path, document);
}

// The form `dump` writes: one row a line, all of one table.
int LoadLines(const FileTables& file, const std::string& name, const std::string& path) {
  if (!file.Find(name)) return Fail("unknown table \"" + name + "\" (known: " + file.Names() + ")");
  std::ifstream in(path);
  if (!in) return Fail("cannot read " + path);
  json rows = json::array();
  size_t number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      rows.push_back(json::parse(line));
    } catch (const json::exception& e) {
      return Fail(path + ": line " + std::to_string(number) + " is not valid JSON: " + e.what());
    }
  }
  json document = json::object();
  document[name] = std::move(rows);
  return AddRows(file, path, document);
}

int Dump(const FileTables& file, const std::string& name) {
  Table* table = file.Find(name);
  if (!table) return Fail("unknown table \"" + name + "\" (known: " + file.Names() + ")");
  OpenChecked(*table);
  // The primary key: the first key, except for the contents, whose primary
  // key (design, sequence) is its second.
  int key = velmor::tools::IsContentsTable(*table) ? store::Contents::DESIGNNUMBERSEQ : 0;
  if (table->SetKey(key) != 0) return Fail(name + ": " + table->ErrorText());
  int code;
  while ((code = table->Next()) == 0) {
    std::cout << velmor::tools::BufferToRow(*table).dump(-1, ' ', false, json::error_handler_t::replace)
              << "\n";
  }
  if (code != velmor::table::kRecordNotAvailable) return Fail(name + ": " + table->ErrorText());
  return 0;
}

// Commands that only read never create the file they are asked about.
bool Exists(const FileTables& file) {
  if (file.store && !velmor::table::StoreConnection().empty()) return true;
  std::error_code error;
  if (std::filesystem::is_regular_file(file.path, error)) return true;
  std::cerr << "velmor-store: there is no file " << file.path << "\n";
  return false;
}

// The full check: SQLite's integrity check of the file and every key, then
// each table's layout and keys. Every problem is reported; 3 when there is any.
int Check(const FileTables& file) {
  if (!Exists(file)) return 2;
  std::vector<velmor::table::TableDef> defs;
  for (const auto& entry : file.tables) defs.push_back(entry.second->Def());
  // A server store has no file to look into; its checked opens below verify
  // each table.
  const bool server = file.store && !velmor::table::StoreConnection().empty();
  const std::vector<std::string> problems =
      server ? std::vector<std::string>() : velmor::table::DataFileProblems(file.path, defs, /*readOnly=*/false);
  if (!problems.empty()) {
    for (const std::string& problem : problems) std::cout << file.path << ": " << problem << "\n";
    std::cerr << "velmor-store: " << file.path << " is damaged: " << problems.size()
              << (problems.size() == 1 ? " problem\n" : " problems\n");
    return 3;
  }
  for (const auto& [name, table] : file.tables) {
    OpenChecked(*table);
    std::cout << name << ": ok, " << table->Records() << " rows\n";
  }
  return 0;
}

int List(const FileTables& file) {
  if (!file.store) return Fail("list shows the designs of the store VELMOR1.TPS only, not of " + file.path);
  if (!Exists(file)) return 2;
  store::StoreTables& s = store::Store();
  OpenChecked(s.lTypes);
  OpenChecked(s.layouts);
  OpenChecked(s.bonTypes);
  OpenChecked(s.contents);
  auto type = s.lTypes.RECORD();
  auto design = s.layouts.RECORD();
  s.lTypes.SetKey(store::LTypes::TypeNumberKey);
  int types = 0;
  while (s.lTypes.Next() == 0) {
    ++types;
    int32_t typeNumber = type.TYPENUMBER();
    std::cout << "Report type " << typeNumber << ": " << type.TYPENAME() << "\n";
    std::string details;
    s.bonTypes.Clear();
    s.bonTypes.RECORD().SetTYPENUMBER(typeNumber);
    s.bonTypes.SetKeyAt(store::BonTypes::TYPENUMBERKEY);
    while (s.bonTypes.Next() == 0 && s.bonTypes.RECORD().TYPENUMBER() == typeNumber) {
      details += (details.empty() ? "" : ", ") + s.bonTypes.RECORD().DETAILNAME();
    }
    std::cout << "  details: " << (details.empty() ? "(none)" : details) << "\n";
    s.layouts.Clear();
    design.SetTYPENUMBER(typeNumber);
    s.layouts.SetKeyAt(store::Layouts::TypeKey);
    int designs = 0;
    while (s.layouts.Next() == 0 && design.TYPENUMBER() == typeNumber) {
      ++designs;
      std::vector<store::ContentRecord> records;
      velmor::table::Error error = store::ReadDesign(s.contents, design.DESIGNNUMBER(), records);
      std::cout << "  design " << design.DESIGNNUMBER() << ": " << design.DESIGNNAME() << " ("
                << records.size() << " records"
                << (design.DESIGNNUMBER() == type.STANDARDDESIGN() ? ", standard" : "")
                << (error.code ? ", read error: " + error.text : "") << ")\n";
    }
    if (designs == 0) std::cout << "  no designs\n";
  }
  if (types == 0) std::cout << "no report types\n";
  return 0;
}

int Copy(const std::vector<std::string>& args) {
  std::string from, to;
  bool replace = false;
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--from" && i + 1 < args.size()) from = args[++i];
    else if (args[i] == "--to" && i + 1 < args.size()) to = args[++i];
    else if (args[i] == "--replace") replace = true;
    else return Fail("copy: unknown argument " + args[i]);
  }
  if (from.empty() || to.empty()) return Fail("copy needs --from and --to");
  std::string problem;
  store::StoreLocation source = store::StoreLocation::Parse(from, &problem);
  if (!problem.empty()) return Fail("--from: " + problem);
  // A directory to hold the store may be new.
  std::error_code missing;
  if (!velmor::table::IsConnectionString(to) && !std::filesystem::exists(to, missing) &&
      !std::filesystem::create_directories(to, missing)) {
    return Fail("--to: cannot create the directory " + to + ": " + missing.message());
  }
  store::StoreLocation target = store::StoreLocation::Parse(to, &problem);
  if (!problem.empty()) return Fail("--to: " + problem);
  velmor::table::Error error = store::CopyStore(source, target, replace, [](const std::string& name, int64_t rows) {
    std::cout << name << ": " << rows << " rows\n";
  });
  if (error.code != 0) {
    std::cerr << "velmor-store: copy from " << source.Shown() << " to " << target.Shown() << " failed: "
              << error.text << "; the target is unchanged"
              << (error.text.rfind("the target already holds", 0) == 0 ? " (--replace overwrites a target's records)" : "")
              << "\n";
    return error.code == velmor::table::kLayoutMismatch ? 1 : 2;
  }
  std::cout << "copied the store from " << source.Shown() << " to " << target.Shown() << "\n";
  return 0;
}

// versions list|show|restore DESIGN [VERSION] on the store.
int Versions(const FileTables& file, const std::vector<std::string>& args) {
  if (!file.store) return Fail("versions are kept in the store VELMOR1.TPS only, not in " + file.path);
  const std::string& action = args[1];
  auto number = [](const std::string& text, int32_t& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed <= 0 || parsed > INT32_MAX) return false;
    value = int32_t(parsed);
    return true;
  };
  int32_t design = 0, version = 0;
  if (!number(args[2], design)) return Fail("versions: not a design number: " + args[2]);
  const bool needsVersion = action == "show" || action == "restore";
  if (needsVersion != (args.size() == 4)) {
    return Fail("versions " + action + (needsVersion ? " needs DESIGN VERSION" : " takes DESIGN only"));
  }
  if (needsVersion && !number(args[3], version)) return Fail("versions: not a version number: " + args[3]);
  if (!Exists(file)) return 2;
  store::StoreTables& s = store::Store();
  OpenChecked(s.contents);
  OpenChecked(s.layouts);
  s.layouts.Clear();
  s.layouts.RECORD().SetDESIGNNUMBER(design);
  if (s.layouts.Get(store::Layouts::DesignNumberKey) != 0) return Fail("there is no design " + args[2]);
  const std::string name = s.layouts.RECORD().DESIGNNAME();

  store::VersionTables tables(s.contents);
  velmor::table::Error error = tables.OpenExisting();
  if (error.code == velmor::table::kFileNotFound) {
    if (action == "list") {
      std::cout << "design " << design << ": " << name << ": no versions kept\n";
      return 0;
    }
    return Fail("design " + args[2] + " has no version " + args[3]);
  }
  if (error.code != 0) return Fail("cannot open the versions: " + error.text);
  if (action == "list") {
    std::vector<store::VersionInfo> versions;
    if (error = store::ListVersions(tables, design, versions); error.code != 0) return Fail(error.text);
    std::cout << "design " << design << ": " << name << ": " << versions.size()
              << (versions.size() == 1 ? " version\n" : " versions\n");
    for (const store::VersionInfo& v : versions) {
      std::cout << "  version " << v.version << ": kept " << v.keptAt << " UTC by " << v.login << "@" << v.host
                << (v.kind == 'R' ? " (restore)" : "") << ", " << v.controls
                << (v.controls == 1 ? " control\n" : " controls\n");
    }
    return 0;
  }
  if (action == "show") {
    std::vector<store::ContentRecord> records;
    if (error = store::ReadVersion(tables, design, version, records); error.code != 0) {
      return Fail(error.code == velmor::table::kRecordNotFound ? "design " + args[2] + " has no version " + args[3]
                                                               : error.text);
    }
    store::StoreTable<store::Contents> row;
    for (const store::ContentRecord& record : records) {
      row.Clear();
      auto buffer = row.RECORD();
      buffer.SetDESIGNNUMBER(design);
      buffer.SetSEQUENCENUMBER(record.sequenceNumber);
      buffer.SetRECORDTYPE(std::string(1, record.recordType));
      buffer.SetBCTYPE(record.bcType);
      std::memcpy(buffer.THEDATA(), record.data.data(), record.data.size());
      std::cout << velmor::tools::BufferToRow(row).dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
    }
    return 0;
  }
  tables.heads.Close();
  tables.data.Close();
  if (error = store::RestoreVersion(s.contents, design, version); error.code != 0) {
    return Fail("restoring version " + args[3] + " of design " + args[2] + " failed: " +
                (error.code == velmor::table::kRecordNotFound ? "there is no such version" : error.text) +
                "; the design is unchanged");
  }
  std::cout << "design " << design << ": " << name << ": version " << version
            << " restored" << (store::KeepVersionsLimit() > 0 ? "; the records it replaced are kept as a version" : "")
            << "\n";
  return 0;
}

int Usage() {
  std::cerr << "usage: velmor-store [--file FILE] create | load FILE.json | load TABLE ROWS.jsonl\n"
               "       | dump TABLE | check | list (the store only)\n"
               "       velmor-store copy --from FROM --to TO [--replace]\n"
               "       velmor-store versions list DESIGN | show DESIGN VERSION | restore DESIGN VERSION\n"
               "  works on VELMOR1.TPS in the current directory, or in the directory or on the server\n"
               "  store that VELMOR_STORE names (a server also through velmors.ini); FILE may be RptNew1\n"
               "  or an export file\n";
  return 1;
}


int Dispatch(std::vector<std::string> args) {
  std::string file = "Velmor1";
  if (args.size() >= 2 && args[0] == "--file") {
    file = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return Usage();
  const std::string& command = args[0];
  if (command == "copy") return Copy(args);
  FileTables tables = TablesOf(file);
  if (command == "create" && args.size() == 1) return Create(tables);
  if (command == "load" && args.size() == 2) return Load(tables, args[1]);
  if (command == "load" && args.size() == 3) return LoadLines(tables, args[1], args[2]);
  if (command == "dump" && args.size() == 2) return Dump(tables, args[1]);
  if (command == "check" && args.size() == 1) return Check(tables);
  if (command == "list" && args.size() == 1) return List(tables);
  if (command == "versions" && args.size() >= 3 && args.size() <= 4 &&
      (args[1] == "list" || args[1] == "show" || args[1] == "restore")) {
    return Versions(tables, args);
  }
  return Usage();
}

}  // namespace

int main(int argc, char** argv) {
  velmor::platform::SetHaltHandler([](int, const std::string& text) {
    std::cerr << "velmor-store: " << text << "\n";
    std::exit(2);
  });
  return Dispatch(std::vector<std::string>(argv + 1, argv + argc));
}
