// SPDX-License-Identifier: Apache-2.0
// bench_recovery_kill [ROUNDS] [CONNECTION]: runs the Qt designer (offscreen)
// on a script of random edits with random pauses, kills it (SIGKILL) at a
// random moment, starts it again answering Recover and saving, and checks
// that the saved design is the state after the last change that was at
// least two seconds old at the kill, or a later one (tests/shell/recovery_kill.h).
// On the store file of a fresh directory, or on the server store CONNECTION
// names (its tables are replaced by the sample store's each round). Prints
// how the rounds went; exits 1 when any round failed.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "tests/shell/recovery_kill.h"

int main(int argc, char** argv) {
  namespace kr = velmor::shell::kill_rounds;
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
  const std::string server = argc > 2 ? argv[2] : "";
  char pattern[] = "/tmp/velmor-recovery-kill-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  kr::Rig rig(VELMOR_DESIGNER, VELMOR_STORE_TOOL, VELMOR_SAMPLES, pattern, server);
  if (const std::string problem = rig.Prepare(); !problem.empty()) {
    std::fprintf(stderr, "bench_recovery_kill: %s\n", problem.c_str());
    return 2;
  }
  std::printf("store: %s\n", server.empty() ? "a file" : "a server");
  std::mt19937 random(20270105);
  int failed = 0, offered = 0, parts = 0, beyond = 0, none = 0;
  std::map<int, int> lag;  // recovered state minus the one that had to be there
  for (int round = 0; round < rounds; ++round) {
    const kr::Outcome outcome = rig.Round(random);
    offered += outcome.offered;
    parts += outcome.partLeft;
    if (outcome.changesMade == 0) ++none;
    if (outcome.ok) {
      ++lag[outcome.recovered - outcome.oldEnough];
      if (outcome.recovered > outcome.oldEnough) ++beyond;
    } else {
      ++failed;
      std::printf("round %d: %s (changes made %d, two seconds old %d, recovered %d)\n", round,
                  outcome.problem.c_str(), outcome.changesMade, outcome.oldEnough, outcome.recovered);
    }
  }
  std::printf("rounds %d, killed before the first change %d, recovery offered %d\n", rounds, none, offered);
  std::printf("killed while a recovery file was being written (its temporary file left): %d\n", parts);
  std::printf("recovered state past the last two-second-old change: %d rounds\n", beyond);
  for (const auto& [ahead, count] : lag) std::printf("  %d changes ahead: %d rounds\n", ahead, count);
  std::printf("rounds failed: %d\n", failed);
  std::filesystem::remove_all(pattern);
  return failed == 0 ? 0 : 1;
}
