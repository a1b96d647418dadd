// One request of the compile filter: the arguments and the bytes of standard input in, the
// bytes for standard output back. The program's main only reads, calls this and writes, so
// tests and the fuzz target run the same code without a process.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScriptEngine.h"

namespace Scrivlet
{
struct FilterHooks
{
    // One line for the system log.
    std::function<void(const std::string& line)> log;
    // Called before each compile; the program arms its alarm here.
    std::function<void()> beforeCompile;
};

// `arguments` are the program's arguments without its name.
std::string Filter(const std::vector<std::string>& arguments, const std::string& input, ScriptEngine& engine,
                   const FilterHooks& hooks);

// The text of the input: the bytes before the first zero byte, when they are valid UTF-8.
std::optional<std::string> InputText(const std::string& input);
} // namespace Scrivlet
