// SPDX-License-Identifier: Apache-2.0
// table_peer <step>...: runs each step on the designs table of VELMOR1.TPS in
// the working directory and prints "<step> <code>" after it, so a test in
// another process can watch. Steps:
//   open, opendeny, close, hold, release, begin, commit, records,
//   get:N (by design number), add:N, put:NAME (the record last read),
//   recover:S (Send "Recover=S"), ready (prints "ready"), wait (reads a line
//   from standard input), sleep:MS.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include "defs.h"

using namespace velmor::table;
using namespace velmor::table::testing;

int main(int argc, char** argv) {
  SetBusyTimeout(100);
  Table designs(DesignDef());
  for (int i = 1; i < argc; ++i) {
    std::string step = argv[i];
    std::string name = step.substr(0, step.find(':'));
    std::string argument = step.find(':') == std::string::npos ? "" : step.substr(step.find(':') + 1);
    int code = 0;
    if (name == "open") code = designs.Open();
    else if (name == "opendeny") code = designs.Open(OpenMode::kDenyWrite);
    else if (name == "close") code = designs.Close();
    else if (name == "hold") code = designs.Hold();
    else if (name == "release") code = designs.Release();
    else if (name == "begin") code = designs.BeginTransaction();
    else if (name == "commit") code = designs.CommitTransaction();
    else if (name == "records") code = static_cast<int>(designs.Records());
    else if (name == "recover") code = designs.Send("Recover=" + argument);
    else if (name == "get" || name == "add") {
      designs.Clear();
      designs.SetLong(kNumber, std::stoi(argument));
      designs.SetLong(kType, 1);
      designs.SetString(kName, "Peer " + argument);
      code = name == "get" ? designs.Get(kByNumber) : designs.Add();
    } else if (name == "put") {
      designs.SetString(kName, argument);
      code = designs.Put();
    } else if (name == "ready") {
      std::cout << "ready" << std::endl;
      continue;
    } else if (name == "wait") {
      std::string line;
      std::getline(std::cin, line);
    } else if (name == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argument)));
    } else {
      std::cerr << "unknown step " << step << "\n";
      return 2;
    }
    std::cout << step << " " << code << std::endl;
  }
  return 0;
}
