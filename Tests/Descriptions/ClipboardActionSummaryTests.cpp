#include <gtest/gtest.h>

#include <functional>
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

#include "Actions/Clipboard/AApplyStyle.h"
#include "Actions/Clipboard/ASetClipboardToImage.h"
#include "Actions/Clipboard/ASetClipboardToPastClipboard.h"
#include "Actions/Text/AApplyTextFactory.h"

namespace
{
// Each action was saved naming a clipboard that has since been made again (a new UID, the same
// name); a new copy from the catalogue must find it by its name.
TEST(ClipboardActionSummary, NewActionsFindTheirNamedClipboardTargetsAgain)
{
    struct Case
    {
        const char* type;
        std::function<QString(const HBaseAction&)> targetUID;
    };
    const Case cases[] = {
        {"SetClipboardToImage",
         [](const HBaseAction& a) { return static_cast<const ASetClipboardToImage&>(a).GetTarget().GetNamedClipboardUID(); }},
        {"SetClipboardToPastClipboard",
         [](const HBaseAction& a) {
             return static_cast<const ASetClipboardToPastClipboard&>(a).GetTarget().GetNamedClipboardUID();
         }},
        {"ApplyTextFactory",
         [](const HBaseAction& a) { return static_cast<const AApplyTextFactory&>(a).GetTarget().GetNamedClipboardUID(); }},
        {"ApplyStyle",
         [](const HBaseAction& a) { return static_cast<const AApplyStyle&>(a).GetTarget().GetNamedClipboardUID(); }},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        ++number;
        const QString name = QStringLiteral("Target Again %1").arg(number);
        const QString now = QStringLiteral("C0910000-0000-4000-8000-0000000000%1").arg(number, 2, 10, QLatin1Char('0'));
        const QVariantMap settings{{"MacroActionType", c.type},
                                   {"TargetUseNamedClipboard", true},
                                   {"TargetNamedClipboardUID", "C0910000-0000-4000-8000-0000000000F0"},
                                   {"TargetNamedClipboardRedundantDisplayName", name},
                                   {"Attributes", QVariantMap()}};
        auto action = HBaseAction::CreateFromPropertyList(settings);
        ASSERT_TRUE(action);
        CSClipboardDomain::InsertClipDataSet(CSClipboardDataSet::MakeShared(name, now), QStringLiteral("Test"));
        action->UpdateToDefaultValues(true);
        EXPECT_EQ(c.targetUID(*action), now);
    }
}

// A new action from the catalogue starts on the unnamed clipboard, whatever image clipboard the
// copied action named.
TEST(ClipboardActionSummary, ANewSetClipboardToImageResetsItsImageClipboard)
{
    const QVariantMap settings{{"MacroActionType", "SetClipboardToImage"},
                               {"ImageSource", "NamedClipboard"},
                               {"ImageNamedClipboardName", "C0920000-0000-4000-8000-0000000000F0"},
                               {"ImageNamedClipboardRedundandDisplayName", "Image Source Again"}};
    auto action = HBaseAction::CreateFromPropertyList(settings);
    ASSERT_TRUE(action);
    const ClipboardReference& reference = static_cast<ASetClipboardToImage&>(*action).Source().GetClipboardReference();
    EXPECT_EQ(reference.GetClipboardName(), QStringLiteral("Image Source Again"));
    action->UpdateToDefaultValues(false);
    EXPECT_EQ(reference.GetClipboardName(), QStringLiteral("Image Source Again"));
    action->UpdateToDefaultValues(true);
    EXPECT_EQ(reference.GetClipboardName(), ClipboardReference::UnnamedClipboardName());
}
} // namespace
