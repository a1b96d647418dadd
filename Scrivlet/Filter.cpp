#include "Filter.h"

#include <cstdint>
#include <cstring>

#include "Texts.h"
#include "XCAF/XBinaryPlistEncoder.h"

namespace Scrivlet
{
namespace
{
constexpr size_t kModeBound = 20;
const std::string kErrorPrefix = "QVERROR:";

enum class Mode
{
    Compile,
    CompileJS,
    String,
    ArrayOfStrings,
    Date,
    Integer,
    Nothing,
    Test,
};

// In the order they are compared.
constexpr struct
{
    const char* word;
    Mode mode;
} kModes[] = {
    {"compile", Mode::Compile},   {"compilejs", Mode::CompileJS}, {"string", Mode::String},
    {"arrayOfStrings", Mode::ArrayOfStrings}, {"date", Mode::Date}, {"integer", Mode::Integer},
    {"nothing", Mode::Nothing},   {"test", Mode::Test},
};

std::string ErrorText(const ScriptError& error)
{
    if (error.localizedDescription)
        return *error.localizedDescription;
    if (error.appleScriptMessage)
        return *error.appleScriptMessage;
    return error.osaMessage.value_or(std::string());
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::optional<std::string> Compile(const std::string& language, const std::string& text, ScriptEngine& engine,
                                   const FilterHooks& hooks)
{
    if (hooks.beforeCompile)
        hooks.beforeCompile();
    CompileOutcome outcome = engine.Compile(language, text);
    if (outcome.formatted)
        return outcome.formatted;
    if (hooks.log)
        hooks.log("Quavrel Internal " + language + " Compile Error: " + ErrorText(outcome.error));
    return std::nullopt;
}

ScriptValue Execute(const std::string& text, ScriptEngine& engine, const FilterHooks& hooks)
{
    RunOutcome outcome = engine.Run(text);
    if (outcome.succeeded)
        return outcome.value;
    const std::string osaMessage = outcome.error.osaMessage.value_or(std::string());
    if (Lower(osaMessage).find(Lower("Allow JavaScript from Apple Events")) != std::string::npos)
        return ScriptValue{ScriptValue::Type::Text, kErrorPrefix + osaMessage, {}, 0};
    const std::string report = "Internal AppleScript Execute Error " + ErrorText(outcome.error);
    if (hooks.log)
        hooks.log("Quavrel " + report);
    return ScriptValue{ScriptValue::Type::Text, kErrorPrefix + report, {}, 0};
}

// The value's text form, when it has one.
std::optional<std::string> StringValue(const ScriptValue& value)
{
    switch (value.type)
    {
    case ScriptValue::Type::Text:
        return value.text;
    case ScriptValue::Type::Integer:
        return std::to_string(value.number);
    case ScriptValue::Type::Date:
        return DateText(value.number);
    case ScriptValue::Type::List:
    {
        // A list reads as its items run together, when every item has a text form.
        std::string joined;
        for (const std::optional<std::string>& item : value.items)
        {
            if (!item)
                return std::nullopt;
            joined += *item;
        }
        return joined;
    }
    case ScriptValue::Type::None:
        break;
    }
    return std::nullopt;
}

// The value as a signed 32-bit integer; nullopt where the coercion fails.
std::optional<int32_t> Int32Value(const ScriptValue& value)
{
    switch (value.type)
    {
    case ScriptValue::Type::Integer:
        if (value.number >= INT32_MIN && value.number <= INT32_MAX)
            return int32_t(value.number);
        return std::nullopt;
    case ScriptValue::Type::Text:
        return Int32OfText(value.text);
    case ScriptValue::Type::List:
        // A list of one item coerces as that item.
        if (value.items.size() == 1 && value.items.front())
            return Int32OfText(*value.items.front());
        return std::nullopt;
    case ScriptValue::Type::Date:
    case ScriptValue::Type::None:
        break;
    }
    return std::nullopt;
}

size_t Hash(const std::u16string& text)
{
    return std::hash<std::u16string_view>()(text);
}

// A property list of one text, or of an array of texts; empty where a text holds a NUL.
std::string ArchiveTexts(const std::vector<std::string>& items, bool array)
{
    std::vector<std::u16string> texts;
    texts.reserve(items.size());
    for (const std::string& item : items)
        texts.push_back(UTF16(item));
    std::string out;
    XBinaryPlistEncoder<std::string> encoder(out);
    uint32_t top = 0;
    if (!array)
    {
        if (!encoder.Text(Hash(texts.front()), texts.front().data(), texts.front().size(), &top))
            return std::string();
    }
    else
    {
        const auto open = encoder.OpenArray(uint32_t(texts.size()));
        top = open.id;
        for (size_t i = 0; i < texts.size(); ++i)
        {
            uint32_t child = 0;
            if (!encoder.Text(Hash(texts[i]), texts[i].data(), texts[i].size(), &child))
                return std::string();
            encoder.SetReference(open, i, child);
        }
        encoder.CloseArray(open);
    }
    encoder.Finish(top);
    return out;
}

std::string ArchiveText(const std::string& text)
{
    return ArchiveTexts({text}, false);
}

std::string ArchiveInteger(int64_t integer)
{
    std::string out;
    XBinaryPlistEncoder<std::string> encoder(out);
    encoder.Finish(encoder.Integer(integer));
    return out;
}
} // namespace

std::optional<std::string> InputText(const std::string& input)
{
    const std::string_view text(input.c_str(), strnlen(input.c_str(), input.size()));
    if (!ValidUTF8(text))
        return std::nullopt;
    return std::string(text);
}

std::string Filter(const std::vector<std::string>& arguments, const std::string& input, ScriptEngine& engine,
                   const FilterHooks& hooks)
{
    const std::optional<std::string> text = InputText(input);
    if (arguments.size() != 1 || !text)
        return std::string();
    const char* argument = arguments.front().c_str();
    for (const auto& entry : kModes)
    {
        if (std::strncmp(argument, entry.word, kModeBound) != 0)
            continue;
        switch (entry.mode)
        {
        case Mode::Compile:
        case Mode::CompileJS:
        {
            const std::optional<std::string> formatted =
                Compile(entry.mode == Mode::Compile ? "AppleScript" : "JavaScript", *text, engine, hooks);
            return formatted ? ArchiveText(*formatted) : std::string();
        }
        case Mode::String:
        {
            const std::optional<std::string> string = StringValue(Execute(*text, engine, hooks));
            return string ? ArchiveText(*string) : std::string();
        }
        case Mode::ArrayOfStrings:
        {
            const ScriptValue value = Execute(*text, engine, hooks);
            std::vector<std::string> strings;
            if (value.type == ScriptValue::Type::List)
                for (const std::optional<std::string>& item : value.items)
                    strings.push_back(item.value_or(std::string()));
            return ArchiveTexts(strings, true);
        }
        case Mode::Date:
        {
            const ScriptValue value = Execute(*text, engine, hooks);
            if (value.type != ScriptValue::Type::Date)
                return std::string();
            return ArchiveInteger(value.number);
        }
        case Mode::Integer:
            return ArchiveInteger(Int32Value(Execute(*text, engine, hooks)).value_or(0));
        case Mode::Nothing:
            Execute(*text, engine, hooks);
            return std::string();
        case Mode::Test:
            return StringValue(Execute(*text, engine, hooks)).value_or(std::string());
        }
    }
    return std::string();
}
} // namespace Scrivlet
