#include <gtest/gtest.h>

#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Utility/Tokens/TokenText.h"

namespace
{

using namespace TokenText;

QString Expand(const QString& text)
{
    return GetResult(text);
}

void Copy(const QString& text)
{
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(QVStyledText::FromPlain(text)), false);
}

QVStyledText TwoStyledLines()
{
    QVTextAttributes bold;
    bold.bold = true;
    QVStyledText text = QVStyledText::FromRuns(QStringLiteral("first\nsecond"),
                                               {QVTextRun{0, 6, {}}, QVTextRun{6, 6, bold}});
    text.setWasPlainText(false);
    return text;
}

} // namespace

TEST(ClipboardTokens, PastAndCurrentClipboards)
{
    Copy(QStringLiteral("oldest"));
    Copy(QStringLiteral("middle"));
    Copy(QStringLiteral("newest"));
    const std::pair<const char*, const char*> cases[] = {
        {"%SystemClipboard%", "newest"},
        {"%CurrentClipboard%", "newest"},
        {"%PastClipboard%0%", "newest"},
        {"%PastClipboard%1+1%", "oldest"},
        {"[%PastClipboard%(1)%]", "[middle]"},
        {"%PastClipboard%9%", "No clipboard data available"},
        {"%PastClipboard%-1%", "No clipboard data available"},
        // A calculation that fails leaves the token as typed.
        {"%PastClipboard%1+%", "%PastClipboard%1+%"},
        // Not executing a macro: the trigger clipboard is not available.
        {"%TriggerClipboard%", "Not available when not executing a macro"},
        {"%SystemClipboardFlavors%", "public.utf8-plain-text"},
    };
    for (const auto& [token, expected] : cases)
        EXPECT_EQ(Expand(QString::fromUtf8(token)), QString::fromUtf8(expected)) << token;
}

TEST(ClipboardTokens, NamedClipboardsByUIDThenName)
{
    auto notes = CSClipboardDataSet::MakeShared(QStringLiteral("Notes"), QStringLiteral("U-1"));
    notes->SetClipboardDataSet(XClipboardDataSet::MakeShared(QVStyledText::FromPlain(QStringLiteral("by name"))));
    // This clipboard's UID is the other one's name: the UID wins.
    auto other = CSClipboardDataSet::MakeShared(QStringLiteral("Other"), QStringLiteral("Notes"));
    CSClipboardDomain::InsertClipDataSet(notes, QString());
    EXPECT_EQ(Expand(QStringLiteral("%NamedClipboard%Notes%")), QStringLiteral("by name"));
    other->SetClipboardDataSet(XClipboardDataSet::MakeShared(QVStyledText::FromPlain(QStringLiteral("by UID"))));
    CSClipboardDomain::InsertClipDataSet(other, QString());

    const std::pair<const char*, const char*> cases[] = {
        {"%NamedClipboard%Notes%", "by UID"},
        {"%NamedClipboard%U-1% tail", "by name tail"},
        {"%NamedClipboard%Missing%", "No named clipboard found"},
        // No name: the token stays, and scanning goes on at its closing "%", which pairs with
        // the next one as "%%".
        {"%NamedClipboard%%", "%NamedClipboard%"},
        {"%NamedClipboard%Notes\n%", "%NamedClipboard%Notes\n%"},
    };
    for (const auto& [token, expected] : cases)
        EXPECT_EQ(Expand(QString::fromUtf8(token)), QString::fromUtf8(expected)) << token;
    CSClipboardDomain::Stop();
}

TEST(ClipboardTokens, StyledPiecesFlavoursAndTimeSaved)
{
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(TwoStyledLines()), false);

    // The second line keeps its style in a styled text...
    QVStyledText styled = QVStyledText::FromPlain(QStringLiteral("<%SystemClipboard[2]\\n%>"));
    styled.setOnlyWantPlainText(false);
    Process(styled, kNormal, kNo);
    EXPECT_EQ(styled.String(), QStringLiteral("<second>"));
    EXPECT_TRUE(styled.AttributesAt(1).bold);
    EXPECT_FALSE(styled.AttributesAt(0).bold);
    // ...and is plain in a plain-only one; index 0 counts, out of range is empty.
    const std::pair<const char*, const char*> cases[] = {
        {"%SystemClipboard[2]\\n%", "second"},
        {"%SystemClipboard[-2]\\n%", "first"},
        {"%SystemClipboard[0]\\n%", "2"},
        {"%SystemClipboard[5]\\n%", ""},
        {"%SystemClipboardFlavors%", "com.apple.flat-rtfd,public.rtf,public.utf8-plain-text"},
        {"%SystemClipboardFlavors[3],%", "public.utf8-plain-text"},
    };
    for (const auto& [token, expected] : cases)
        EXPECT_EQ(Expand(QString::fromUtf8(token)), QString::fromUtf8(expected)) << token;

    // A styled value counts a fifth of a second a character (30 → 6) on top of the clipboard's 4.
    QVTextAttributes italic;
    italic.italic = true;
    QVStyledText thirty = QVStyledText::FromRuns(QString(30, u'x'), {QVTextRun{0, 30, italic}});
    thirty.setWasPlainText(false);
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(thirty), false);
    QVStyledText target = QVStyledText::FromPlain(QStringLiteral("%SystemClipboard%"));
    target.setOnlyWantPlainText(false);
    EXPECT_FLOAT_EQ(Process(target, kNormal, kNo), 10.0f);
    EXPECT_TRUE(target.AttributesAt(0).italic);
}
