#include "Utility/Colors/NamedColors.h"
#include "Utility/Tokens/Calculate.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Defines/QVVariables.h"
#include "Utility/Tokens/CheckedInteger.h"

namespace
{

// What reading the value's own result text back gives: the text keeps eight decimals, so 1/3
// reads back as 0.33333333. Whole numbers of moderate size come back unchanged without the
// round trip through text.
bool ReadBack(double value, double& out)
{
    if (!std::isfinite(value))
        return false;
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
    {
        out = value;
        return true;
    }
    return CalculationEngine::GetStringValue(Calculate::DoubleValue(value), out);
}

QStringList Parts(const QString& text)
{
    return text.split(u',');
}

bool ReadParts(const QStringList& parts, std::initializer_list<double*> outputs, const QVariantMap* context)
{
    if (parts.size() != qsizetype(outputs.size()))
        return false;
    qsizetype i = 0;
    for (double* output : outputs)
        if (!Calculate::CalculateValue(parts[i++], *output, context))
            return false;
    return true;
}

bool VariableForm(const QString& name, std::initializer_list<double*> outputs, const QVariantMap* context)
{
    const QString text = QVVariables::GetConcealPassword(VariableInstanceInformation::FromCurrent(), name);
    const QStringList parts = Parts(text);
    if (parts.size() != qsizetype(outputs.size()))
        return false;
    for (const QString& part : parts)
        if (part.isEmpty())
            return false;
    unsigned long index = 0;
    for (double* output : outputs)
        if (!Calculate::CalculateValue(name + QStringLiteral("[%1]").arg(++index), *output, context))
            return false;
    return true;
}

} // namespace

namespace Calculate
{

std::optional<QString> Calculate(const QString& text, CalculateError* error, const QVariantMap* context)
{
    CalculationEngine engine(text, context);
    QString result = engine.EvalCommas();
    if (error)
        *error = engine.Error();
    if (engine.ErrorState() != CalculateErrorType::kNone)
        return std::nullopt;
    return result;
}

QString Calculate(const QString& text, const QVariantMap* context)
{
    return Calculate(text, nullptr, context).value_or(QString());
}

bool CalculateValue(const QString& text, double& value, const QVariantMap* context)
{
    CalculationEngine engine(text, context);
    const std::vector<double>& values = engine.EvalValues();
    if (engine.ErrorState() != CalculateErrorType::kNone || values.size() != 1)
        return false;
    return ReadBack(values.front(), value);
}

bool GetValue(const std::optional<QString>& text, double& value)
{
    if (!text || text->isEmpty() || text->contains(u','))
        return false;
    return CalculationEngine::GetStringValue(*text, value);
}

bool CalculateValuePair(const QString& text, double& a, double& b, const QVariantMap* context)
{
    return ReadParts(Parts(Calculate(text, context)), {&a, &b}, context);
}

bool CalculateValueQuad(const QString& text, double& a, double& b, double& c, double& d,
                        const QVariantMap* context)
{
    return ReadParts(Parts(Calculate(text, context)), {&a, &b, &c, &d}, context);
}

bool CalculateValueUpToHex(const QString& text, int32_t& count, double& a, double& b, double& c, double& d,
                           double& e, double& f, const QVariantMap* context)
{
    const QStringList parts = Parts(Calculate(text, context));
    if (parts.size() >= 7)
        return false;
    count = int32_t(parts.size());
    double* outputs[] = {&a, &b, &c, &d, &e, &f};
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (!CalculateValue(parts[i], *outputs[i], context))
            return false;
    return true;
}

bool CalculateValueUpToQuad(const QString& text, int32_t& count, double& a, double& b, double& c, double& d,
                            const QVariantMap* context)
{
    double e = 0;
    double f = 0;
    return CalculateValueUpToHex(text, count, a, b, c, d, e, f, context) && count <= 4;
}

bool CalculateVariable(const QString& name, double& value, const QVariantMap* context)
{
    return VariableForm(name, {&value}, context);
}

bool CalculateVariablePair(const QString& name, double& a, double& b, const QVariantMap* context)
{
    return VariableForm(name, {&a, &b}, context);
}

bool CalculateVariableQuad(const QString& name, double& a, double& b, double& c, double& d,
                           const QVariantMap* context)
{
    return VariableForm(name, {&a, &b, &c, &d}, context);
}

bool SimpleIntegerValue(const QString& text, int64_t& value)
{
    const qsizetype start = text.startsWith(u'-') ? 1 : 0;
    if (text.size() == start)
        return false;
    for (qsizetype i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    double result = 0;
    if (!CalculateValue(text, result))
        return false;
    value = CheckedInteger::FromDouble(std::round(result));
    return true;
}

QString DoubleValue(double value)
{
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::fabs(value) < 1e15 && value == std::trunc(value))
        return (value == 0 && std::signbit(value)) ? QStringLiteral("-0") : QString::number(qint64(value));
    // The widest finite double takes 309 digits before the point.
    char buffer[400];
    int length = std::snprintf(buffer, sizeof buffer, "%20.8lf", value);
    int start = 0;
    while (start < length && buffer[start] == ' ')
        ++start;
    if (std::memchr(buffer + start, '.', size_t(length - start)))
    {
        while (length > start && buffer[length - 1] == '0')
            --length;
        if (length > start && buffer[length - 1] == '.')
            --length;
    }
    return QString::fromLatin1(buffer + start, length - start);
}

const QStringList& CoordinateCompletions()
{
    static const QStringList completions = {
        QStringLiteral("x"),     QStringLiteral("y"),      QStringLiteral("left"),   QStringLiteral("right"),
        QStringLiteral("top"),   QStringLiteral("bottom"), QStringLiteral("width"),  QStringLiteral("height"),
        QStringLiteral("MidX"),  QStringLiteral("MidY"),   QStringLiteral("fuzz")};
    return completions;
}

QVColor ColorForError(CalculateErrorType type, bool dull)
{
    switch (type)
    {
    case CalculateErrorType::kSyntaxError:
        return NamedColors::textError();
    case CalculateErrorType::kTokenTextError:
    case CalculateErrorType::kUndefinedVariable:
        return NamedColors::textWarning();
    default:
        return dull ? NamedColors::textDull() : NamedColors::textNormal();
    }
}

} // namespace Calculate
