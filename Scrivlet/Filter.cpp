#include "Filter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QVariantList>

#include "XCAF/XBinaryPropertyList.h"

namespace Scrivlet
{
namespace
{
constexpr size_t kModeBound = 20;
// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kSeconds1904To1970 = 2082844800;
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

bool ValidUTF8(const unsigned char* bytes, size_t size)
{
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        if ((lead & 0xE0) == 0xC0)
            length = 2, code = lead & 0x1F;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, code = lead & 0x0F;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, code = lead & 0x07;
        else
            return false;
        if (size - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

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

QString DateText(int64_t seconds1904)
{
    const QDateTime date = QDateTime::fromSecsSinceEpoch(seconds1904 - kSeconds1904To1970, Qt::UTC);
    if (!date.isValid())
        return QString();
    return QLocale::c().toString(date, QStringLiteral("dddd, d MMMM yyyy 'at' HH:mm:ss"));
}

// The value's text form, when it has one.
std::optional<QString> StringValue(const ScriptValue& value)
{
    switch (value.type)
    {
    case ScriptValue::Type::Text:
        return QString::fromStdString(value.text);
    case ScriptValue::Type::Integer:
        return QString::number(value.number);
    case ScriptValue::Type::Date:
        if (const QString text = DateText(value.number); !text.isEmpty())
            return text;
        return std::nullopt;
    case ScriptValue::Type::List:
    {
        // A list reads as its items run together, when every item has a text form.
        QString joined;
        for (const std::optional<std::string>& item : value.items)
        {
            if (!item)
                return std::nullopt;
            joined += QString::fromStdString(*item);
        }
        return joined;
    }
    case ScriptValue::Type::None:
        break;
    }
    return std::nullopt;
}

bool FitsInt32(int64_t number)
{
    return number >= std::numeric_limits<int32_t>::min() && number <= std::numeric_limits<int32_t>::max();
}

// The value as a signed 32-bit integer; nullopt where the coercion fails.
std::optional<int32_t> Int32Value(const ScriptValue& value)
{
    switch (value.type)
    {
    case ScriptValue::Type::Integer:
        if (FitsInt32(value.number))
            return int32_t(value.number);
        return std::nullopt;
    case ScriptValue::Type::Text:
    {
        const QString text = QString::fromStdString(value.text).trimmed();
        bool ok = false;
        const qlonglong integer = text.toLongLong(&ok);
        if (ok)
            return FitsInt32(integer) ? std::optional<int32_t>(int32_t(integer)) : std::nullopt;
        // A whole number written as a real coerces too.
        const double real = text.toDouble(&ok);
        if (ok && std::isfinite(real) && real == std::floor(real) && real >= std::numeric_limits<int32_t>::min() &&
            real <= std::numeric_limits<int32_t>::max())
            return int32_t(real);
        return std::nullopt;
    }
    case ScriptValue::Type::List:
        // A list of one item coerces as that item.
        if (value.items.size() == 1 && value.items.front())
            return Int32Value(ScriptValue{ScriptValue::Type::Text, *value.items.front(), {}, 0});
        return std::nullopt;
    case ScriptValue::Type::Date:
    case ScriptValue::Type::None:
        break;
    }
    return std::nullopt;
}

QByteArray Archive(const QVariant& object)
{
    const QVResult<QByteArray> data = XBinaryPropertyList::Write(object);
    return data ? *data : QByteArray();
}
} // namespace

std::optional<std::string> InputText(const QByteArray& input)
{
    const char* bytes = input.constData();
    const size_t length = strnlen(bytes, size_t(input.size()));
    if (!ValidUTF8(reinterpret_cast<const unsigned char*>(bytes), length))
        return std::nullopt;
    return std::string(bytes, length);
}

QByteArray Filter(const std::vector<std::string>& arguments, const QByteArray& input, ScriptEngine& engine,
                  const FilterHooks& hooks)
{
    const std::optional<std::string> text = InputText(input);
    if (arguments.size() != 1 || !text)
        return QByteArray();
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
            return formatted ? Archive(QString::fromStdString(*formatted)) : QByteArray();
        }
        case Mode::String:
        {
            const std::optional<QString> string = StringValue(Execute(*text, engine, hooks));
            return string ? Archive(*string) : QByteArray();
        }
        case Mode::ArrayOfStrings:
        {
            const ScriptValue value = Execute(*text, engine, hooks);
            QStringList strings;
            if (value.type == ScriptValue::Type::List)
                for (const std::optional<std::string>& item : value.items)
                    strings.append(item ? QString::fromStdString(*item) : QString(""));
            return Archive(QVariant(strings));
        }
        case Mode::Date:
        {
            const ScriptValue value = Execute(*text, engine, hooks);
            if (value.type != ScriptValue::Type::Date)
                return QByteArray();
            return Archive(QVariant(qint64(value.number)));
        }
        case Mode::Integer:
            return Archive(QVariant(qint64(Int32Value(Execute(*text, engine, hooks)).value_or(0))));
        case Mode::Nothing:
            Execute(*text, engine, hooks);
            return QByteArray();
        case Mode::Test:
        {
            const std::optional<QString> string = StringValue(Execute(*text, engine, hooks));
            return string ? string->toUtf8() : QByteArray();
        }
        }
    }
    return QByteArray();
}
} // namespace Scrivlet
