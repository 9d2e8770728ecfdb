// SPDX-License-Identifier: Apache-2.0
// What the five programs share on their command line: --help and --version,
// "--option=value" as well as "--option value", one exit code for a command
// line that is not understood, and the help text the man pages and the bash
// completion are made from.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmor::tools {

// Every program ends with this code when its command line is not
// understood (sysexits' EX_USAGE: no program uses it for anything else).
inline constexpr int kExitUsage = 64;

// Every program ends with this code when the design store cannot be used:
// damaged, out of reach, or refused by its server.
inline constexpr int kExitStore = 2;

struct HelpOption {
  std::string names;  // "--store DIR", "-h, --help"
  std::string text;   // one line
};

struct HelpText {
  std::string program;               // "velmor-store"
  std::string summary;               // one line: what the program does
  std::vector<std::string> usage;    // synopsis lines after the program's name
  std::vector<std::string> about;    // paragraphs after the synopsis
  std::vector<HelpOption> options;   // --help and --version are added
  std::vector<std::pair<int, std::string>> exitCodes;  // the usage code is added
  std::vector<std::pair<std::string, std::string>> environment;
};

// The --help text: synopsis, paragraphs, then "Options:", "Exit status:"
// and "Environment:", each entry on a line of its own.
std::string FormatHelp(const HelpText& help);

// "velmor-store (Velmor) 0.1.0" and the licence.
std::string FormatVersion(const std::string& program);

// The command line with every "--option=value" before a "--" split in two.
std::vector<std::string> SplitArguments(int argc, char** argv);

// The split command line, also as argc and argv (null-terminated) for the
// parsers and Qt that want them.
class CommandLine {
 public:
  CommandLine(int argc, char** argv);
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  const std::vector<std::string>& arguments() const { return arguments_; }
  int& argc() { return argc_; }
  char** argv() { return argv_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<char*> argv_;
  int argc_ = 0;
};

// Prints the help or the version to standard output when the command line
// asks for one (before any "--"), and returns 0 for the program to end with.
std::optional<int> AnswerHelpOrVersion(const std::vector<std::string>& arguments, const HelpText& help);

// "PROGRAM: problem" and a pointer to --help on standard error; returns
// kExitUsage.
int UsageError(const std::string& program, const std::string& problem);

}  // namespace velmor::tools
