// Expands arbitrary texts as token text in every processing mode, with and without a regular-
// expression context, as plain and as styled text. The bytes are read as UTF-8 and, so that lone
// surrogates reach the scanner too, as raw UTF-16. Checked: the as-typed mode gives the text
// back, a quoted text expands to itself, a styled expansion gives the same characters as a plain
// one and keeps its selection point inside the text; any crash, hang, leak or undefined
// behaviour is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include <QRegularExpression>
#include <QString>
#include <QVariantMap>

#include "Defines/QVVariables.h"
#include "Platform/Platform.h"
#include "Utility/Tokens/TokenText.h"

namespace
{

void Expand(const QString& text)
{
    static const QVariantMap context = TokenText::ContextForRegexResult(
        QStringLiteral("abc-def"),
        QVRegexMatch({QVRange{0, 7}, QVRange{0, 3}, QVRange{4, 3}, kQVNoRange}, false),
        {{QStringLiteral("name"), 3}});
    if (TokenText::GetResult(text, {.mode = kNothing}) != text)
        std::abort();
    if (TokenText::GetResult(TokenText::Quote(text, true)) != text)
        std::abort();
    if (TokenText::GetResult(TokenText::Quote(text, false), {.mode = kTextTokensOnly}) != text)
        std::abort();
    for (const QVariantMap* withContext : {static_cast<const QVariantMap*>(nullptr), &context})
        for (const TokenTextProcessingModeType mode : {kNormal, kTextTokensOnly})
        {
            float saved = 0;
            const QString plain = TokenText::GetResult(
                text, {.mode = mode, .conceal = kYes, .timeSaved = &saved, .context = withContext});
            if (saved < 0)
                std::abort();
            QVStyledText styled = QVStyledText::FromRuns(text, {QVTextRun{0, text.size() / 2, {}}});
            TokenText::Process(styled, mode, kYes, withContext);
            // RandomUUID differs from one expansion to the next, and so do calculations in token
            // arguments that read random numbers or clocks.
            static const QRegularExpression varying(
                QStringLiteral("RandomUUID|RAND|MICROS|MS|MILLS|SECONDS|NOW|TIME"));
            if (styled.String() != plain && !text.contains(varying))
                std::abort();
            if (styled.selectionPoint() != kQVNotFound &&
                (styled.selectionPoint() < 0 || styled.selectionPoint() > styled.Length()))
                std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Keep the variable database and log files out of the user's folders.
    char folder[] = "/tmp/quavrel-fuzz-XXXXXX";
    if (!mkdtemp(folder))
        std::abort();
    const std::string root = folder;
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "TMPDIR"})
        ::setenv(name, root.c_str(), 1);
    Platform::RecordMainThread();
    QVVariables::Start();
    // Date tokens show one fixed moment, so two expansions of a text agree.
    TokenText::gMockNow = 600000000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    Expand(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size_t(units.size()) * 2);
    Expand(units);
    return 0;
}
