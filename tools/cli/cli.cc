// SPDX-License-Identifier: Apache-2.0
#include "tools/cli/cli.h"

#include <cstdio>
#include <iostream>

namespace velmor::tools {

namespace {

// Option names in a column this wide; a longer name puts its text on the
// same line after two spaces, which help2man reads the same way.
constexpr size_t kNameColumn = 28;
constexpr size_t kWidth = 79;

// `text` in lines of at most kWidth columns, the first starting at column
// `first`, the others indented by `indent`; a word longer than a line keeps
// a line of its own.
std::string Wrap(const std::string& text, size_t first, size_t indent) {
  std::string out;
  size_t column = first;
  size_t start = 0;
  bool lineEmpty = true;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    if (!lineEmpty && column + 1 + word.size() > kWidth) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
  }
  return out;
}

void AppendEntry(std::string& out, const std::string& names, const std::string& text) {
  out += "  " + names;
  size_t column = names.size() + 2;
  if (column + 2 <= kNameColumn) {
    out.append(kNameColumn - column, ' ');
    column = kNameColumn;
  } else {
    out += "  ";
    column += 2;
  }
  out += Wrap(text, column, kNameColumn) + "\n";
}

}  // namespace

std::string FormatHelp(const HelpText& help) {
  std::string out;
  for (size_t i = 0; i < help.usage.size(); ++i) {
    const size_t indent = 7 + help.program.size() + 1;  // "Usage: " and the name
    out += (i == 0 ? "Usage: " : "  or:  ") + help.program + " " + Wrap(help.usage[i], indent, indent) + "\n";
  }
  out += Wrap(help.summary, 0, 0) + "\n";
  for (const std::string& paragraph : help.about) out += "\n" + Wrap(paragraph, 0, 0) + "\n";
  out += "\nOptions:\n";
  for (const HelpOption& option : help.options) AppendEntry(out, option.names, option.text);
  AppendEntry(out, "-h, --help", "show this help and exit");
  AppendEntry(out, "--version", "show the version and exit");
  out += "\nLong options take their value as --option=VALUE or --option VALUE.\n";
  out += "\nExit status:\n";
  bool usageListed = false;
  for (const auto& [code, text] : help.exitCodes) {
    if (!usageListed && code > kExitUsage) {
      AppendEntry(out, std::to_string(kExitUsage), "the command line is not understood");
      usageListed = true;
    }
    AppendEntry(out, std::to_string(code), text);
  }
  if (!usageListed) AppendEntry(out, std::to_string(kExitUsage), "the command line is not understood");
  if (!help.environment.empty()) {
    out += "\nEnvironment:\n";
    for (const auto& [name, text] : help.environment) AppendEntry(out, name, text);
  }
  return out;
}

std::string FormatVersion(const std::string& program) {
  return program + " (Velmor) " VELMOR_VERSION "\n"
         "Licensed under the Apache License, Version 2.0.\n";
}

std::vector<std::string> SplitArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  bool options = true;
  for (int i = 0; i < argc; ++i) {
    std::string argument = argv[i];
    if (i > 0 && options && argument == "--") options = false;
    const size_t equals = argument.find('=');
    if (i > 0 && options && argument.rfind("--", 0) == 0 && equals != std::string::npos && equals > 2) {
      arguments.push_back(argument.substr(0, equals));
      arguments.push_back(argument.substr(equals + 1));
    } else {
      arguments.push_back(std::move(argument));
    }
  }
  return arguments;
}

CommandLine::CommandLine(int argc, char** argv) : arguments_(SplitArguments(argc, argv)) {
  for (std::string& argument : arguments_) argv_.push_back(argument.data());
  argv_.push_back(nullptr);
  argc_ = static_cast<int>(arguments_.size());
}

std::optional<int> AnswerHelpOrVersion(const std::vector<std::string>& arguments, const HelpText& help) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      std::cout << FormatHelp(help) << std::flush;
      return 0;
    }
    if (argument == "--version") {
      std::cout << FormatVersion(help.program) << std::flush;
      return 0;
    }
  }
  return std::nullopt;
}

int UsageError(const std::string& program, const std::string& problem) {
  std::cerr << program << ": " << problem << "\n"
            << "Try '" << program << " --help' for more information.\n";
  return kExitUsage;
}

}  // namespace velmor::tools
