#include "Utility/Tokens/ClipboardTokens.h"

#include <algorithm>

#include "Utility/Tokens/TokenText.h"

namespace ClipboardTokens {

namespace
{

FetchHooks& Hooks()
{
    static FetchHooks hooks;
    return hooks;
}

QVStyledText PlainResult(const QString& text, int64_t index, const QString& separator)
{
    QVStyledText result = QVStyledText::FromPlain(TokenText::ReplaceForStringArrayIndex(text, index, separator));
    result.setWasPlainText(true);
    return result;
}

} // namespace

void SetFetchHooks(FetchHooks hooks)
{
    Hooks() = std::move(hooks);
}

ClipboardReturn GetPastClipboard(int64_t n)
{
    return Hooks().past ? Hooks().past(n) : ClipboardReturn{};
}

ClipboardReturn GetTriggerClipboard()
{
    return Hooks().trigger ? Hooks().trigger() : ClipboardReturn{};
}

ClipboardReturn GetNamedClipboard(const QString& text, QVRange& range)
{
    const qsizetype start = range.end();
    qsizetype end = start;
    while (end < text.size() && text.at(end) != u'%' && text.at(end) != u'\r' && text.at(end) != u'\n')
        ++end;
    if (end == start || end >= text.size() || text.at(end) != u'%')
        return {};
    range.length = end + 1 - range.location;
    return Hooks().named ? Hooks().named(text.mid(start, end - start)) : ClipboardReturn{};
}

std::optional<QVStyledText> ResultForTokenWithClipboard(const ClipboardReturn& fetched, bool flavours,
                                                        bool plainOnly, int64_t index,
                                                        const QString& separator, float& timeSaved)
{
    if (!fetched.message.isEmpty())
        return PlainResult(fetched.message, 0, QString());
    if (!fetched.dataSet)
        return std::nullopt;
    if (flavours)
    {
        QStringList types = fetched.dataSet->FlavourTypes();
        std::sort(types.begin(), types.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return PlainResult(types.join(u','), index, separator);
    }
    timeSaved += 4;
    std::optional<QVStyledText> styled = plainOnly ? std::nullopt : fetched.dataSet->AttributedString();
    if (!styled)
        return PlainResult(fetched.dataSet->RequireGetText(), index, separator);
    if (styled->wasPlainText())
        return PlainResult(styled->String(), index, separator);
    if (separator.isEmpty())
        return styled;
    const std::vector<QVStyledText> pieces = styled->qvr_componentsSeparatedByString(separator);
    const int64_t count = int64_t(pieces.size());
    if (index == 0)
        return PlainResult(QString::number(count), 0, QString());
    const int64_t at = index > 0 ? index - 1 : count + index;
    if (at < 0 || at >= count)
        return PlainResult(QString(), 0, QString());
    return pieces[size_t(at)];
}

} // namespace ClipboardTokens
