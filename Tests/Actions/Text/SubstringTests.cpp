// Substring: the six range kinds, with and without delete, on "abcdefgh".
#include <gtest/gtest.h>

#include "Actions/Text/ASubstring.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"

namespace
{
QVariantMap Cutting(const char* kind, const char* first, const char* second, bool remove)
{
    return QVariantMap{{"MacroActionType", "Substring"}, {"Source", "Variable"}, {"Variable", "Cut"},
                       {"StringRangeType", kind},        {"First", first},      {"Second", second},
                       {"Delete", remove}};
}
} // namespace

class SubstringRun : public VariableActionFixture
{
};

TEST_F(SubstringRun, RangesOfAbcdefghKeptOrDeleted)
{
    const struct
    {
        const char* kind;
        const char* first;
        const char* second;
        const char* kept;
        const char* deleted;
    } cases[] = {
        {"To", "3", "4", "abc", "defgh"},
        {"From", "5", "4", "efgh", "abcd"},
        {"Last", "3", "4", "fgh", "abcde"},
        {"Range", "3", "4", "cdef", "abgh"},
        {"FromTo", "3", "4", "cd", "abefgh"},
        {"Last", "10", "4", "abcdefgh", ""},
        {"From", "0", "4", "abcdefgh", ""},
        {"To", "0", "4", "", "abcdefgh"},
        {"Range", "10", "4", "", "abcdefgh"},
        {"FromTo", "5", "3", "", "abcdefgh"},
        // Halves round away from zero; LENGTH is the text's length.
        {"To", "2.5", "4", "abc", "defgh"},
        {"Range", "LENGTH-2", "LENGTH", "fgh", "abcde"},
        // "All" reads neither expression.
        {"All", "nonsense(", "", "abcdefgh", ""},
    };
    for (const auto& c : cases)
    {
        for (const bool remove : {false, true})
        {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.kind, c.first, c.second).arg(remove).toStdString());
            Put("Cut", "abcdefgh");
            EXPECT_EQ(RunAction(Cutting(c.kind, c.first, c.second, remove)), std::nullopt);
            EXPECT_EQ(Get("Cut"), QString::fromUtf8(remove ? c.deleted : c.kept));
        }
    }
}

TEST_F(SubstringRun, FailuresLeaveTheTextAlone)
{
    Put("Cut", "abcdefgh");
    // A first expression that does not evaluate, even for a kind that reads only the first.
    EXPECT_EQ(RunAction(Cutting("Last", "1+", "4", false)),
              QString("Substring action failed to get range for expressions 1+ and 4"));
    EXPECT_EQ(RunAction(Cutting("Range", "2", "nope(", false)),
              QString("Substring action failed to get range for expressions 2 and nope("));
    EXPECT_EQ(Get("Cut"), "abcdefgh");

    QVariantMap unreadable = Cutting("To", "2", "4", false);
    unreadable.insert("Source", "File");
    unreadable.insert("Path", TestSupport::TestRoot() + "/missing.txt");
    EXPECT_EQ(RunAction(unreadable), QString("Substring failed to get source"));

    QVariantMap unwritable = Cutting("To", "2", "4", false);
    unwritable.insert("Destination", "File");
    unwritable.insert("DestinationPath", "relative.txt");
    const std::optional<QString> failure = RunAction(unwritable);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith("Substring action failed to set result with error Write File failed"))
        << failure->toStdString();
}

TEST_F(SubstringRun, StyledClipboardKeepsTheStylesOfWhatStays)
{
    QVTextAttributes bold;
    bold.bold = true;
    QVStyledText text = QVStyledText::FromRuns("abcdefgh", {QVTextRun{2, 3, bold}});
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(text), false);
    QVariantMap onClipboard = Cutting("FromTo", "2", "6", false);
    onClipboard.insert("Source", "Clipboard");
    EXPECT_EQ(RunAction(onClipboard), std::nullopt);
    const std::optional<QVStyledText> result = XClipboardHistory::Get(0)->AttributedString(false);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->String(), "bcdef");
    EXPECT_FALSE(result->AttributesAt(0).bold);
    EXPECT_TRUE(result->AttributesAt(1).bold);
    EXPECT_TRUE(result->AttributesAt(3).bold);
    EXPECT_FALSE(result->AttributesAt(4).bold);
}

TEST(SubstringLoading, TheRangeKindIsRequired)
{
    QVariantMap dictionary{{"MacroActionType", "Substring"}, {"Source", "Variable"}, {"Variable", "Cut"}};
    EXPECT_THROW(Load(dictionary), XException);
    dictionary.insert("StringRangeType", "Middle");
    EXPECT_THROW(Load(dictionary), XException);
    dictionary.insert("StringRangeType", qint64(1));
    EXPECT_THROW(Load(dictionary), XException);
    dictionary.insert("StringRangeType", "Last");
    const QVariantMap saved = Load(dictionary)->CopyToPropertyList(false);
    const QVariantMap expected{{"MacroActionType", "Substring"}, {"Source", "Variable"}, {"Variable", "Cut"},
                               {"StringRangeType", "Last"},      {"Delete", false},     {"First", "2"},
                               {"Second", "4"}};
    EXPECT_TRUE(PlistEqual(saved, expected)) << DescribeDifference(expected, saved).toStdString();
}
