#include "ScriptEngine.h"

namespace Scrivlet
{
namespace
{
ScriptError NotAvailable(const std::string& what)
{
    const std::string message = what + " is not available on this system";
    return ScriptError{message, message, message};
}

class NoneScriptEngine : public ScriptEngine
{
public:
    CompileOutcome Compile(const std::string& language, const std::string&) override
    {
        return CompileOutcome{std::nullopt,
                              NotAvailable(language == "JavaScript" ? "JavaScript for Automation" : "AppleScript")};
    }

    RunOutcome Run(const std::string&) override
    {
        RunOutcome outcome;
        outcome.error = NotAvailable("AppleScript");
        return outcome;
    }
};
} // namespace

std::unique_ptr<ScriptEngine> MakeNoneScriptEngine()
{
    return std::make_unique<NoneScriptEngine>();
}

std::unique_ptr<ScriptEngine> ChooseScriptEngine(const char* choice)
{
    if (choice && std::string(choice) == "simulated")
        return MakeSimulatedScriptEngine();
    return MakeNoneScriptEngine();
}
} // namespace Scrivlet
