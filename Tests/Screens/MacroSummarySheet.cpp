// The summaries the editor's pane shows for a macro with three triggers and nested control flow,
// and for a group with every block, drawn in a QTextBrowser as the pane draws them. The probes
// check that each icon the summary names reaches the page at its size: 32 points for the macro
// and the group, 16 for triggers, actions and condition rows.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Macros/MacroSummaries.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "ScreenRegistry.h"
#include "SummaryPageImages.h"

namespace
{
QVariantMap Comment(const char* title)
{
    return {{"MacroActionType", "Comment"}, {"Title", title}, {"Text", ""}};
}

QVariantMap FixtureGroup()
{
    const QVariantMap calculation{{"ConditionList", QVariantList{QVariantMap{{"ConditionType", "Calculation"}, {"Text", "2 > 1"}}}},
                                  {"ConditionListMatch", "All"}};
    const QVariantList actions{QVariantMap{
        {"MacroActionType", "IfThenElse"},
        {"Conditions", calculation},
        {"ThenActions",
         QVariantList{QVariantMap{{"MacroActionType", "Switch"}, {"Source", "Text"}, {"Text", "apple pie"},
                                  {"CaseEntries", QVariantList{QVariantMap{{"ConditionType", "Contains"}, {"TestValue", "apple"},
                                                                          {"Actions", QVariantList{Comment("Fruit")}}}}}},
                      QVariantMap{{"MacroActionType", "For"}, {"Variable", "Item"},
                                  {"Collections", QVariantMap{{"CollectionList", QVariantList{QVariantMap{{"CollectionType", "Range"}}}}}},
                                  {"Actions", QVariantList{Comment("Counted")}}}}},
        {"ElseActions", QVariantList{Comment("Never")}}}};
    const QVariantList triggers{
        QVariantMap{{"MacroTriggerType", "HotKey"}, {"KeyCode", qint64(0)}, {"Modifiers", qint64(256)}, {"FireType", "Pressed"}},
        QVariantMap{{"MacroTriggerType", "TypedString"}, {"TypedString", ";sig"}},
        QVariantMap{{"MacroTriggerType", "Folder"},
                    {"Interest", QVariantMap{{"Path", "~/Downloads/Incoming"}, {"UID2", "5C1D7E2A-9B3F-4E60-8A71-0D2C3B4A5F62"},
                                             {"Observe", "Both"}, {"ObserveWhen", "WaitCompletion"}}}}};
    return {{"Name", "Summaries"},
            {"UID", "5B1A0000-0000-4000-8000-0000000000E0"},
            {"Activate", "WithPalette"},
            {"KeyCode", qint64(0)},
            {"Modifiers", qint64(256)},
            {"AddToStatusMenu", true},
            {"FocussedWindowConditionType", "TitleContains"},
            {"FocussedWindowTitle", "Report"},
            {"DisplayInMenuBar", QVariantMap{{"Display", true}}},
            {"Macros", QVariantList{QVariantMap{{"Name", "Nested"}, {"UID", "5B1A0000-0000-4000-8000-0000000000E1"},
                                                {"Triggers", triggers}, {"Actions", actions}}}}};
}

std::unique_ptr<QTextBrowser> Browser(const QString& html)
{
    auto browser = std::make_unique<QTextBrowser>();
    browser->setFixedSize(520, 640);
    browser->document()->setDefaultStyleSheet(HBaseActionDescription::SummaryStyleSheet());
    browser->setHtml(html);
    return browser;
}

// Kept for the life of the run: the screens hold the fixture's summaries.
MMacroGroup& Group()
{
    static MMacroGroup* group = new MMacroGroup(FixtureGroup());
    return *group;
}

const MMacro* Macro()
{
    const MMacro* macro = nullptr;
    Group().DoForEveryMacro([&](MMacro* each) { macro = each; });
    return macro;
}

QV_REGISTER_SCREEN(MacroSummaryNested, "MacroSummaryNested")
{
    return Browser(MacroSummaries::MacroDisplayHTML(*Macro(), true));
}

QV_REGISTER_SCREEN(GroupSummaryEveryBlock, "GroupSummaryEveryBlock")
{
    return Browser(MacroSummaries::GroupDisplayHTML(Group()));
}

TEST(MacroSummarySheet, EveryIconReachesThePageAtItsSize)
{
    ASSERT_TRUE(Macro());
    const struct
    {
        const char* what;
        std::function<QString()> html;
        int bigIcons;
        int smallAtLeast;
    } cases[] = {
        // The macro's icon; three triggers, the If and its nested actions and rows.
        {"macro", [] { return MacroSummaries::MacroDisplayHTML(*Macro(), true); }, 1, 3 + 8},
        {"group", [] { return MacroSummaries::GroupDisplayHTML(Group()); }, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto browser = Browser(c.html());
        const std::vector<Screens::PageImage> images = Screens::ImagesOf(*browser);
        int big = 0, small = 0;
        for (const Screens::PageImage& image : images)
        {
            EXPECT_TRUE(image.decoded) << "an icon of " << image.side << " points did not decode";
            big += image.side == 32;
            small += image.side == 16;
        }
        EXPECT_EQ(big, c.bigIcons);
        EXPECT_GE(small, c.smallAtLeast);
    }
    const QString group = static_cast<QTextBrowser*>(Browser(MacroSummaries::GroupDisplayHTML(Group())).get())->toPlainText();
    for (const char* block : {"Available in all applications.", "Report",
                              "The hot key", "The corresponding status menu is selected.", "Shown in the menu bar"})
        EXPECT_TRUE(group.contains(QString::fromUtf8(block))) << block << " missing from: " << group.toStdString();
}
} // namespace
