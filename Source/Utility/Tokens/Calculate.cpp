#include "Utility/Tokens/Calculate.h"

#include <atomic>
#include <cmath>

#include "XCAF/XErrorHandler.h"

namespace
{

class Parser
{
public:
    explicit Parser(const QString& text) : mText(text) {}

    bool Evaluate(double& value)
    {
        if (!Sum(value))
            return false;
        SkipSpace();
        if (mPos != mText.size())
            return Fail("unexpected character");
        return true;
    }

    int mPos = 0;
    QString mState;

private:
    bool Fail(const char* state)
    {
        if (mState.isEmpty())
            mState = QString::fromLatin1(state);
        return false;
    }
    void SkipSpace()
    {
        while (mPos < mText.size() && mText[mPos].isSpace())
            ++mPos;
    }
    bool Take(QChar c)
    {
        SkipSpace();
        if (mPos < mText.size() && mText[mPos] == c)
            return ++mPos, true;
        return false;
    }
    bool Sum(double& value)
    {
        if (!Product(value))
            return false;
        for (;;)
        {
            double rhs;
            if (Take(u'+'))
            {
                if (!Product(rhs))
                    return false;
                value += rhs;
            }
            else if (Take(u'-'))
            {
                if (!Product(rhs))
                    return false;
                value -= rhs;
            }
            else
                return true;
        }
    }
    bool Product(double& value)
    {
        if (!Unary(value))
            return false;
        for (;;)
        {
            double rhs;
            const QChar op = (Take(u'*') ? u'*' : Take(u'/') ? u'/' : Take(u'%') ? u'%' : QChar());
            if (op.isNull())
                return true;
            if (!Unary(rhs))
                return false;
            if (op == u'*')
                value *= rhs;
            else if (rhs == 0)
                return Fail("division by zero");
            else
                value = (op == u'/') ? value / rhs : std::fmod(value, rhs);
        }
    }
    bool Unary(double& value)
    {
        if (Take(u'-'))
            return Unary(value) && (value = -value, true);
        if (Take(u'+'))
            return Unary(value);
        if (Take(u'('))
            return Sum(value) && (Take(u')') || Fail("missing )"));
        SkipSpace();
        const int start = mPos;
        while (mPos < mText.size() && (mText[mPos].isDigit() || mText[mPos] == u'.'))
            ++mPos;
        bool ok = false;
        value = mText.mid(start, mPos - start).toDouble(&ok);
        return ok || Fail("expected a number");
    }

    const QString& mText;
};

} // namespace

namespace Calculate
{

std::optional<QString> Calculate(const QString& expression, Error* error, const QVariantMap* context)
{
    double value = 0;
    Parser parser(expression);
    if (parser.Evaluate(value) && std::isfinite(value))
        return DoubleValue(value);
    static std::atomic_bool logged{false};
    if (!logged.exchange(true))
        QVLog("always", "Calculations beyond plain arithmetic are not available on this system");
    if (error)
        *error = Error{parser.mPos, parser.mState.isEmpty() ? QStringLiteral("not a number") : parser.mState};
    return std::nullopt;
}

QString Calculate(const QString& expression, const QVariantMap* context)
{
    return Calculate(expression, nullptr, context).value_or(QString());
}

bool CalculateValue(const QString& expression, double& value, const QVariantMap* context)
{
    Parser parser(expression);
    double result = 0;
    if (!parser.Evaluate(result) || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

QString DoubleValue(double value)
{
    QString text = QString::asprintf("%20.8lf", value).trimmed();
    if (text.contains(u'.'))
    {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace Calculate
