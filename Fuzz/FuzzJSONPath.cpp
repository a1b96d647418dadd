// JSON paths and the looks-like-JSON automaton on arbitrary input. The input is split at its
// first NUL byte into a path and a JSON text: the text is checked and read, and the path is
// walked in the parsed value (or a fixed one), so steps of every kind, brackets, calculations and
// token keys reach the path parser. The automaton must agree with the full parser on
// every text it is built for (no \u escapes, which the parser checks further, no NUL bytes, and
// nesting the automaton allows); any crash, hang, leak or disagreement is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include <QString>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/QVJSONChecker.h"

namespace
{

const nlohmann::json& Fixed()
{
    static const nlohmann::json value =
        nlohmann::json::parse(R"({"a":[1,{"b":"x","c":[true,null,2.5]}],"1":"one","":{"":0}})");
    return value;
}

int Depth(const std::string& bytes)
{
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : bytes)
    {
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

void CheckText(const QString& text)
{
    const bool looks = QVJSONChecker::LooksLikeJSON(text);
    const std::optional<nlohmann::json> parsed = qvr::JSONObject(text);
    const std::string utf8 = text.toStdString();
    // The parser takes a NUL byte for the end of its input, so it is no reference for those.
    if (utf8.find("\\u") == std::string::npos && utf8.find('\0') == std::string::npos && !utf8.empty() &&
        (utf8[0] == '[' || utf8[0] == '{') && Depth(utf8) <= QVJSON::kMaxNesting)
    {
        const bool accepted = nlohmann::json::accept(utf8);
        if (looks != accepted)
            std::abort();
    }
    if (parsed)
    {
        // What the writer gives reads back as the same value.
        const QString written = qvr::stringWithJSONObject(*parsed, QVJSON::kCompactStrict);
        const std::optional<nlohmann::json> again = qvr::JSONObject(written);
        if (written != QStringLiteral("{}") && (!again || *again != *parsed))
            std::abort();
        QVJSON::GetJSONObjectAsString(*parsed, QVJSON::kPretty);
        QVJSON::Collection(text, QVJSON::kJSON);
    }
}

void CheckPath(const QString& path, const QString& text)
{
    const std::optional<nlohmann::json> parsed = qvr::JSONObject(text);
    QVJSON::ValueObjectFromObject(parsed ? *parsed : Fixed(), path, nullptr);
}

void Check(const QString& input)
{
    const qsizetype split = input.indexOf(QChar(0));
    const QString path = split < 0 ? input : input.left(split);
    const QString text = split < 0 ? input : input.mid(split + 1);
    CheckText(text);
    CheckPath(path, text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QVFuzzPrivateFolder();
    Platform::RecordMainThread();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QVFuzzTexts(data, size, Check);
    return 0;
}
