// What the filter asks of a script language: compile a source into its formatted form, or run
// it for a value. This system has no AppleScript and no JavaScript for Automation, so programs
// get an engine that fails clearly; a simulated one, chosen only through the environment the
// tests give the filter, names its results in its source so every conversion of the filter can
// be driven through the real program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Scrivlet
{
// A script's value, as the filter converts it.
struct ScriptValue
{
    enum class Type
    {
        None,
        Text,
        List,
        Integer,
        // Seconds since the start of 1 January 1904.
        Date,
    };
    Type type = Type::None;
    std::string text;
    // An item without a text form is nullopt.
    std::vector<std::optional<std::string>> items;
    int64_t number = 0;
};

// The error information a failed compile or run reports; any part may be missing.
struct ScriptError
{
    std::optional<std::string> localizedDescription;
    std::optional<std::string> appleScriptMessage;
    std::optional<std::string> osaMessage;
};

struct CompileOutcome
{
    // The source as the language formats it; nullopt when compiling failed.
    std::optional<std::string> formatted;
    ScriptError error;
};

struct RunOutcome
{
    bool succeeded = false;
    ScriptValue value;
    ScriptError error;
};

class ScriptEngine
{
public:
    virtual ~ScriptEngine() = default;
    // `language` is "AppleScript" or "JavaScript".
    virtual CompileOutcome Compile(const std::string& language, const std::string& text) = 0;
    virtual RunOutcome Run(const std::string& text) = 0;
};

// The engine every program uses: each language is not available.
std::unique_ptr<ScriptEngine> MakeNoneScriptEngine();

// Each line of a simulated source (blank lines and "--" comments aside) is one of:
//   text X | list a,,c | number N | date SECONDS   the result (the last such line wins)
//   fail MESSAGE                                   the run fails with MESSAGE
//   compile-fail MESSAGE                           compiling (and so running) fails with MESSAGE
//   sleep S                                        waits S seconds, when compiling and when running
//   echo                                           the result is the whole source
// An empty field of a list is an item without a text form. Any other line does not compile.
// `sleep` waits the given seconds (tests of the filter's own code pass one that does not wait).
using SleepFunction = std::function<void(double seconds)>;
std::unique_ptr<ScriptEngine> MakeSimulatedScriptEngine(SleepFunction sleep = {});

// The engine the environment chooses: the simulated one only for
// QUAVREL_SCRIVLET_ENGINE=simulated, otherwise the none engine.
std::unique_ptr<ScriptEngine> ChooseScriptEngine(const char* choice);
} // namespace Scrivlet
