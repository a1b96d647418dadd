#include "Actions/Prompts/QVSnipEntry.h"

#include <algorithm>

#include <QRegularExpression>

#include "Platform/QVFormat.h"
#include "Utility/Tokens/TokenText.h"

QVSnipEntry QVSnipEntry::SnipWithText(const QString& text)
{
    return QVSnipEntry(kText, text, 0);
}

QVSnipEntry QVSnipEntry::SnipWithInline(uint64_t size, const std::optional<QString>& defaultValue)
{
    return QVSnipEntry(kInline, defaultValue.value_or(QStringLiteral("")),
                       uint32_t(std::min<uint64_t>(size, kMaxInlineSize)));
}

QVSnipEntry QVSnipEntry::SnipWithMultiline(uint64_t size, const std::optional<QString>& defaultValue)
{
    return QVSnipEntry(kMultiline, defaultValue.value_or(QStringLiteral("")),
                       uint32_t(std::min<uint64_t>(size, kMaxMultilineSize)));
}

std::vector<QVSnipEntry> QVSnipEntry::Snips(const QString& snippet)
{
    static const QRegularExpression field(TokenText::SnippetAskRegex());
    std::vector<QVSnipEntry> entries;
    qsizetype position = 0;
    QRegularExpressionMatchIterator matches = field.globalMatch(snippet);
    while (matches.hasNext())
    {
        const QRegularExpressionMatch match = matches.next();
        const qsizetype start = match.capturedStart();
        const qsizetype end = match.capturedEnd();
        if (start > position)
            entries.push_back(SnipWithText(snippet.mid(position, start - position)));
        const auto [number, defaultValue] = TokenText::SnippetAskInfo(match.captured());
        const uint64_t size = number > 0 ? uint64_t(number) : 0;
        const bool startsLine = start == 0 || snippet.at(start - 1) == QChar(10);
        const bool endsLine = end == snippet.size() || snippet.at(end) == QChar(10);
        position = end;
        if (startsLine && endsLine)
        {
            entries.push_back(SnipWithMultiline(size, defaultValue));
            if (position < snippet.size())
                ++position;
        }
        else
            entries.push_back(SnipWithInline(size, defaultValue));
    }
    if (position < snippet.size())
        entries.push_back(SnipWithText(snippet.mid(position)));
    if (!entries.empty())
    {
        entries.front().setFirst(true);
        entries.back().setLast(true);
    }
    return entries;
}

QString QVSnipEntry::description() const
{
    QString kind;
    switch (mState)
    {
    case kInline:
        kind = QVFormat("Inline:%ld", int64_t(mSize));
        break;
    case kMultiline:
        kind = QVFormat("Multiline:%ld", int64_t(mSize));
        break;
    default:
        kind = QStringLiteral("Text");
        break;
    }
    return QVFormat("<QVSnipEntry %@ '%@'>", kind, mText);
}
