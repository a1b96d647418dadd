// One request of the compile filter: the arguments and the bytes of standard input in, the
// bytes for standard output back. The program's main only reads, calls this and writes, so
// tests and the fuzz target run the same code without a process.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QByteArray>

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
QByteArray Filter(const std::vector<std::string>& arguments, const QByteArray& input, ScriptEngine& engine,
                  const FilterHooks& hooks);

// The text of the input: the bytes before the first zero byte, when they are valid UTF-8.
std::optional<std::string> InputText(const QByteArray& input);
} // namespace Scrivlet
