// The environment that child processes of the engine receive. The process environment itself
// changes only in main() before threads start (setenv is not thread-safe); later changes go into
// this map, which starts as a copy of the process environment.
#pragma once

#include <cstdint>
#include <optional>

#include <QProcessEnvironment>
#include <QString>

namespace Platform
{

// Called once at the top of main(), before any thread starts: child processes never inherit
// SHLVL, and when neither LC_ALL nor LANG names a locale both are set to "en_US.UTF-8" (or
// "C.UTF-8" where that is not installed). The C library's locale then follows them.
void PrepareProcessEnvironment();

class EngineEnvironment
{
public:
    // nullopt when the variable is unset.
    static std::optional<QString> Value(const QString& name);
    // Sets (overwriting) the variable; an empty name is refused.
    static bool SetValue(const QString& name, const QString& value);
    static void Unset(const QString& name);
    // What to hand to QProcess::setProcessEnvironment or posix_spawn.
    static QProcessEnvironment ProcessEnvironment();
    // Changes with every SetValue and Unset, so that what is made from the environment can be
    // kept until it changes.
    static uint64_t Generation();
};

} // namespace Platform
