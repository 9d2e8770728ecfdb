// SPDX-License-Identifier: Apache-2.0
// Kill rounds of the new-reports update: a designer (velmor-headless running
// THEREPORTDESIGNER) starts on a store with an update file and is killed with
// SIGKILL at a random moment of its backup and copy; then the designer starts
// again, answering every question with its default (Yes), and must leave a
// whole store: either the old one or the updated one, nothing in between.
// Shared by the suite (a few rounds) and bench/update (many).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/table/table.h"
#include "store/tables.h"

extern char** environ;

namespace velmor::exchange::kill_rounds {

namespace fs = std::filesystem;

// Every record of every table of the file, as bytes, by table name.
using Snapshot = std::map<std::string, std::vector<std::string>>;

inline Snapshot Read(const std::string& file, const std::vector<table::TableDef>& defs) {
  Snapshot snapshot;
  for (table::TableDef def : defs) {
    const std::string tableName = def.tableName;
    def.name = file + "\\!" + tableName;
    table::Table t(def);
    auto& rows = snapshot[tableName];
    if (t.Open() != 0) {
      rows.push_back("cannot open: " + t.ErrorText());
      continue;
    }
    t.SetStart();
    while (t.Next() == 0)
      rows.emplace_back(reinterpret_cast<const char*>(t.Buffer()), t.RecordSize());
  }
  return snapshot;
}

struct Sizes {
  int contents = 4000;  // store Contents rows
  int fields = 1500;    // AllFields rows in the store and in the update file
};

// Writes a store and an update file into directory.
inline void MakeFiles(const fs::path& directory, const Sizes& sizes) {
  const std::string store = (directory / "VELMOR1.TPS").string();
  const std::string update = (directory / "RPTNEW1.TPS").string();
  auto fill = [](const std::string& file, const char* table, const char* prefix, int count,
                 auto set) {
    table::TableDef def;
    if (std::string(table) == "LTypes") def = store::LTypes::Def(file + "\\!LTypes", prefix);
    if (std::string(table) == "FonTypes") def = store::FonTypes::Def(file + "\\!FonTypes", prefix);
    if (std::string(table) == "BonTypes") def = store::BonTypes::Def(file + "\\!BonTypes", prefix);
    if (std::string(table) == "AllFields")
      def = store::AllFields::Def(file + "\\!AllFields", prefix);
    if (std::string(table) == "Layouts") def = store::Layouts::Def(file + "\\!Layouts", prefix);
    if (std::string(table) == "Contents") def = store::Contents::Def(file + "\\!Contents", prefix);
    if (std::string(table) == "PaperFor") def = store::PaperFor::Def(file + "\\!PaperFor", prefix);
    table::Table t(def);
    if (t.Create() != 0 || t.Open() != 0 || t.BeginTransaction() != 0)
      throw std::runtime_error(t.ErrorText());
    for (int i = 1; i <= count; ++i) {
      t.Clear();
      set(t, i);
      if (t.Add() != 0) throw std::runtime_error(t.ErrorText());
    }
    if (t.CommitTransaction() != 0) throw std::runtime_error(t.ErrorText());
  };
  auto types = [](const char* name) {
    return [name](table::Table& t, int i) {
      store::LTypes::Record r(t.Buffer());
      r.SetTYPENUMBER(i);
      r.SetTYPENAME(std::string(name) + " " + std::to_string(i));
    };
  };
  auto fields = [](const char* name) {
    return [name](table::Table& t, int i) {
      store::AllFields::Record r(t.Buffer());
      r.SetFIELDNUMBER(i);
      r.SetFIELDNAME(std::string(name) + std::to_string(i));
      r.SetPICTURE("@n9");
    };
  };
  auto fonTypes = [](int type) {
    return [type](table::Table& t, int i) {
      store::FonTypes::Record r(t.Buffer());
      r.SetTYPENUMBER(type);
      r.SetFIELDNUMBER(i);
    };
  };
  auto bonTypes = [](const char* name) {
    return [name](table::Table& t, int i) {
      store::BonTypes::Record r(t.Buffer());
      r.SetTYPENUMBER(1);
      r.SetDETAILNUMBER(static_cast<uint8_t>(i));
      r.SetDETAILNAME(std::string(name) + " " + std::to_string(i));
    };
  };
  fill(store, "LTypes", "R_T", 5, types("Old type"));
  fill(store, "FonTypes", "R_O", sizes.fields, fonTypes(1));
  fill(store, "BonTypes", "R_B", 3, bonTypes("Old detail"));
  fill(store, "AllFields", "R_F", sizes.fields, fields("OLD:F"));
  fill(store, "PaperFor", "R_P", 1,
       [](table::Table& t, int) { store::PaperFor::Record(t.Buffer()).SetFORMATNAME("A4"); });
  fill(store, "Layouts", "R_D", 20, [](table::Table& t, int i) {
    store::Layouts::Record r(t.Buffer());
    r.SetDESIGNNUMBER(i);
    r.SetTYPENUMBER(1 + i % 5);
    r.SetDESIGNNAME("Design " + std::to_string(i));
  });
  fill(store, "Contents", "R_C", sizes.contents, [&](table::Table& t, int i) {
    store::Contents::Record r(t.Buffer());
    r.SetDESIGNNUMBER(1 + (i - 1) * 20 / sizes.contents);
    r.SetSEQUENCENUMBER(i);
    r.SetRECORDTYPE("C");
    r.SetBCTYPE(5);
  });
  fill(update, "LTypes", "I_T", 3, types("New type"));
  fill(update, "FonTypes", "I_O", sizes.fields, fonTypes(2));
  fill(update, "BonTypes", "I_B", 2, bonTypes("New detail"));
  fill(update, "AllFields", "I_F", sizes.fields, fields("NEW:F"));
}

// What a round found after the second start.
struct Outcome {
  bool killed = false;       // the first start was killed before it ended
  std::string killedDuring;  // "start", "backup", "copy", "after" (by the files left)
  bool killedAgain = false;  // the next start was killed too
  std::string killedAgainDuring;
  int secondExit = -1;                // exit status of the last start, never killed
  std::string state;                  // "old", "updated" or what is wrong
  std::vector<std::string> problems;  // of the store after the second start
  bool whole() const {
    return secondExit == 0 && problems.empty() && (state == "old" || state == "updated");
  }
};

class Rig {
 public:
  // headless: the velmor-headless program. Builds the files in directory.
  Rig(std::string headless, fs::path directory, Sizes sizes = {})
      : headless_(std::move(headless)), directory_(std::move(directory)) {
    fs::create_directories(directory_ / "template");
    MakeFiles(directory_ / "template", sizes);
    const std::string store = (directory_ / "template" / "VELMOR1.TPS").string();
    const std::string update = (directory_ / "template" / "RPTNEW1.TPS").string();
    const auto defs = store::StoreDefs();
    old_ = Read(store, defs);
    updated_ = old_;
    const Snapshot carried = Read(update, {store::LTypes::Def(), store::FonTypes::Def(),
                                           store::BonTypes::Def(), store::AllFields::Def()});
    for (const auto& [name, rows] : carried) updated_[name] = rows;
    std::ofstream(directory_ / "start.txt") << "run THEREPORTDESIGNER\n";
  }

  // Time of one whole designer start with the update, for choosing kill moments.
  std::chrono::microseconds Calibrate() {
    const fs::path round = Fresh("calibrate");
    const auto begin = std::chrono::steady_clock::now();
    Wait(Start(round));
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 begin);
  }

  // killAgainAfter (when not zero): the start after the kill is killed too,
  // in its restore or its update, and the designer started a third time.
  Outcome Round(int number, std::chrono::microseconds killAfter,
                std::chrono::microseconds killAgainAfter = {}) {
    const fs::path round = Fresh("round-" + std::to_string(number));
    Outcome outcome;
    outcome.killed = StartAndKill(round, killAfter);
    outcome.killedDuring = Phase(round);
    if (killAgainAfter.count() > 0) {
      outcome.killedAgain = StartAndKill(round, killAgainAfter);
      outcome.killedAgainDuring = Phase(round);
    }
    outcome.secondExit = Wait(Start(round));
    const std::string store = (round / "VELMOR1.TPS").string();
    outcome.problems = table::DataFileProblems(store, store::StoreDefs(), /*readOnly=*/true);
    const Snapshot now = Read(store, store::StoreDefs());
    outcome.state = now == old_ ? "old" : now == updated_ ? "updated" : "neither old nor updated";
    for (const auto& entry : fs::directory_iterator(round)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".part-") != std::string::npos)
        outcome.problems.push_back("left behind: " + name);
      if (name == "VELMOR1.TPB") outcome.problems.push_back("the backup is still there");
    }
    if (outcome.whole()) fs::remove_all(round);
    return outcome;
  }

  // A round's directory holding fresh copies of the store and the update file.
  fs::path Fresh(const std::string& name) {
    const fs::path round = directory_ / name;
    fs::remove_all(round);
    fs::create_directories(round);
    for (const char* file : {"VELMOR1.TPS", "RPTNEW1.TPS"})
      fs::copy_file(directory_ / "template" / file, round / file);
    return round;
  }

  // True when the start was killed before it ended.
  bool StartAndKill(const fs::path& round, std::chrono::microseconds after) {
    const pid_t pid = Start(round);
    std::this_thread::sleep_for(after);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != 0) return false;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
  }

  // Which part of the update the files show it was in.
  static std::string Phase(const fs::path& round) {
    bool part = false;
    for (const auto& entry : fs::directory_iterator(round)) {
      if (entry.path().filename().string().find(".part-") != std::string::npos) part = true;
    }
    if (part) return "backup";
    if (fs::exists(round / "VELMOR1.TPB")) return "copy";
    return fs::exists(round / "RPTNEW1.TPS") ? "start" : "after";
  }

  // Starts the designer in round (its output goes nowhere).
  pid_t Start(const fs::path& round) {
    const std::string dir = round.string();
    const std::string script = (directory_ / "start.txt").string();
    std::vector<std::string> args{headless_, "--dir", dir, script};
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, headless_.c_str(), &actions, nullptr, argv.data(), environ) != 0)
      pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  static int Wait(pid_t pid) {
    if (pid <= 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const Snapshot& updated() const { return updated_; }

 private:

  std::string headless_;
  fs::path directory_;
  Snapshot old_;
  Snapshot updated_;
};

}  // namespace velmor::exchange::kill_rounds
