#include <gtest/gtest.h>

#include <set>

#include "Actions/Clipboard/AClipboardSwitcher.h"
#include "Actions/Clipboard/AClipboardSwitcherMacroAction.h"
#include "Actions/Clipboard/ACutCopyPaste.h"
#include "Actions/Clipboard/APasteByName.h"
#include "Actions/Clipboard/ARemoveClipboardFlavors.h"
#include "Actions/Framework/HBaseAction.h"
#include "Descriptions/HBaseActionDescription.h"

namespace
{
TEST(ClipboardActionSummary, FlavourRemovalSaysWhichWay)
{
    const std::pair<ClipboardFlavorsRemoveMode, std::string> cases[] = {
        {kClipboardFlavorsRemoveExcept,
         "Remove all flavors except:<br />\n<div class=\"UserText\">public.utf8&#45;plain&#45;text</div>"},
        {kClipboardFlavorsRemove, "Remove flavors:<div class=\"UserText\">public.utf8&#45;plain&#45;text</div>"},
    };
    for (const auto& [mode, body] : cases)
    {
        ARemoveClipboardFlavors action;
        action.SetRemoveMode(mode);
        action.SetText("public.utf8-plain-text");
        EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(action).toStdString(), body);
    }
}

TEST(ClipboardActionSummary, PasteByNameAndSwitcherBodies)
{
    struct Case
    {
        const char* what;
        QVariantMap settings;
        std::string body;
    };
    const Case cases[] = {
        {"keys missing", {}, "Sorting entries.<br />\n"},
        {"both", {{"Sort", true}, {"AllowMultiple", true}}, "Sorting entries and allowing multiple selections.<br />\n"},
        {"neither", {{"Sort", false}, {"AllowMultiple", false}}, ""},
        {"sort only", {{"Sort", true}, {"AllowMultiple", false}}, "Sorting entries.<br />\n"},
        {"multiple only", {{"Sort", false}, {"AllowMultiple", true}}, "Allowing multiple selections.<br />\n"},
        {"search and width",
         {{"Sort", false}, {"AllowMultiple", false}, {"InitialSearch", "a&b"}, {"WindowWidth", "Wide"}},
         "Default search: a&#38;b.<br />\nWide window.<br />\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QVariantMap settings = c.settings;
        settings.insert("MacroActionType", "PasteByName");
        const auto action = HBaseAction::CreateFromPropertyList(settings);
        ASSERT_TRUE(action);
        EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(*action).toStdString(), c.body);
    }
    AClipboardSwitcher switcher;
    EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(switcher), QString());
    switcher.SetSwitcherUnderMouse(true);
    EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(switcher), QStringLiteral("Place switcher under mouse.<br />\n"));
}

TEST(ClipboardActionSummary, EachPastedPasteByNameHasAWindowOfItsOwn)
{
    APasteByName original;
    std::set<QString> seen{original.GetPromptUID()};
    for (int paste = 0; paste < 2; ++paste)
    {
        auto copy = original.Clone();
        copy->UpdateForPasteOrAdd();
        seen.insert(static_cast<APasteByName&>(*copy).GetPromptUID());
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(ClipboardActionSummary, TheCatalogueBuildsCutCopyAndPasteOfEitherKind)
{
    for (const ACutCopyPasteType kind : {kACutCopyPasteCut, kACutCopyPasteCopy, kACutCopyPastePaste})
    {
        const ACutCopyPaste plain(kind);
        EXPECT_EQ(plain.GetKind(), kind);
        const AClipboardSwitcherMacroAction named(kind);
        EXPECT_EQ(named.GetAction(), kind);
        EXPECT_TRUE(named.GetClipboardReference().GetClipboardUID().isEmpty());
    }
}
} // namespace

#include "Actions/Clipboard/ACopyClipboard.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"

namespace
{
TEST(ClipboardActionSummary, ANewCopyClipboardFindsBothOfItsNamedClipboardsAgain)
{
    const QString from = QStringLiteral("C0900000-0000-4000-8000-000000000001");
    const QString to = QStringLiteral("C0900000-0000-4000-8000-000000000002");
    // Loaded before its clipboards exist (an imported macro): both names it remembers arrive later.
    const QVariantMap settings{{"MacroActionType", "CopyClipboard"},
                               {"SourceUseNamedClipboard", true},
                               {"SourceNamedClipboardUID", "C0900000-0000-4000-8000-0000000000F1"},
                               {"SourceNamedClipboardRedundantDisplayName", "Copy From"},
                               {"TargetUseNamedClipboard", true},
                               {"TargetNamedClipboardUID", "C0900000-0000-4000-8000-0000000000F2"},
                               {"TargetNamedClipboardRedundantDisplayName", "Copy To"}};
    auto action = HBaseAction::CreateFromPropertyList(settings);
    ASSERT_TRUE(action);
    EXPECT_EQ(static_cast<const ACopyClipboard&>(*action).GetTarget().GetNamedClipboardUID(),
              QStringLiteral("C0900000-0000-4000-8000-0000000000F2"));
    CSClipboardDomain::InsertClipDataSet(CSClipboardDataSet::MakeShared(QStringLiteral("Copy From"), from), QStringLiteral("Test"));
    CSClipboardDomain::InsertClipDataSet(CSClipboardDataSet::MakeShared(QStringLiteral("Copy To"), to), QStringLiteral("Test"));
    action->UpdateToDefaultValues(true);
    const auto& copy = static_cast<const ACopyClipboard&>(*action);
    EXPECT_EQ(copy.GetSource().GetNamedClipboardUID(), from);
    EXPECT_EQ(copy.GetTarget().GetNamedClipboardUID(), to);
}
} // namespace
