#include "Utility/Tokens/QVJSON.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Utility/Text/QVCaseFolding.h"
#include "Utility/Tokens/BracketedStrings.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Utility/Tokens/QVJSONChecker.h"
#include "XCAF/XErrorHandler.h"

using nlohmann::json;

namespace
{

QString FromUtf8(const std::string& bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

std::string ToUtf8(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

enum class Prescan
{
    Ok,
    TooDeep,
    HoldsNul,
};

// Counts brackets outside strings, so refusing deep text costs one pass and no stack. A NUL
// byte is never valid JSON, but the parser takes it for the end of the input and would accept
// "[1]" followed by a NUL and anything at all.
Prescan PrescanText(const char* bytes, qsizetype length, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (qsizetype i = 0; i < length; ++i)
    {
        const char c = bytes[i];
        if (c == '\0')
            return Prescan::HoldsNul;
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
        {
            if (++depth > limit)
                return Prescan::TooDeep;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return Prescan::Ok;
}

// Whether the writer can express the value: every number finite and no deeper than the limit.
// Walked with a stack of its own, since a value built in memory may be arbitrarily deep.
bool Expressible(const json& value)
{
    if (value.is_number_float())
        return std::isfinite(value.get<double>());
    if (!value.is_structured())
        return true;
    std::vector<std::pair<const json*, int>> pending{{&value, 1}};
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > QVJSON::kMaxNesting)
            return false;
        for (const json& child : *node)
        {
            if (child.is_structured())
                pending.emplace_back(&child, depth + 1);
            else if (child.is_number_float() && !std::isfinite(child.get<double>()))
                return false;
        }
    }
    return true;
}

QString NumberText(const json& value)
{
    if (value.is_number_unsigned())
        return QString::number(value.get<uint64_t>());
    if (value.is_number_integer())
        return QString::number(value.get<int64_t>());
    const double d = value.get<double>();
    char buffer[400];
    std::to_chars_result result;
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e21)
        result = std::to_chars(buffer, buffer + sizeof buffer, d, std::chars_format::fixed);
    else
        result = std::to_chars(buffer, buffer + sizeof buffer, d);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

bool IsWhitespace(QChar c)
{
    return c.isSpace();
}

qsizetype SkipWhitespace(const QString& path, qsizetype pos)
{
    while (pos < path.size() && IsWhitespace(path.at(pos)))
        ++pos;
    return pos;
}

// "^\s*\d+\s*$": the index, or nullopt. An index too large to hold is kept as the largest
// value, which no array reaches.
std::optional<uint64_t> ArrayIndex(const QString& key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    uint64_t n = 0;
    for (QChar c : trimmed)
    {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const uint64_t digit = uint64_t(c.unicode() - u'0');
        n = n > (UINT64_MAX - digit) / 10 ? UINT64_MAX : n * 10 + digit;
    }
    return n;
}

enum class StepKind
{
    Dot,
    Bracket,
    Brace,
};

// One step of a path: its kind, its key (a bracket step's expression, not yet evaluated) and
// where the next step begins.
struct Step
{
    StepKind kind;
    QString key;
    qsizetype next;
};

std::optional<Step> ReadStep(const QString& path, qsizetype pos)
{
    static const QString kStepStarts = QStringLiteral(".[{");
    switch (path.at(pos).unicode())
    {
    case u'.':
    {
        qsizetype end = pos + 1;
        while (end < path.size() && !kStepStarts.contains(path.at(end)))
            ++end;
        QString name = path.mid(pos + 1, end - pos - 1).trimmed();
        if (name.isEmpty())
            return std::nullopt;
        return Step{StepKind::Dot, std::move(name), end};
    }
    case u'[':
    {
        const QVRange range =
            BracketedStrings::GetBracketedRange(path, pos + 1, u']', BracketedStrings::CalculationBrackets());
        if (range.location == kQVNotFound || range.length <= 0)
            return std::nullopt;
        return Step{StepKind::Bracket, path.mid(pos + 1, range.length - 1),
                    SkipWhitespace(path, range.end())};
    }
    case u'{':
    {
        const qsizetype close = path.indexOf(u'}', pos + 1);
        if (close < 0)
            return std::nullopt;
        QString key = TokenText::GetResult(path.mid(pos + 1, close - pos - 1), {.mode = kTextTokensOnly});
        return Step{StepKind::Brace, std::move(key), SkipWhitespace(path, close + 1)};
    }
    default:
        return std::nullopt;
    }
}

// A bracket step's key: the calculation's result text, with the element count in the context
// for the calculation function COUNT.
std::optional<QString> BracketKey(const QString& expression, QVariantMap& variables, size_t count)
{
    static const QString kCount = QStringLiteral("COUNT");
    variables.insert(kCount, qint64(count));
    CalculateError error;
    std::optional<QString> key = Calculate::Calculate(expression, &error, &variables);
    variables.remove(kCount);
    return key;
}

// The walk of a read: pointers into `object`, except the element count that [0] gives.
std::optional<json> Walk(const json& object, const QString& path, qsizetype pos, const QVariantMap* given)
{
    QVariantMap variables = given ? *given : QVariantMap();
    const json* current = &object;
    std::optional<json> count;
    while (pos < path.size())
    {
        if (count || !current->is_structured())
            return std::nullopt;
        std::optional<Step> step = ReadStep(path, pos);
        if (!step)
            return std::nullopt;
        if (step->kind == StepKind::Bracket)
        {
            const std::optional<QString> key =
                BracketKey(step->key, variables, current->is_array() ? current->size() : 0);
            if (!key)
                return std::nullopt;
            step->key = *key;
        }
        if (current->is_object())
        {
            const auto found = current->find(ToUtf8(step->key));
            if (found == current->end())
                return std::nullopt;
            current = &*found;
        }
        else
        {
            const std::optional<uint64_t> index = ArrayIndex(step->key);
            if (!index || *index > current->size())
                return std::nullopt;
            if (*index == 0)
                count = json(current->size());
            else
                current = &(*current)[size_t(*index - 1)];
        }
        pos = step->next;
    }
    if (count)
        return count;
    return *current;
}

// The variable name of a path and where its steps begin; nullopt for an invalid name.
std::optional<std::pair<QString, qsizetype>> SplitVariableName(const QString& path)
{
    qsizetype end = 0;
    while (end < path.size() && path.at(end) != u'.' && path.at(end) != u'[' && path.at(end) != u'{')
        ++end;
    const std::optional<QString> name = QVVariables::ValidVariable(path.left(end));
    if (!name)
        return std::nullopt;
    return std::make_pair(*name, end);
}

// Depth of a value that is known to be at most a few levels past the limit.
int Depth(const json& value)
{
    if (!value.is_structured())
        return 0;
    int deepest = 0;
    for (const json& child : value)
        deepest = std::max(deepest, Depth(child));
    return deepest + 1;
}

struct NamedValue
{
    QString name;
    QString value;
};

// The name/value pairs of a JSON object or array; nullopt for anything else.
std::optional<std::vector<NamedValue>> JSONToPairs(const QString& text, const QString& prefix,
                                                   const QString& defaultArrayPrefix,
                                                   QVJSON::OutputFormat format)
{
    const std::optional<json> parsed = qvr::JSONObject(text);
    if (!parsed || !parsed->is_structured())
        return std::nullopt;
    std::vector<NamedValue> pairs;
    if (parsed->is_array())
    {
        const QString arrayPrefix = prefix.isEmpty() ? defaultArrayPrefix : prefix;
        size_t position = 1;
        for (const json& element : *parsed)
            pairs.push_back(
                {arrayPrefix + QString::number(position++), QVJSON::GetJSONObjectAsString(element, format)});
        return pairs;
    }
    for (auto it = parsed->begin(); it != parsed->end(); ++it)
        pairs.push_back({FromUtf8(it.key()), QVJSON::GetJSONObjectAsString(it.value(), format)});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const NamedValue& a, const NamedValue& b)
                     { return QVCaseInsensitiveCompare(a.name, b.name) < 0; });
    for (NamedValue& pair : pairs)
        pair.name.prepend(prefix);
    return pairs;
}

} // namespace

// MARK: - Text and values

QVResult<json> qvr::JSONObjectWithError(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    switch (PrescanText(bytes.constData(), bytes.size(), QVJSON::kMaxNesting))
    {
    case Prescan::TooDeep:
        return QVFailure(
            QStringLiteral("The JSON is nested more than %1 levels deep").arg(QVJSON::kMaxNesting));
    case Prescan::HoldsNul:
        return QVFailure(QStringLiteral("The text is not valid JSON"));
    case Prescan::Ok:
        break;
    }
    json value = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (value.is_discarded())
        return QVFailure(QStringLiteral("The text is not valid JSON"));
    return value;
}

std::optional<json> qvr::JSONObject(const QString& text)
{
    QVResult<json> result = JSONObjectWithError(text);
    if (!result)
        return std::nullopt;
    return std::move(result).value();
}

QString qvr::stringWithJSONObject(const json& value, QVJSON::OutputFormat format)
{
    try
    {
        if (!Expressible(value))
            return QStringLiteral("{}");
        const int indent = value.is_structured() && (format & QVJSON::kPrettyBit) ? 2 : -1;
        return FromUtf8(value.dump(indent, ' ', false, json::error_handler_t::replace));
    }
    catch (const std::exception&)
    {
        return QStringLiteral("{}");
    }
}

std::optional<json> QVJSON::GetStringAsJSONObject(const std::optional<QString>& text, OutputFormat format)
{
    if (!text)
        return std::nullopt;
    if ((format & kStrictBit) || QVJSONChecker::LooksLikeJSON(*text))
        if (std::optional<json> parsed = qvr::JSONObject(*text))
            return parsed;
    return json(ToUtf8(*text));
}

QString QVJSON::GetJSONObjectAsString(const std::optional<json>& value, OutputFormat format)
{
    if (!value)
        return QString();
    if ((format & kStrictBit) || value->is_structured())
        return qvr::stringWithJSONObject(*value, format);
    switch (value->type())
    {
    case json::value_t::string:
        return FromUtf8(value->get_ref<const std::string&>());
    case json::value_t::null:
        return QStringLiteral("null");
    case json::value_t::boolean:
        return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
        return NumberText(*value);
    default:
        return QStringLiteral("?JSON?");
    }
}

// MARK: - Paths

QString QVJSON::Value(const QString& path, ConcealPasswords conceal, const QVariantMap* calculationVariables,
                      OutputFormat format)
{
    const auto split = SplitVariableName(path);
    if (!split)
        return GetJSONObjectAsString(json(""), format);
    const QString text = QVVariables::GetEither(VariableInstanceInformation::FromCurrent(), split->first,
                                                QVVariables::ConcealPasswords(conceal == kYes),
                                                QVVariables::AllowNil::No, QVVariables::RecordAccess::Yes)
                             .value_or(QString());
    const std::optional<json> parsed = qvr::JSONObject(text);
    if (!parsed)
        return QString();
    return GetJSONObjectAsString(Walk(*parsed, path, split->second, calculationVariables), format);
}

std::optional<json> QVJSON::ValueObjectFromObject(const json& object, const QString& path,
                                                  const QVariantMap* calculationVariables)
{
    if (path.isNull())
    {
        QVAssertMessage(false, "path");
        return std::nullopt;
    }
    return Walk(object, path, SkipWhitespace(path, 0), calculationVariables);
}

bool QVJSON::SetValue(const QString& path, const VariableInstanceInformation& scope, OutputFormat format,
                      const std::optional<QString>& value, const QString& writer,
                      std::function<void(bool)> done)
{
    if (!value)
    {
        QVAssertMessage(false, "value");
        return false;
    }
    const bool deleting = *value == QVVariables::kDeleteValue;
    std::optional<json> newValue;
    if (!deleting)
        newValue = GetStringAsJSONObject(value, format);

    const auto split = SplitVariableName(path);
    if (!split)
        return false;
    const auto& [name, stepsStart] = *split;
    qsizetype pos = stepsStart;
    if (pos == path.size())
    {
        const QString text =
            deleting ? QString(QLatin1String("")) : qvr::stringWithJSONObject(*newValue, format);
        return QVVariables::Set(scope, name, text, writer, std::move(done));
    }

    json root = qvr::JSONObject(
                    QVVariables::GetWithPassword(scope, name, QVVariables::AllowNil::No).value_or(QString()))
                    .value_or(json::array());
    json* current = &root;
    QVariantMap variables;
    for (int steps = 1;; ++steps)
    {
        // Each step may add a level; more steps than levels allowed can only fail.
        if (steps > kMaxNesting)
            return false;
        const std::optional<Step> step = ReadStep(path, pos);
        if (!step)
            return false;
        pos = step->next;
        const bool last = pos == path.size();
        if (step->kind != StepKind::Bracket)
        {
            if (!current->is_object())
                *current = json::object();
            const std::string key = ToUtf8(step->key);
            if (last)
            {
                if (deleting)
                    current->erase(key);
                else
                    (*current)[key] = std::move(*newValue);
                break;
            }
            current = &(*current)[key];
            continue;
        }
        if (!current->is_array())
            *current = json::array();
        const size_t count = current->size();
        const std::optional<QString> key = BracketKey(step->key, variables, count);
        const std::optional<uint64_t> index = key ? ArrayIndex(*key) : std::nullopt;
        if (!index || *index == 0 || *index > count + 1000)
            return false;
        // Deleting past the end would only grow the array.
        if (last && deleting && *index > count)
            return false;
        while (current->size() < *index)
            current->push_back(nullptr);
        json& element = (*current)[size_t(*index - 1)];
        if (last)
        {
            if (deleting)
                current->erase(size_t(*index - 1));
            else
                element = std::move(*newValue);
            break;
        }
        current = &element;
    }
    if (Depth(root) > kMaxNesting)
        return false;
    return QVVariables::Set(scope, name, qvr::stringWithJSONObject(root, format), writer, std::move(done));
}

// MARK: - Variables and dictionaries

QString QVJSON::FromVariables(ConcealPasswords conceal, const QString& prefix, OutputFormat format)
{
    const QString trimmedPrefix = prefix.trimmed();
    json object = json::object();
    if (!trimmedPrefix.isEmpty())
    {
        const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
        for (const QString& name : QVVariables::List(scope, QVVariables::IncludeLocalVariables::Yes))
        {
            if (!name.startsWith(trimmedPrefix, Qt::CaseSensitive))
                continue;
            const QString key = name.mid(trimmedPrefix.size()).trimmed();
            if (key.isEmpty())
                continue;
            const std::optional<QString> text =
                QVVariables::GetEither(scope, name, QVVariables::ConcealPasswords(conceal == kYes),
                                       QVVariables::AllowNil::No, QVVariables::RecordAccess::Yes);
            object[ToUtf8(key)] = *GetStringAsJSONObject(text.value_or(QString()), format);
        }
    }
    return qvr::stringWithJSONObject(object, format);
}

QString QVJSON::FromDictionary(const QString& dictionary, OutputFormat format)
{
    json object = json::object();
    if (const std::optional<QString> name = QVDictionary::ValidDictionaryName(dictionary))
        for (const QString& key : QVDictionary::Keys(*name))
            if (const std::optional<QString> text = QVDictionary::Value(*name, key))
                object[ToUtf8(key)] = *GetStringAsJSONObject(*text, format);
    return qvr::stringWithJSONObject(object, format);
}

bool QVJSON::ToVariables(const QString& text, const VariableInstanceInformation& scope, const QString& prefix,
                         bool clearFirst, OutputFormat format, const QString& writer)
{
    const std::optional<std::vector<NamedValue>> pairs =
        JSONToPairs(text, prefix, QStringLiteral("JSON"), format);
    if (!pairs)
        return false;
    if (clearFirst && !prefix.isEmpty())
        for (const QString& name : QVVariables::List(scope, QVVariables::IncludeLocalVariables::Yes))
            if (name.startsWith(prefix, Qt::CaseSensitive))
                QVVariables::Set(scope, name, QStringLiteral(""), writer);
    int written = 0, skipped = 0;
    for (const NamedValue& pair : *pairs)
    {
        if (!QVVariables::ValidVariable(pair.name))
        {
            ++skipped;
            continue;
        }
        QVVariables::Set(scope, pair.name, pair.value, writer);
        ++written;
    }
    return !(skipped > 0 && written == 0);
}

bool QVJSON::ToDictionary(const QString& text, const QString& dictionary, bool clearFirst,
                          OutputFormat format)
{
    const std::optional<QString> name = QVDictionary::ValidDictionaryName(dictionary);
    if (!name)
        return false;
    const std::optional<std::vector<NamedValue>> pairs = JSONToPairs(text, QString(), QString(), format);
    if (!pairs)
        return false;
    if (clearFirst)
        for (const QString& key : QVDictionary::Keys(*name))
            QVDictionary::SetValue(*name, key, QString());
    for (const NamedValue& pair : *pairs)
        QVDictionary::SetValue(*name, pair.name, pair.value);
    return true;
}

QStringList QVJSON::Collection(const QString& text, JSONCollectionResultType type)
{
    const std::optional<json> parsed = qvr::JSONObject(text);
    if (!parsed || !parsed->is_structured())
        return {};
    std::vector<std::pair<json, const json*>> members;
    if (parsed->is_array())
    {
        size_t position = 1;
        for (const json& element : *parsed)
            members.emplace_back(json(position++), &element);
    }
    else
    {
        for (auto it = parsed->begin(); it != parsed->end(); ++it)
            members.emplace_back(json(it.key()), &it.value());
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b)
                         {
                             return QVCaseInsensitiveCompare(
                                        FromUtf8(a.first.template get_ref<const std::string&>()),
                                        FromUtf8(b.first.template get_ref<const std::string&>())) < 0;
                         });
    }
    QStringList items;
    items.reserve(qsizetype(members.size()));
    for (const auto& [key, member] : members)
    {
        switch (type)
        {
        case kKey:
            items.append(GetJSONObjectAsString(key, kCompact));
            break;
        case kStrictKey:
            items.append(GetJSONObjectAsString(key, kCompactStrict));
            break;
        case kJSON:
        case kPrettyJSON:
            items.append(qvr::stringWithJSONObject(json{{"key", key}, {"value", *member}},
                                                   type == kJSON ? kCompact : kPretty));
            break;
        }
    }
    return items;
}

void QVJSON::SaveOutputFormatToDictionary(QVariantMap& dictionary, const QString& key, OutputFormat format)
{
    if (format == kCompact)
        return;
    const QString name = kQVJSONOutputFormatTypeNames.StoredName(format);
    if (name.isNull())
    {
        QVAssertMessage(false, "unknown JSON output format");
        return;
    }
    dictionary.insert(key, name);
}

QVJSON::OutputFormat QVJSON::GetOutputFormatFromDictionary(const QVariantMap& dictionary, const QString& key)
{
    return kQVJSONOutputFormatTypeNames.Read(dictionary.value(key));
}

QString QVJSON::DisplayStringForOutputFormat(OutputFormat format)
{
    switch (format)
    {
    case kCompact: return QStringLiteral("Compact");
    case kCompactStrict: return QStringLiteral("Compact Strict");
    case kPretty: return QStringLiteral("Pretty");
    case kPrettyStrict: return QStringLiteral("Pretty Strict");
    }
    return QStringLiteral("Compact");
}
