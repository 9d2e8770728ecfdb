// SPDX-License-Identifier: Apache-2.0
// bench_update_kill [ROUNDS] [CONTENTS FIELDS]: kills a designer start with
// the new-reports update at random moments (SIGKILL, uniform over one whole
// start; every second round the next start too), starts the designer again
// answering Yes to everything, and checks
// that the store is whole: the old one or the updated one. Prints where the
// kills landed and the outcomes; exits 1 when any round left a store that is
// not whole (its directory is kept under the printed path).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "tests/exchange/update_kill.h"

int main(int argc, char** argv) {
  namespace kr = velmor::exchange::kill_rounds;
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 100;
  kr::Sizes sizes;
  if (argc > 3) sizes = {std::atoi(argv[2]), std::atoi(argv[3])};
  char pattern[] = "/tmp/velmor-update-kill-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 2;
  const std::filesystem::path directory = pattern;
  kr::Rig rig(VELMOR_HEADLESS, directory, sizes);
  const auto whole = rig.Calibrate();
  std::printf("store: %d contents rows, %d fields; one designer start with the update: %.1f ms\n",
              sizes.contents, sizes.fields, whole.count() / 1000.0);
  std::mt19937 random(20261224);
  std::uniform_int_distribution<long> moment(0, whole.count() * 11 / 10);
  std::map<std::string, int> during, againDuring, states;
  int killed = 0, killedAgain = 0, broken = 0;
  for (int round = 0; round < rounds; ++round) {
    // Every second round the start after the kill is killed as well (in its
    // restore or its update).
    const auto first = std::chrono::microseconds(moment(random));
    const auto again =
        round % 2 ? std::chrono::microseconds(moment(random)) : std::chrono::microseconds{};
    const kr::Outcome outcome = rig.Round(round, first, again);
    killed += outcome.killed;
    killedAgain += outcome.killedAgain;
    ++during[outcome.killed ? outcome.killedDuring : "not killed (ended first)"];
    if (outcome.killedAgain) ++againDuring[outcome.killedAgainDuring];
    ++states[outcome.state];
    if (!outcome.whole()) {
      ++broken;
      std::printf("round %d (killed during %s): exit %d, %s", round, outcome.killedDuring.c_str(),
                  outcome.secondExit, outcome.state.c_str());
      for (const auto& problem : outcome.problems) std::printf("; %s", problem.c_str());
      std::printf("\n");
    }
  }
  std::printf("rounds %d, killed %d, the next start killed too %d\n", rounds, killed, killedAgain);
  for (const auto& [phase, count] : during)
    std::printf("  killed during %s: %d\n", phase.c_str(), count);
  for (const auto& [phase, count] : againDuring)
    std::printf("  next start killed during %s: %d\n", phase.c_str(), count);
  for (const auto& [state, count] : states)
    std::printf("  store afterwards %s: %d\n", state.c_str(), count);
  std::printf("stores not whole: %d\n", broken);
  if (broken == 0)
    std::filesystem::remove_all(directory);
  else
    std::printf("kept: %s\n", directory.c_str());
  return broken == 0 ? 0 : 1;
}
