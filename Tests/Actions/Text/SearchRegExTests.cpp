// Search using Regular Expression: the names fitted to the pattern, and matching into variables.
#include <gtest/gtest.h>

#include "Actions/Text/ASearchRegEx.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
QVariantMap Searching(const QString& pattern, const QStringList& names, const char* type = "IgnoreCaseRegEx")
{
    return QVariantMap{{"MacroActionType", "SearchRegEx"},
                       {"Source", "Variable"},
                       {"Variable", "Searched"},
                       {"Action", type},
                       {"Search", pattern},
                       {"Captures", QVariant(names)}};
}

QStringList SavedCaptures(const QVariantMap& dictionary)
{
    QStringList names;
    for (const QVariant& name : Load(dictionary)->CopyToPropertyList(false).value("Captures").toList())
        names << name.toString();
    return names;
}
} // namespace

TEST(SearchRegExSlots, TheNamesAreFittedToThePattern)
{
    const struct
    {
        const char* pattern;
        QStringList stored;
        QStringList fitted;
    } cases[] = {
        // Two groups: three slots, cut or padded.
        {"(a)(b)", {"W", "A", "B", "C", "D"}, {"W", "A", "B"}},
        {"(a)(b)", {"W"}, {"W", "", ""}},
        {"(a)(b)", {}, {"", "", ""}},
        {"no groups", {"W", "A"}, {"W"}},
        // A pattern that does not compile needs no slots: the list stays as it was.
        {"(", {"W", "A", "B", "C"}, {"W", "A", "B", "C"}},
        {"(", {}, {""}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(SavedCaptures(Searching(c.pattern, c.stored)), c.fitted);
    }
    // A value that is no array is dropped.
    QVariantMap notAnArray = Searching("(a)", {});
    notAnArray.insert("Captures", "W");
    EXPECT_EQ(SavedCaptures(notAnArray), QStringList({"", ""}));
}

TEST(SearchRegExSlots, CountsAreCachedAndTheCacheStaysBounded)
{
    ASearchRegEx action;
    for (int i = 0; i < 250; ++i)
    {
        action.SetSearch(QStringLiteral("(x)(%1)?").arg(i));
        ASSERT_EQ(action.RequiredCaptureCount(), 3);
        ASSERT_LE(ASearchRegEx::CachedCaptureCountsForTesting(), ASearchRegEx::kMaxCachedCaptureCounts + 1);
    }
    EXPECT_EQ(action.GetCaptures(), QStringList({"", "", ""}));
}

class SearchRegExRun : public VariableActionFixture
{
};

TEST_F(SearchRegExRun, MatchesIntoTheNamedVariables)
{
    Put("Searched", "Order 12-345 shipped");
    Put("Missing Part", "old");
    Put("Skipped", "kept");
    // Slot 0 is the whole match; a group that took no part empties (deletes) its variable; a
    // name holding "%" is no variable name and is neither expanded nor set; an empty name is
    // skipped.
    EXPECT_EQ(RunAction(Searching("(\\d+)-(\\d+)(x)?",
                                  {"Whole Match", "First Part", "", "Missing Part"})),
              std::nullopt);
    EXPECT_EQ(Get("Whole Match"), "12-345");
    EXPECT_EQ(Get("First Part"), "12");
    EXPECT_EQ(Get("Missing Part"), "");

    Put("Name Holder", "Skipped");
    EXPECT_EQ(RunAction(Searching("(o)rder", {"%Variable%Name Holder%", "Letter"})), std::nullopt);
    EXPECT_EQ(Get("Skipped"), "kept");
    EXPECT_EQ(Get("Letter"), "O");

    // Case matters only for the case-sensitive type, and no match fails with the pattern as
    // entered, changing nothing.
    EXPECT_EQ(RunAction(Searching("(o)RDER", {"Whole Match", "Letter"}, "CaseSensitiveRegEx")),
              QString("Search Regular Expression failed to match (o)RDER"));
    EXPECT_EQ(Get("Letter"), "O");
    EXPECT_EQ(RunAction(Searching("(", {"Whole Match"})), QString("Search Regular Expression failed to match ("));
    EXPECT_EQ(RunAction(Searching("", {"Whole Match"})), QString("Search Regular Expression failed to match "));
    EXPECT_EQ(Get("Whole Match"), "12-345");
}

TEST_F(SearchRegExRun, ExtraSlotsGetEmptyValuesWhenTheRunTimePatternHasFewerGroups)
{
    // Fitted at load to the pattern as it expands then; at run time it has one group fewer.
    Put("Pattern", "(a)(b)");
    Put("Searched", "ab");
    Put("Third", "old");
    auto action = Load(Searching("%Variable%Pattern%", {"Whole", "First", "Third"}));
    Put("Pattern", "(a)b");
    EXPECT_EQ(RunLoaded(std::move(action)), std::nullopt);
    EXPECT_EQ(Get("Whole"), "ab");
    EXPECT_EQ(Get("First"), "a");
    EXPECT_EQ(Get("Third"), "");
}

TEST_F(SearchRegExRun, OlderFormsLoadAsTheSearchOnTheirSource)
{
    // The variable form, its five names cut to the pattern's three.
    const QVariantMap variable{{"MacroActionType", "SearchVariable"},
                               {"Variable", "Old Searched"},
                               {"Search", "(a)(b)"},
                               {"Captures", QStringList{"W", "A", "B", "C", "D"}}};
    const QVariantMap saved = Load(variable)->CopyToPropertyList(false);
    const QVariantMap expected{{"MacroActionType", "SearchRegEx"}, {"Source", "Variable"},
                               {"Variable", "Old Searched"},       {"Action", "IgnoreCaseRegEx"},
                               {"Search", "(a)(b)"},               {"Captures", QVariantList{"W", "A", "B"}}};
    EXPECT_TRUE(PlistEqual(saved, expected)) << DescribeDifference(expected, saved).toStdString();

    // The clipboard form on a named clipboard searches that clipboard.
    const QString uid = QVUUIDString();
    const auto clip = CSClipboardDataSet::MakeShared("Searched Clip", uid);
    clip->SetClipboardDataSet(XClipboardDataSet::MakeShared(QString("ticket QV-77 open")));
    CSClipboardDomain::InsertClipDataSet(clip, QString());
    const QVariantMap clipboard{{"MacroActionType", "SearchClipboard"},
                                {"Action", "CaseSensitiveRegEx"},
                                {"TargetUseNamedClipboard", true},
                                {"TargetNamedClipboardUID", uid},
                                {"TargetNamedClipboardRedundantDisplayName", "Searched Clip"},
                                {"Search", "QV-(\\d+)"},
                                {"Captures", QStringList{"Ticket", "Number"}}};
    const QVariantMap fromClipboard = Load(clipboard)->CopyToPropertyList(false);
    EXPECT_EQ(fromClipboard.value("Source"), "NamedClipboard");
    EXPECT_EQ(fromClipboard.value("NamedClipboardName"), uid);
    EXPECT_EQ(RunAction(clipboard), std::nullopt);
    EXPECT_EQ(Get("Ticket"), "QV-77");
    EXPECT_EQ(Get("Number"), "77");
    CSClipboardDomain::Stop();
}
