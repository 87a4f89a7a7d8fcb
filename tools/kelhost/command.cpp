/*
 * Keeps the process-wide list of commands, which the KELHOST_COMMAND statics fill as they are
 * initialised, along with the name of the command being run, and prints the help and usage texts
 * from that list. Every text about a command is built from its registration: Head gives "<name>
 * <synopsis>", and PrintColumns lines the rows up. Commands hands out a sorted copy for the list,
 * while UsageError searches the registry in registration order.
 */
#include "kelhost/command.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace kelhost {

namespace {

// A function-local static is constructed on first call, so RegisterCommand works even when it runs
// from another file's static initialiser before this file's globals exist.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

// Two columns: each head, then its text where the texts line up. A head
// too long for that column gets its text on the next line.
void PrintColumns(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& rows) {
  // Heads longer than this do not widen the column. For heads "show DB" (7) and "COMMAND --help"
  // (14), width is 14. A 30-character head is then printed alone, and its text starts on the next
  // line, indented 2 + 14 spaces, so it lines up with the others.
  constexpr size_t kMaxColumn = 28;
  size_t width = 0;
  for (const auto& [head, text] : rows)
    if (head.size() <= kMaxColumn) width = std::max(width, head.size());
  for (const auto& [head, text] : rows) {
    out << "  " << head;
    if (head.size() > width) out << "\n  " << std::string(width, ' ');
    else out << std::string(width - head.size(), ' ');
    out << "   " << text << "\n";
  }
}

// "<name> <synopsis>", as the list and the usage line show it.
std::string Head(const Command& c) { return std::string(c.name) + (*c.synopsis ? " " : "") + c.synopsis; }

std::string UsageLine(const Command& c) { return "usage: kelhost " + Head(c); }

}  // namespace

bool RegisterCommand(const Command& command) {
  Registry().push_back(command);
  return true;
}

std::vector<Command> Commands() {
  // Sorting a copy leaves the registry in registration order; names compare bytewise as
  // std::string, and a name registered twice appears twice.
  std::vector<Command> commands = Registry();
  std::sort(commands.begin(), commands.end(),
            [](const Command& a, const Command& b) { return std::string(a.name) < std::string(b.name); });
  return commands;
}

namespace {
// Empty until SetRunningCommand is called.
std::string& Running() {
  static std::string name;
  return name;
}
}  // namespace

const std::string& RunningCommand() { return Running(); }
void SetRunningCommand(const std::string& name) { Running() = name; }

void PrintError(const std::string& message) { std::cerr << "kelhost: " << message << "\n"; }

void PrintCommandList(std::ostream& out) {
  out << "usage: kelhost <command> [arguments]\n\n"
         "The stand-in host application over an SQLite database file.\n\n"
         "commands:\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Command& c : Commands()) rows.emplace_back(Head(c), c.summary);
  rows.emplace_back("--help", "show this help");
  rows.emplace_back("COMMAND --help", "show the usage of COMMAND, its arguments and options");
  PrintColumns(out, rows);
}

void PrintUsage(std::ostream& out, const Command& command) {
  out << UsageLine(command) << "\n\n" << command.summary << "\n";
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Parameter& p : command.parameters) rows.emplace_back(p.name, p.text);
  rows.emplace_back("-h, --help", "show this usage; nothing else is done");
  out << "\n";
  PrintColumns(out, rows);
}

bool AsksForUsage(const std::vector<std::string>& args) {
  // Any argument counts, wherever it stands, even one meant as an option's value.
  return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

int UsageError(const std::string& command, const std::string& problem) {
  PrintError(command + ": " + problem);
  // When no registered command has that name, only the problem line is printed.
  for (const Command& c : Registry())
    if (command == c.name) PrintError(UsageLine(c));
  return kExitUsage;
}

}  // namespace kelhost
