// SPDX-License-Identifier: Apache-2.0
// Kill rounds for recovery, shared by the suite (a few rounds) and
// bench_recovery_kill (many): the Qt designer runs a script of random edits
// (the INVOICE text of the sample invoice moved left or down one step at a
// time, with random pauses), is killed (SIGKILL) at a random moment, started
// again answering Recover and saving; the design it saved must be the state
// after the last change that was at least two seconds old at the kill, or a
// later one, and exactly one of the states the edits went through.
//
// Times: a change counts from the moment its "done" line reached the rig,
// which is after it was made, so a change the rig takes for two seconds old
// is at least that old.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace velmor::shell::kill_rounds {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline constexpr int kStep = 40;  // the design's step: one key moves the text by it

struct Run {
  int exitCode = -1;  // -1 killed
  std::string out;
  std::vector<std::pair<std::string, Clock::time_point>> lines;  // with when each arrived
};

// Runs argv with `env` added; kills it at `killAt` unless it ended first.
inline Run Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 std::optional<Clock::time_point> killAt, const std::string& cwd = {}) {
  Run run;
  int out[2];
  if (pipe(out) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(out[0]);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    for (const std::string& setting : env) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(out[1]);
  std::string partial;
  bool killed = false;
  for (;;) {
    int timeout = -1;
    if (killAt && !killed) {
      timeout = int(std::chrono::duration_cast<std::chrono::milliseconds>(*killAt - Clock::now()).count());
      if (timeout <= 0) {
        kill(child, SIGKILL);
        killed = true;
        timeout = -1;
      }
    }
    pollfd fd{out[0], POLLIN, 0};
    const int ready = poll(&fd, 1, timeout < 0 ? -1 : std::min(timeout, 5));
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    const auto now = Clock::now();
    run.out.append(buffer, size_t(n));
    partial.append(buffer, size_t(n));
    for (size_t end; (end = partial.find('\n')) != std::string::npos;) {
      run.lines.emplace_back(partial.substr(0, end), now);
      partial.erase(0, end + 1);
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

struct Outcome {
  int changesMade = 0;      // "done" lines seen before the kill
  int oldEnough = 0;        // of them, at least two seconds old at the kill
  int recovered = -1;       // the state the saved design is in; -1 none of them
  bool offered = false;     // the restart offered a recovery
  bool partLeft = false;    // the kill landed in a write of the recovery file
  bool ok = false;
  std::string problem;
};

class Rig {
 public:
  // designer: velmor-designer; store: velmor-store; directory: empty, for
  // the rounds; server: a connection string, or "" for a store file.
  Rig(std::string designer, std::string storeTool, std::string samples, fs::path directory, std::string server)
      : designer_(std::move(designer)), storeTool_(std::move(storeTool)), samples_(std::move(samples)),
        directory_(std::move(directory)), server_(std::move(server)) {}

  // Makes the sample store (once) and reads where the text starts.
  std::string Prepare() {
    fs::create_directories(directory_ / "pristine");
    if (Tool({"create"}, directory_ / "pristine", false).exitCode != 0) return "cannot create the store";
    if (Tool({"load", samples_}, directory_ / "pristine", false).exitCode != 0) return "cannot load the samples";
    if (!TextAt(directory_ / "pristine", false, x0_, y0_)) return "no INVOICE text in design 1";
    return {};
  }

  Outcome Round(std::mt19937& random) {
    Outcome outcome;
    const fs::path round = directory_ / "round";
    fs::remove_all(round);
    fs::create_directories(round);
    // Every round starts from the sample store.
    if (server_.empty()) {
      fs::copy_file(directory_ / "pristine" / "VELMOR1.TPS", round / "VELMOR1.TPS");
    } else if (Tool({"copy", "--from", (directory_ / "pristine").string(), "--to", server_, "--replace"}, round,
                    false)
                   .exitCode != 0) {
      outcome.problem = "cannot reset the server store";
      return outcome;
    }

    // Random edits: each moves the text left or down, then a pause.
    std::uniform_int_distribution<int> changes(3, 14), pause(0, 900), longPause(2100, 3200), coin(0, 3);
    const int count = changes(random);
    std::ostringstream script;
    script << "run designer 1\n";
    for (int i = 0; i < 8; ++i) script << "key tab\n";  // the INVOICE text
    std::vector<std::pair<int, int>> states{{0, 0}};      // (left steps, down steps) after each change
    int total = 300;                                      // ms: the start
    for (int i = 1; i <= count; ++i) {
      const bool left = coin(random) % 2 == 0;
      states.push_back({states.back().first + (left ? 1 : 0), states.back().second + (left ? 0 : 1)});
      const int wait = coin(random) == 0 ? longPause(random) : pause(random);
      total += wait + 20;
      script << "key " << (left ? "left" : "down") << "\necho done " << i << "\nwait " << wait << "\n";
    }
    script << "wait 60000\n";
    std::ofstream(round / "edit.txt") << script.str();

    std::uniform_int_distribution<int> moment(0, total);
    const auto start = Clock::now();
    const auto killAt = start + std::chrono::milliseconds(moment(random));
    const Run edit = Spawn({designer_, "--script", (round / "edit.txt").string(), "--dir", round.string()}, Env(round),
                           killAt);
    for (const auto& [line, when] : edit.lines) {
      if (line.rfind("done ", 0) != 0) continue;
      ++outcome.changesMade;
      if (when + std::chrono::seconds(2) <= killAt) outcome.oldEnough = std::stoi(line.substr(5));
    }
    for (const auto& entry : fs::directory_iterator(round)) {
      if (entry.path().string().ends_with(".recovery.part")) outcome.partLeft = true;
    }

    std::ofstream(round / "recover.txt") << "run THEREPORTDESIGNER\nanswer recover\npress 5\nclose\n";
    bool hasFile = false;
    for (const auto& entry : fs::directory_iterator(round)) {
      if (entry.path().extension() == ".recovery") hasFile = true;
    }
    if (hasFile) {
      const Run again = Spawn({designer_, "--script", (round / "recover.txt").string(), "--dir", round.string()},
                              Env(round), std::nullopt);
      outcome.offered = again.out.find("caption \"Unsaved changes found\"") != std::string::npos;
      if (!outcome.offered || again.exitCode != 0) {
        outcome.problem = "the restart did not recover (exit " + std::to_string(again.exitCode) + ")";
        return outcome;
      }
    }
    int x = 0, y = 0;
    if (!TextAt(round, !server_.empty(), x, y)) {
      outcome.problem = "the design has no INVOICE text after the restart";
      return outcome;
    }
    const std::pair<int, int> steps{(x0_ - x) / kStep, (y - y0_) / kStep};
    for (size_t i = 0; i < states.size(); ++i) {
      if (states[i] == steps && (x0_ - x) % kStep == 0 && (y - y0_) % kStep == 0) outcome.recovered = int(i);
    }
    if (outcome.recovered < 0) {
      outcome.problem = "the saved design is none of the states the edits went through";
    } else if (outcome.recovered < outcome.oldEnough) {
      outcome.problem = "recovered state " + std::to_string(outcome.recovered) + ", but change " +
                        std::to_string(outcome.oldEnough) + " was two seconds old at the kill";
    } else {
      outcome.ok = true;
    }
    return outcome;
  }

 private:
  std::vector<std::string> Env(const fs::path& round) const {
    std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "VELMOR_RECOVERY_DIR=" + round.string()};
    if (!server_.empty()) env.push_back("VELMOR_STORE=" + server_);
    return env;
  }
  Run Tool(std::vector<std::string> arguments, const fs::path& where, bool onServer) const {
    arguments.insert(arguments.begin(), storeTool_);
    return Spawn(arguments, {onServer ? "VELMOR_STORE=" + server_ : "VELMOR_STORE="}, std::nullopt, where.string());
  }
  bool TextAt(const fs::path& where, bool onServer, int& x, int& y) const {
    const Run dump = Tool({"dump", "Contents"}, where, onServer);
    std::istringstream lines(dump.out);
    for (std::string line; std::getline(lines, line);) {
      const nlohmann::json row = nlohmann::json::parse(line, nullptr, false);
      if (row.is_discarded() || row.value("DESIGNNUMBER", 0) != 1 || !row.contains("data")) continue;
      if (row["data"].value("text", "") != "INVOICE") continue;
      x = row["data"].value("left", 0);
      y = row["data"].value("top", 0);
      return true;
    }
    return false;
  }

  std::string designer_, storeTool_, samples_;
  fs::path directory_;
  std::string server_;
  int x0_ = 0, y0_ = 0;
};

}  // namespace velmor::shell::kill_rounds
