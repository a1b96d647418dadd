// Evaluates arbitrary texts as calculations: the bytes as UTF-8, and (so that every UTF-16 code
// unit, lone surrogates included, can reach the lexer) as raw UTF-16. Variables come from the
// context, so the indexed and coordinate forms run without a variable store. A cached and an
// uncached evaluation must agree where no random number or clock takes part;
// any crash, hang, leak or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include <QRegularExpression>
#include <QString>
#include <QVariantMap>

#include "FuzzSupport.h"
#include "Platform/Platform.h"
#include "Utility/Tokens/BracketedStrings.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/CalculationEngine.h"

namespace
{

const QVariantMap& Context()
{
    static const QVariantMap context{
        {QStringLiteral("Variable-V"), QStringLiteral("10,20,300,400")},
        {QStringLiteral("Variable-P"), QStringLiteral("3,4")},
        {QStringLiteral("Variable-F"), QStringLiteral("1,2,3,4,0.5")},
        {QStringLiteral("Variable-N"), QStringLiteral("-9223372036854775808")},
        {QStringLiteral("Variable-Self"), QVariant::fromValue(nullptr)},
    };
    return context;
}

void Evaluate(const QString& text)
{
    CalculateError error;
    const std::optional<QString> cached = Calculate::Calculate(text, &error, &Context());
    CalculationEngine uncached(text, &Context(), CalculationEngine::UseCache::No);
    const QString again = uncached.EvalCommas();
    const CalculateError againError = uncached.Error();
    // Random numbers and the clocks differ from one evaluation to the next, and so may what
    // follows from them (a factorial that fails only for large values).
    static const QRegularExpression varying(
        QStringLiteral("RAND|MICROS|MS|MILLS|SECONDS|NOW|TIME|JD|DAY|DOW|YEAR|MONTH|HOUR|MINUTE|SECOND"));
    const bool comparable = !text.contains(varying);
    if ((comparable && (againError.type != error.type || againError.position != error.position ||
                        (cached && *cached != again))) ||
        error.position > uint64_t(text.size()))
        std::abort();
    double value = 0;
    Calculate::CalculateValue(text, value, &Context());
    Calculate::GetValue(text, value);
    BracketedStrings::GetBracketedRange(text, 0, u'%', BracketedStrings::JSONBrackets());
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
    QVFuzzTexts(data, size, Evaluate);
    return 0;
}
