// Apply Style: the range it picks, how it changes each run's font and size, the other attributes
// it applies, and what it writes back to the clipboard.
#include <gtest/gtest.h>

#include "Actions/ActionTestSupport.h"
#include "Actions/Clipboard/AApplyStyle.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "Engine/QVInstallHooks.h"
#include "MFramework/ClipboardTarget.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "XCAF/XErrorHandler.h"

namespace ApplyStyleTests
{
// The text with each character's (font size, bold, underline) as one compact line, e.g.
// "abc|12/ /u" per run: enough to see which characters a change reached.
QString Describe(const QVStyledText& text)
{
    QStringList runs;
    for (const QVTextRun& run : text.Runs())
    {
        const QVTextAttributes& a = run.attributes;
        runs << QStringLiteral("%1:%2%3%4%5%6")
                    .arg(text.String().mid(run.location, run.length))
                    .arg(a.fontFamily.isEmpty() ? QStringLiteral("-") : a.fontFamily)
                    .arg(a.fontSize > 0 ? QStringLiteral("@") + QString::number(a.fontSize) : QString())
                    .arg(a.bold ? QStringLiteral("+b") : QString())
                    .arg(a.underline ? QStringLiteral("+u") : QString())
                    .arg(a.foreground ? QStringLiteral("+fg") : QString());
    }
    return runs.join(u'|');
}

QVStyledText Sized(std::initializer_list<std::pair<const char*, double>> pieces)
{
    QVStyledText text;
    for (const auto& [characters, size] : pieces)
    {
        QVTextAttributes attributes;
        if (size > 0)
        {
            attributes.fontFamily = QStringLiteral("Serif");
            attributes.fontSize = size;
        }
        text.Append(QString::fromUtf8(characters), attributes);
    }
    return text;
}

struct StyleCase
{
    const char* name;
    StringRangeType type;
    const char* first;
    const char* second;
    QVariantMap attributes;
    QVStyledText text;
    const char* expected;
};

const QVariantMap kUnderline{{"NSUnderline", 1}};

class ApplyStyleTest : public testing::Test
{
protected:
    void TearDown() override { AApplyStyle::SetFontCatalogueHook(nullptr); }
};

TEST_F(ApplyStyleTest, RangesAndFontChangesReachTheRightRuns)
{
    const StyleCase cases[] = {
        {"last 3", StringRangeType::kLast, "3", "", kUnderline, QVStyledText(QStringLiteral("abcdef")),
         "abc:-|def:-+u"},
        {"to 10 of 4", StringRangeType::kTo, "10", "", kUnderline, QVStyledText(QStringLiteral("abcd")), "abcd:-+u"},
        {"from 2 to 4", StringRangeType::kFromTo, "2", "4", kUnderline, QVStyledText(QStringLiteral("abcdef")),
         "a:-|bcd:-+u|ef:-"},
        {"range from 2 of 3", StringRangeType::kRange, "2", "3", kUnderline, QVStyledText(QStringLiteral("abcdef")),
         "a:-|bcd:-+u|ef:-"},
        {"twice each size", StringRangeType::kAll, "", "", {{"QVFontSize", "FONTSIZE*2"}},
         Sized({{"ab", 10}, {"cd", 0}, {"ef", 7}}), "ab:Serif@20|cd:Helvetica@24|ef:Serif@14"},
        {"LENGTH in the size", StringRangeType::kAll, "", "", {{"QVFontSize", "LENGTH+1"}},
         Sized({{"ab", 10}}), "ab:Serif@3"},
        {"size 0 keeps", StringRangeType::kAll, "", "", {{"QVFontSize", "0"}}, Sized({{"ab", 10}, {"cd", 7}}),
         "ab:Serif@10|cd:Serif@7"},
        {"failing size keeps", StringRangeType::kAll, "", "", {{"QVFontSize", "1+"}}, Sized({{"ab", 10}}),
         "ab:Serif@10"},
        {"bigger", StringRangeType::kAll, "", "", {{"QVBigger", true}}, Sized({{"ab", 10}}), "ab:Serif@11"},
        {"bigger with smaller", StringRangeType::kAll, "", "", {{"QVBigger", true}, {"QVSmaller", true}},
         Sized({{"ab", 10}, {"cd", 0}}), "ab:Serif@10|cd:-"},
        {"smaller at 1 pt", StringRangeType::kAll, "", "", {{"QVSmaller", true}}, Sized({{"ab", 1}, {"cd", 5}}),
         "ab:Serif@1|cd:Serif@4"},
        {"size after bigger", StringRangeType::kAll, "", "", {{"QVFontSize", "FONTSIZE+10"}, {"QVBigger", true}},
         Sized({{"ab", 10}}), "ab:Serif@21"},
        {"font name with traits", StringRangeType::kLast, "2", "", {{"QVFontName", "Mono-Bold"}},
         Sized({{"abcd", 10}}), "ab:Serif@10|cd:Mono@10+b"},
        {"empty attributes", StringRangeType::kAll, "", "", {}, Sized({{"ab", 10}, {"cd", 0}}), "ab:Serif@10|cd:-"},
        {"colour string", StringRangeType::kTo, "1", "", {{"NSColor", "QVCOLOR:255,0,0,100"}, {"NSKern", 2}},
         QVStyledText(QStringLiteral("ab")), "a:-+fg|b:-"},
        {"range not found", StringRangeType::kTo, "1+", "", kUnderline, QVStyledText(QStringLiteral("ab")), "ab:-"},
    };
    for (const StyleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        AApplyStyle action;
        action.SetRange(c.type, QString::fromLatin1(c.first), QString::fromLatin1(c.second));
        action.SetAttributes(c.attributes);
        QVStyledText text = c.text;
        EXPECT_EQ(action.Apply(text, false), 10);
        EXPECT_EQ(Describe(text), QString::fromUtf8(c.expected));
    }
}

TEST_F(ApplyStyleTest, TheDefaultRangeIsTheSecondToFourthCharacterAndWholeIgnoresIt)
{
    const auto action = Load({{"MacroActionType", "ApplyStyle"}, {"StringRangeType", "FromTo"}, {"Attributes", kUnderline}});
    QVStyledText text(QStringLiteral("abcdef"));
    static_cast<AApplyStyle&>(*action).Apply(text, false);
    EXPECT_EQ(Describe(text), QStringLiteral("a:-|bcd:-+u|ef:-"));
    QVStyledText whole(QStringLiteral("abcdef"));
    static_cast<AApplyStyle&>(*action).Apply(whole, true);
    EXPECT_EQ(Describe(whole), QStringLiteral("abcdef:-+u"));
}

TEST_F(ApplyStyleTest, AFontTheCatalogueDoesNotKnowLeavesTheRun)
{
    AApplyStyle::SetFontCatalogueHook([](const QString& family) { return family == QLatin1String("Known"); });
    AApplyStyle action;
    action.SetAttributes({{"QVFontName", "Unknown-Bold"}, {"QVBigger", true}});
    QVStyledText text = Sized({{"ab", 10}});
    action.Apply(text, true);
    EXPECT_EQ(Describe(text), QStringLiteral("ab:Serif@10"));
    action.SetAttributes({{"QVFontName", "Known"}, {"QVBigger", true}});
    action.Apply(text, true);
    EXPECT_EQ(Describe(text), QStringLiteral("ab:Known@11"));
}

TEST_F(ApplyStyleTest, StoredFormNeedsAttributesAndKeepsUnknownOnes)
{
    try
    {
        HBaseAction::CreateFromPropertyList(QVariantMap{{"MacroActionType", "ApplyStyle"}});
        ADD_FAILURE() << "loaded without Attributes";
    }
    catch (const XException& exception)
    {
        EXPECT_EQ(exception.Message(),
                  QStringLiteral("dictionary->Get( CFSTR(\"Attributes\"), attributes, CFDictionaryRef(nullptr) )"));
    }
    const QVariantMap attributes{{"NSKern", 1.5}, {"QVFontName", "Mono"}, {"NSShadow", QByteArray("x")}};
    const QVariantMap saved = Load({{"MacroActionType", "ApplyStyle"}, {"Attributes", attributes}})->CopyToPropertyList();
    EXPECT_TRUE(PlistEqual(saved.value("Attributes"), attributes));
    // All five are always written.
    EXPECT_EQ(saved.value("StringRangeType"), QVariant(QStringLiteral("All")));
    EXPECT_EQ(saved.value("First"), QVariant(QStringLiteral("2")));
    EXPECT_EQ(saved.value("Second"), QVariant(QStringLiteral("4")));
}

class ApplyStyleRunTest : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
    }
    void TearDown() override
    {
        Platform::XPasteboard::Install(nullptr);
        XClipboardHistory::ResetForTesting();
        VariableActionFixture::TearDown();
    }
    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
};

TEST_F(ApplyStyleRunTest, RestylesTheSystemClipboardAndKeepsOnlyText)
{
    ASSERT_TRUE(mPasteboard->Write({{Platform::Utf8TextMimeType(), "make this bold"},
                                    {QStringLiteral("image/png"), QByteArray("not read")}})
                    .ok());
    EXPECT_EQ(RunAction({{"MacroActionType", "ApplyStyle"},
                         {"StringRangeType", "Last"},
                         {"First", "4"},
                         {"Attributes", QVariantMap{{"QVFontName", "Mono-Bold"}}}}),
              std::nullopt);
    const auto written = XClipboardHistory::Get(0);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->PlainText(), QStringLiteral("make this bold"));
    const std::optional<QVStyledText> styled = written->AttributedString(false);
    ASSERT_TRUE(styled);
    EXPECT_EQ(Describe(*styled), QStringLiteral("make this :-|bold:Mono@12+b"));
    EXPECT_TRUE(mPasteboard->Types()->contains(QStringLiteral("text/rtf")));
    EXPECT_FALSE(mPasteboard->Types()->contains(QStringLiteral("image/png")));
}

} // namespace ApplyStyleTests
