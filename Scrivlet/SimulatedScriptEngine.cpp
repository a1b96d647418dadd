#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "ScriptEngine.h"

namespace Scrivlet
{
namespace
{
struct Line
{
    std::string_view word;
    std::string_view rest;
};

std::string_view TrimmedView(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (true)
    {
        const size_t end = text.find('\n');
        lines.push_back(TrimmedView(text.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

Line Split(std::string_view line)
{
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return Line{line, {}};
    return Line{line.substr(0, blank), line.substr(blank + 1)};
}

bool ParseInteger(std::string_view text, int64_t& number)
{
    const std::string copy(text);
    if (copy.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(copy.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    number = value;
    return true;
}

bool ParseSeconds(std::string_view text, double& seconds)
{
    const std::string copy(text);
    if (copy.empty())
        return false;
    char* end = nullptr;
    seconds = std::strtod(copy.c_str(), &end);
    return *end == '\0' && std::isfinite(seconds) && seconds >= 0 && seconds <= 3600;
}

ScriptError Error(const std::string& message)
{
    return ScriptError{message, message, message};
}

void RealSleep(double seconds)
{
    timespec wait{time_t(seconds), long((seconds - std::floor(seconds)) * 1e9)};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
    {
    }
}

class SimulatedScriptEngine : public ScriptEngine
{
public:
    explicit SimulatedScriptEngine(SleepFunction sleep) : mSleep(sleep ? std::move(sleep) : SleepFunction(RealSleep)) {}

    CompileOutcome Compile(const std::string&, const std::string& text) override
    {
        CompileOutcome outcome;
        if (const std::optional<ScriptError> error = Check(text, true))
        {
            outcome.error = *error;
            return outcome;
        }
        // The formatted source: one statement a line, without the blanks around it.
        std::string formatted;
        for (const std::string_view line : Lines(text))
        {
            if (line.empty())
                continue;
            if (!formatted.empty())
                formatted += '\n';
            formatted += line;
        }
        outcome.formatted = formatted;
        return outcome;
    }

    RunOutcome Run(const std::string& text) override
    {
        RunOutcome outcome;
        if (const std::optional<ScriptError> error = Check(text, false))
        {
            outcome.error = *error;
            return outcome;
        }
        for (const std::string_view line : Lines(text))
        {
            if (line.empty() || line.starts_with("--"))
                continue;
            const Line parts = Split(line);
            ScriptValue& value = outcome.value;
            if (parts.word == "text")
            {
                value = ScriptValue{ScriptValue::Type::Text, std::string(parts.rest), {}, 0};
            }
            else if (parts.word == "list")
            {
                value = ScriptValue{ScriptValue::Type::List, {}, {}, 0};
                std::string_view rest = parts.rest;
                while (!rest.empty())
                {
                    const size_t comma = rest.find(',');
                    const std::string_view item = rest.substr(0, comma);
                    value.items.push_back(item.empty() ? std::nullopt : std::optional<std::string>(std::string(item)));
                    if (comma == std::string_view::npos)
                        break;
                    rest.remove_prefix(comma + 1);
                    // A trailing comma leaves one more item without text.
                    if (rest.empty())
                        value.items.push_back(std::nullopt);
                }
            }
            else if (parts.word == "number" || parts.word == "date")
            {
                value = ScriptValue{parts.word == "number" ? ScriptValue::Type::Integer : ScriptValue::Type::Date, {}, {}, 0};
                ParseInteger(parts.rest, value.number);
            }
            else if (parts.word == "echo")
            {
                value = ScriptValue{ScriptValue::Type::Text, text, {}, 0};
            }
            else if (parts.word == "sleep")
            {
                double seconds = 0;
                ParseSeconds(parts.rest, seconds);
                mSleep(seconds);
            }
            else if (parts.word == "fail")
            {
                outcome.error = Error(std::string(parts.rest));
                return outcome;
            }
        }
        outcome.succeeded = true;
        return outcome;
    }

private:
    // What compiling finds wrong with the source; when compiling, its waits are waited here.
    std::optional<ScriptError> Check(const std::string& text, bool compiling)
    {
        for (const std::string_view line : Lines(text))
        {
            if (line.empty() || line.starts_with("--"))
                continue;
            const Line parts = Split(line);
            int64_t number = 0;
            double seconds = 0;
            if (parts.word == "compile-fail")
                return Error(std::string(parts.rest));
            if (parts.word == "text" || parts.word == "list" || parts.word == "fail" ||
                (parts.word == "echo" && parts.rest.empty()))
                continue;
            if ((parts.word == "number" || parts.word == "date") && ParseInteger(parts.rest, number))
                continue;
            if (parts.word == "sleep" && ParseSeconds(parts.rest, seconds))
            {
                if (compiling)
                    mSleep(seconds);
                continue;
            }
            return Error("Expected a simulated statement but found \xE2\x80\x9C" + std::string(line) + "\xE2\x80\x9D.");
        }
        return std::nullopt;
    }

    SleepFunction mSleep;
};
} // namespace

std::unique_ptr<ScriptEngine> MakeSimulatedScriptEngine(SleepFunction sleep)
{
    return std::make_unique<SimulatedScriptEngine>(std::move(sleep));
}
} // namespace Scrivlet
