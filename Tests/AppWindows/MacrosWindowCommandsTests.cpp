// The Macros window's copy-as, alias and UID commands and its Enable/Disable command: what goes
// on the clipboard for each selection and focus, the alias macros and their report, and the
// direction, count and column of the enable command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QBuffer>
#include <QMimeData>
#include <QUrl>
#include <QTest>

#include <algorithm>

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "Defines/QVPreferences.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/XClipboardHistory.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/DetailWebView.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroHistoryController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/RecentMacrosController.h"
#include "Platform/Clock.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"
#include "Utility/Collections/QVCollectionExtension.h"
#include "Utility/Text/Completions.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Views/MacroViewListItem.h"
#include "ThemeEditor/ThemeEditorPasteboardItem.h"
#include "EditorFields/Icons/IconChooserImageView.h"
#include "Views/QVDragSession.h"
#include "Views/ViewList.h"
#include "XCAF/XPropertyList.h"

namespace
{
QString CommandsUID(int n)
{
    return QStringLiteral("C0AA0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

struct CommandsMacro
{
    int n;
    QString name;
    bool active = true;
    bool subroutine = false;
};

QVariantMap CommandsGroup(const QString& name, int n, const std::vector<CommandsMacro>& macros)
{
    QVariantList list;
    for (const CommandsMacro& macro : macros)
    {
        QVariantList triggers;
        if (macro.subroutine)
            triggers.append(QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("Subroutine")}});
        QVariantMap entry{{QStringLiteral("UID"), CommandsUID(macro.n)},
                          {QStringLiteral("Name"), macro.name},
                          {QStringLiteral("Actions"), QVariantList()},
                          {QStringLiteral("Triggers"), triggers}};
        if (!macro.active)
            entry.insert(QStringLiteral("IsActive"), false);
        list.append(entry);
    }
    return {{QStringLiteral("UID"), CommandsUID(n)}, {QStringLiteral("Name"), name}, {QStringLiteral("Macros"), list}};
}

class MacrosWindowCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        MacrosWindowController::InstallClasses();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        auto desktop = std::make_shared<Platform::SimulatedDesktop>();
        desktop->SetScreens({Platform::DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
        Platform::XDesktop::Install(desktop);
        TTriggerManagerDomain::CreateTriggerManagers();
        MacrosWindowController::setLastSearchForTesting(QString());
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
        MacrosWindowInterface::SetNoteChangeObserverForTesting(
            [this](const QString& title, const MacrosWindowChange& change)
            {
                mChangeTitles.append(title);
                mChanges.push_back(change);
            });
    }
    void TearDown() override
    {
        MacrosWindowInterface::SetNoteChangeObserverForTesting({});
        delete mWindow;
        mDomain.reset();
        XClipboardHistory::ResetForTesting();
        Platform::XPasteboard::Install(nullptr);
        TTriggerManagerDomain::Terminate();
        Platform::XDesktop::Install(nullptr);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    void Open(bool showDisabledGroups = true)
    {
        mDomain = std::make_unique<MMacroDomain>();
        const QVariantList groups{
            CommandsGroup(u"Work"_qs, 1,
                          {{11, u"Open Mail"_qs},
                           {12, u"Backup"_qs, false},
                           {13, u"Calendar"_qs, false},
                           {14, u"Deploy"_qs},
                           {15, u"Format Date"_qs, true, true}}),
            QVariantMap{{QStringLiteral("UID"), CommandsUID(2)},
                        {QStringLiteral("Name"), u"Mails"_qs},
                        {QStringLiteral("SearchStrings"), QVariantList{u"mail"_qs}}},
            CommandsGroup(u"Other"_qs, 3, {{31, u"Zulu"_qs}}),
            [] {
                QVariantMap old = CommandsGroup(u"Old"_qs, 4, {{41, u"Yankee"_qs}});
                old.insert(QStringLiteral("IsActive"), false);
                return old;
            }(),
        };
        mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), groups}}, std::nullopt);
        mWindow =
            MacrosWindowController::Create(QVariantMap{{QStringLiteral("ShowDisabledMacroGroups"), showDisabledGroups}});
        ASSERT_NE(mWindow, nullptr);
        mWindow->window()->show();
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mWindow->window()->isVisible(); }));
    }

    std::shared_ptr<MacroGroupViewListItemController> GroupRow(int n) const
    {
        for (auto& controller : mWindow->groupControllers())
            if (controller->storedUID() == CommandsUID(n))
                return controller;
        return nullptr;
    }
    void SelectGroups(std::initializer_list<int> groups)
    {
        MacrosWindowController::GroupControllers rows;
        for (int n : groups)
            rows.push_back(GroupRow(n));
        mWindow->setSelectedGroupControllers(rows);
        mWindow->reloadMacros(false);
    }
    // Selects the macro rows of those macros, in list order.
    void SelectMacros(std::initializer_list<int> macros)
    {
        QList<ViewListItem*> rows;
        for (int n : macros)
            for (auto& controller : mWindow->macroControllers())
                if (controller->storedUID() == CommandsUID(n))
                    rows.append(controller->macroViewListItem());
        mWindow->macrosViewList()->setSelectedViews(rows);
    }
    void Focus(QWidget* widget)
    {
        mWindow->window()->makeFirstResponder(widget);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return qvr::realFirstResponder(mWindow->window()) == widget; }));
    }

    QString ClipboardText() const
    {
        const auto text = mPasteboard->Read(Platform::Utf8TextMimeType());
        return text ? QString::fromUtf8(text.value()) : QString();
    }
    // The one action the clipboard carries as an action array.
    QVariantMap ClipboardAction() const
    {
        const auto data = mPasteboard->Read(HBaseAction::ActionArrayPasteboardType());
        if (!data)
            return {};
        const auto list = PlistFromData(data.value());
        if (!list)
            return {};
        const QVariantList actions = list.value().toList();
        return actions.size() == 1 ? actions.front().toMap() : QVariantMap();
    }
    QStringList ClipboardXMLNames() const
    {
        QStringList names;
        if (const auto list = qvr::arrayFromXMLString(ClipboardText()))
            for (const QVariant& entry : *list)
                names.append(entry.toMap().value(QStringLiteral("Name")).toString());
        return names;
    }
    std::shared_ptr<MacroGroupViewListItemController> GlobalRow() const
    {
        for (auto& controller : mWindow->groupControllers())
            if (controller->isDefaultMacroGroup())
                return controller;
        return nullptr;
    }
    const MMacro* Macro(int n) const
    {
        return dynamic_cast<const MMacro*>(MMacroSerializedObject::FindObjectByUID(CommandsUID(n)));
    }

    std::unique_ptr<MMacroDomain> mDomain;
    MacrosWindowController* mWindow = nullptr;
    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
    QStringList mChangeTitles;
    std::vector<MacrosWindowChange> mChanges;
};

TEST_F(MacrosWindowCommandsTest, CopyUUIDsEndsEveryLineOnlyWhenThereAreSeveral)
{
    Open();
    SelectGroups({1});
    const struct
    {
        std::initializer_list<int> macros;
        QString expected;
    } cases[] = {
        // In list order, by name: Backup, Deploy, Open Mail.
        {{11, 12, 14},
         CommandsUID(12) + u"\n"_qs + CommandsUID(14) + u"\n"_qs + CommandsUID(11) + u"\n"_qs},
        {{14}, CommandsUID(14)},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.expected.toStdString());
        SelectMacros(test.macros);
        Focus(mWindow->macrosViewList());
        ASSERT_TRUE(mWindow->canCopyUIDs());
        mWindow->copyUIDs();
        EXPECT_EQ(ClipboardText(), test.expected);
    }
}

TEST_F(MacrosWindowCommandsTest, CopyUUIDsOfTheGroupListWhenItHasTheFocus)
{
    Open();
    SelectGroups({1, 3});
    SelectMacros({11});
    Focus(mWindow->groupsViewList());
    mWindow->copyUIDs();
    // In list order, by name: Other, Work.
    EXPECT_EQ(ClipboardText(), CommandsUID(3) + u"\n"_qs + CommandsUID(1) + u"\n"_qs);
}

TEST_F(MacrosWindowCommandsTest, TheFilteredMacroHolderStandsForTheMacrosTheSearchHides)
{
    Open();
    SelectGroups({1});
    mWindow->searchField()->setStringValue(u"mail"_qs);
    mWindow->reloadMacros(false);
    ASSERT_NE(mWindow->filteredMacroHolder(), nullptr);
    mWindow->macrosViewList()->setSelectedViews({mWindow->filteredMacroHolder()->macroViewListItem()});
    Focus(mWindow->macrosViewList());
    mWindow->copyUIDs();
    QStringList lines = ClipboardText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    EXPECT_EQ(lines, (QStringList{CommandsUID(12), CommandsUID(13), CommandsUID(14), CommandsUID(15)}));
}

TEST_F(MacrosWindowCommandsTest, TheFilteredMacroHolderShowsThePageOfTheMacrosItHides)
{
    Open();
    mWindow->setEditState(true);
    SelectGroups({1});
    mWindow->searchField()->setStringValue(u"mail"_qs);
    mWindow->reloadMacros(false);
    ASSERT_NE(mWindow->filteredMacroHolder(), nullptr);
    mWindow->macrosViewList()->setSelectedViews({mWindow->filteredMacroHolder()->macroViewListItem()});
    Focus(mWindow->macrosViewList());
    mWindow->selectionChangedNow();
    ASSERT_TRUE(mWindow->isWebContentDetail());
    const QString page = mWindow->detailWebView()->pageText();
    EXPECT_TRUE(page.contains(u"class=\"FilteredMacroHolder\""_qs)) << page.toStdString();
    EXPECT_FALSE(page.contains(u"Nothing Selected"_qs));
    // The hidden macros by name, the shown one left out.
    QList<qsizetype> at;
    for (const QString& name : {u"Backup"_qs, u"Calendar"_qs, u"Deploy"_qs, u"Format Date"_qs})
    {
        at.append(page.indexOf(u"<span class=\"IconTitle\">"_qs + name + u"</span>"_qs));
        EXPECT_GE(at.back(), 0) << name.toStdString();
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    EXPECT_FALSE(page.contains(u"Open Mail"_qs));
    EXPECT_EQ(mWindow->macroHistoryController()->current(), MacroViewListItemController::kFilteredMacroHolderUID());
}

TEST_F(MacrosWindowCommandsTest, CopyAsXMLFollowsTheFocusedList)
{
    Open();
    SelectGroups({1, 3});
    SelectMacros({11, 14});
    const struct
    {
        const char* focus;
        QStringList names;
    } cases[] = {
        // Macros are selected too, yet the focused group list decides.
        {"groups", {u"Other"_qs, u"Work"_qs}},
        {"macros", {u"Work"_qs, u"Work"_qs}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.focus);
        const bool groups = std::string(test.focus) == "groups";
        Focus(groups ? mWindow->groupsViewList() : mWindow->macrosViewList());
        ASSERT_TRUE(mWindow->canCopyAsXML());
        mWindow->copyAsXML();
        EXPECT_EQ(ClipboardXMLNames(), test.names);
        if (!groups)
        {
            // Each macro travels inside its own group holding only it.
            const auto list = qvr::arrayFromXMLString(ClipboardText());
            ASSERT_TRUE(list);
            QStringList macros;
            for (const QVariant& entry : *list)
            {
                const QVariantList inside = entry.toMap().value(QStringLiteral("Macros")).toList();
                ASSERT_EQ(inside.size(), 1);
                macros.append(inside.front().toMap().value(QStringLiteral("Name")).toString());
            }
            // In list order, by name.
            EXPECT_EQ(macros, (QStringList{u"Deploy"_qs, u"Open Mail"_qs}));
        }
    }
}

TEST_F(MacrosWindowCommandsTest, TheHolderOfDisabledGroupsIsNoXMLSelection)
{
    // The holder row stands for the hidden disabled groups.
    Open(false);
    ASSERT_NE(mWindow->disabledGroupsHolder(), nullptr);
    const auto holder = mWindow->disabledGroupsHolder()->shared_from_this();
    mWindow->setSelectedGroupControllers({GroupRow(1), holder});
    mWindow->macrosViewList()->setSelectedViews({});
    EXPECT_FALSE(mWindow->canCopyAsXML());
    mWindow->setSelectedGroupControllers({GroupRow(1)});
    mWindow->macrosViewList()->setSelectedViews({});
    EXPECT_TRUE(mWindow->canCopyAsXML());
}

TEST_F(MacrosWindowCommandsTest, CopyAsActionCommandsPlaceOneActionAimedAtTheSelection)
{
    Open();
    SelectGroups({1});
    SelectMacros({11});
    using Command = void (MacrosWindowController::*)(QObject*);
    const struct
    {
        const char* name;
        Command command;
        bool group;
        QString type;
        QString targetKey;
        QString modeKey;
        QString mode;
    } cases[] = {
        {"Execute Macro", &MacrosWindowController::copyAsExecuteMacro, false, u"ExecuteMacro"_qs, u"MacroUID"_qs, {}, {}},
        {"Execute Subroutine", &MacrosWindowController::copyAsExecuteSubroutine, false, u"ExecuteSubroutine"_qs,
         u"MacroUID"_qs, {}, {}},
        {"Set Macro Enable", &MacrosWindowController::copyAsSetMacroEnabled, false, u"SetMacroEnable"_qs,
         u"MacroUID"_qs, u"Action"_qs, u"Enable"_qs},
        {"Mark Macro", &MacrosWindowController::copyAsMarkMacro, false, u"MarkMacro"_qs, u"MacroUID"_qs,
         u"MacroAction"_qs, u"Mark"_qs},
        // Made in the class's default mode, then set to toggling.
        {"Toggle Macro Group", &MacrosWindowController::copyAsToggleMacroGroup, true, u"MacroGroupToggle"_qs,
         u"MacroGroupUID"_qs, u"ToggleMode"_qs, u"Toggle"_qs},
        {"Set Macro Group Enable", &MacrosWindowController::copyAsSetMacroGroupEnabled, true, u"SetMacroEnable"_qs,
         u"MacroUID"_qs, u"Action"_qs, u"Enable"_qs},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_TRUE(test.group ? mWindow->canCopyAsToggleMacroGroup() : mWindow->canCopyAsExecuteMacro());
        (mWindow->*test.command)(nullptr);
        const QVariantMap action = ClipboardAction();
        EXPECT_EQ(action.value(QStringLiteral("MacroActionType")).toString(), test.type);
        EXPECT_EQ(action.value(test.targetKey).toString(), CommandsUID(test.group ? 1 : 11));
        if (!test.modeKey.isEmpty())
        {
            EXPECT_EQ(action.value(test.modeKey).toString(), test.mode);
        }
        EXPECT_FALSE(ClipboardText().isEmpty());
    }
}

TEST_F(MacrosWindowCommandsTest, AnAliasExecutesItsMacroFromTheSameGroup)
{
    Open();
    SelectGroups({1});
    const struct
    {
        int macro;
        QString alias;
        HActionType type;
    } cases[] = {
        {11, u"Open Mail alias"_qs, HActionType::ExecuteMacro},
        {15, u"Format Date alias"_qs, HActionType::ExecuteSubroutine},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.alias.toStdString());
        mChanges.clear();
        mChangeTitles.clear();
        SelectMacros({test.macro});
        Focus(mWindow->macrosViewList());
        ASSERT_TRUE(mWindow->canMakeAlias());
        mWindow->doMakeAlias();

        const MMacro* alias = nullptr;
        std::vector<MMacro*> inGroup;
        Macro(test.macro)->GetOwningGroup()->GetEveryMacro(inGroup);
        for (const MMacro* macro : inGroup)
            if (macro->GetName() == test.alias)
                alias = macro;
        ASSERT_NE(alias, nullptr);
        EXPECT_GT(alias->CreationTime(), 0);
        const auto actions = alias->GetActionList();
        ASSERT_EQ(actions->Count(), 1);
        const HBaseAction& action = *actions->GetAction(0);
        EXPECT_EQ(action.GetActionType(), test.type);
        QVariantMap settings;
        action.SaveToDictionary(settings);
        EXPECT_EQ(settings.value(QStringLiteral("MacroUID")).toString(), CommandsUID(test.macro));

        ASSERT_EQ(mChanges.size(), size_t(1));
        EXPECT_EQ(mChangeTitles.front(), u"Alias Macro"_qs);
        EXPECT_EQ(mChanges.front().Type(), kMacrosWindowChangeMacrosAdded);
        EXPECT_EQ(mChanges.front().Select(), kMacrosWindowChangeSelectAndEdit);
        EXPECT_EQ(mChanges.front().SelectObjects(), MacrosWindowChange::ObjectSet{alias});
    }
}

TEST_F(MacrosWindowCommandsTest, MakeAliasNeedsTheFocusInTheMacroList)
{
    Open();
    SelectGroups({1});
    SelectMacros({11});
    Focus(mWindow->groupsViewList());
    EXPECT_FALSE(mWindow->canMakeAlias());
}

TEST_F(MacrosWindowCommandsTest, TheFirstSelectedMacroDecidesTheDirection)
{
    Open();
    SelectGroups({1});
    // Selected in list order (by name): Backup, Calendar, Deploy.
    const struct
    {
        const char* name;
        bool backup, calendar, deploy;
        QString title;
        QString undo;
        bool after;
    } cases[] = {
        // The enabled one stays enabled and is not counted.
        {"two disabled, a disabled one first", false, false, true, u"Enable 2 Macros"_qs, u"Enable Macro"_qs, true},
        {"two disabled, the enabled one first", true, false, false, u"Disable Macro"_qs, u"Disable Macro"_qs, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const_cast<MMacro*>(Macro(12))->SetIsActive(test.backup);
        const_cast<MMacro*>(Macro(13))->SetIsActive(test.calendar);
        const_cast<MMacro*>(Macro(14))->SetIsActive(test.deploy);
        SelectMacros({12, 13, 14});
        Focus(mWindow->macrosViewList());
        mChanges.clear();
        mChangeTitles.clear();
        EXPECT_EQ(mWindow->canEnableSelectionAction().value_or(QString()), test.title);
        mWindow->doEnableSelectionAction();
        for (int n : {12, 13, 14})
            EXPECT_EQ(Macro(n)->IsActive(), test.after) << n;
        ASSERT_EQ(mChanges.size(), size_t(1));
        EXPECT_EQ(mChangeTitles.front(), test.undo);
        EXPECT_EQ(mChanges.front().Type(), kMacrosWindowChangeMacrosChanged);
        EXPECT_EQ(mChanges.front().Objects().size(), size_t(3));
    }
}

TEST_F(MacrosWindowCommandsTest, GroupsEnableOnlyWhenEveryRowIsAnOrdinaryGroup)
{
    Open();
    Focus(mWindow->groupsViewList());
    SelectGroups({1, 3});
    EXPECT_EQ(mWindow->canEnableSelectionAction().value_or(QString()), u"Disable 2 Macro Groups"_qs);

    const struct
    {
        const char* name;
        std::shared_ptr<MacroGroupViewListItemController> extra;
    } cases[] = {
        {"smart group", GroupRow(2)},
        {"global group", GlobalRow()},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        ASSERT_NE(test.extra, nullptr);
        mWindow->setSelectedGroupControllers({GroupRow(1), test.extra});
        EXPECT_FALSE(mWindow->canEnableGroups());
        EXPECT_FALSE(mWindow->canEnableSelectionAction());
    }

    // Disabling a group leaves its macros' own flags as they were.
    mWindow->setSelectedGroupControllers({GroupRow(1)});
    mChanges.clear();
    mWindow->doEnableSelectionAction();
    EXPECT_FALSE(GroupRow(1)->macroGroup()->IsActive());
    EXPECT_TRUE(Macro(11)->IsActive());
    ASSERT_EQ(mChanges.size(), size_t(1));
    EXPECT_EQ(mChangeTitles.back(), u"Disable Macro Group"_qs);
    EXPECT_EQ(mChanges.front().Type(), kMacrosWindowChangeGroupsChanged);
}

TEST_F(MacrosWindowCommandsTest, TheEnableCommandIsUnavailableWithTheFocusInTheSearchField)
{
    Open();
    SelectGroups({1});
    SelectMacros({11});
    Focus(mWindow->searchField());
    EXPECT_FALSE(mWindow->canEnableSelectionAction());
    mChanges.clear();
    mWindow->doEnableSelectionAction();
    EXPECT_TRUE(mChanges.empty());
    EXPECT_TRUE(Macro(11)->IsActive());
}
} // namespace

namespace
{
TEST_F(MacrosWindowCommandsTest, TheRecentMacrosControlGoesBackToTheMacroShownBefore)
{
    RecentMacrosController::ResetForTesting();
    Open();
    ASSERT_NE(mWindow->recentMacrosController(), nullptr);
    SelectGroups({1});
    for (int n : {11, 14})
    {
        SelectMacros({n});
        Focus(mWindow->macrosViewList());
        mWindow->selectionChangedNow();
        ASSERT_EQ(mWindow->singleMacroSelectionUID(), CommandsUID(n));
    }
    EXPECT_TRUE(mWindow->recentMacrosControl()->isEnabled());
    EXPECT_EQ(RecentMacrosController::history(), (QStringList{CommandsUID(11), CommandsUID(14)}));
    const int64_t decisions = mWindow->selectionDecisions();
    mWindow->recentMacrosController()->doHistory();
    // The window decides a millisecond (of the test clock) after the request.
    static_cast<Platform::TestClock&>(*Platform::Clock::Current()).Advance(0.01);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mWindow->selectionDecisions() > decisions; }));
    EXPECT_EQ(mWindow->singleMacroSelectionUID(), CommandsUID(11));
    RecentMacrosController::ResetForTesting();
}
} // namespace

namespace
{
TEST_F(MacrosWindowCommandsTest, TheMenuItemsFollowTheSelectionAndTheFocus)
{
    Open();
    SelectGroups({1});
    SelectMacros({11});
    const struct
    {
        const char* focus;
        QByteArray action;
        bool enabled;
        QString title;
    } cases[] = {
        {"macros", "copyUIDs:", true, {}},
        {"macros", "copyAsExecuteMacro:", true, {}},
        {"macros", "copyAsToggleMacroGroup:", true, {}},
        {"macros", "doMakeAlias:", true, {}},
        {"macros", "doEnableSelectionAction:", true, u"Disable Macro"_qs},
        {"groups", "doMakeAlias:", false, {}},
        {"groups", "doEnableSelectionAction:", true, u"Disable Macro Group"_qs},
        {"search", "doEnableSelectionAction:", false, u"Enable"_qs},
        {"search", "copyAsText:", true, {}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.focus) + " " + test.action.toStdString());
        const std::string focus = test.focus;
        Focus(focus == "macros"   ? static_cast<QWidget*>(mWindow->macrosViewList())
              : focus == "groups" ? static_cast<QWidget*>(mWindow->groupsViewList())
                                  : static_cast<QWidget*>(mWindow->searchField()));
        QVMenuItem item(u"Enable"_qs, test.action);
        EXPECT_EQ(mWindow->validateMenuItem(&item), test.enabled);
        if (!test.title.isEmpty())
        {
            EXPECT_EQ(item.title(), test.title);
        }
    }
}
} // namespace

namespace
{
TEST_F(MacrosWindowCommandsTest, TheEditedHistoryIsSavedWhenTheEditorQuits)
{
    RecentMacrosController::ResetForTesting();
    QVPreferences::Set(QVPreferences::kMacroHistorySavedHistoryID, QVariant(QVariantList{u"earlier"_qs}));
    Open();
    SelectGroups({1});
    for (int n : {14, 11})
    {
        SelectMacros({n});
        Focus(mWindow->macrosViewList());
        mWindow->selectionChangedNow();
        ASSERT_EQ(mWindow->singleMacroSelectionUID(), CommandsUID(n));
    }
    MacrosWindowInterface::ApplicationWillTerminate();
    // Quitting closed the window.
    mWindow = nullptr;
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kMacroHistorySavedHistoryID),
              (QVariantList{CommandsUID(14), CommandsUID(11)}));
    RecentMacrosController::ResetForTesting();
    QVPreferences::Remove(QVPreferences::kMacroHistorySavedHistoryID);
}
} // namespace

namespace
{
TEST_F(MacrosWindowCommandsTest, TheDeveloperDividerCommandSetsTheDetailWidth)
{
    Open();
    mWindow->window()->resize(1400, 800);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return mWindow->splitView()->width() >= 1300; }));
    const int first = mWindow->dividerPosition(0);
    QVMenuItem item(u"Detail 500"_qs);
    item.setTag(500);
    mWindow->doDeveloperSetDivider(&item);
    EXPECT_EQ(mWindow->dividerPosition(0), first);
    ASSERT_EQ(mWindow->splitView()->subviews().size(), 3);
    EXPECT_EQ(mWindow->splitView()->subviews().at(2)->frame().width(), 500);
}
} // namespace

namespace
{
TEST_F(MacrosWindowCommandsTest, APasteInAFieldIsOfferedToTheWindowFirst)
{
    Open();
    // A plain field of the window (the search field reads key equivalents itself).
    auto* field = new QVTextField(QRectF(0, 0, 200, 22), mWindow->window()->contentView());
    field->show();
    Focus(field);
    const struct
    {
        const char* name;
        bool taken;
        QString expected;
    } cases[] = {
        {"the window takes it", true, QString()},
        {"the window declines: a text paste", false, u"pasted"_qs},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        field->setStringValue(QString());
        QApplication::clipboard()->setText(u"pasted"_qs);
        QList<QObject*> offered;
        EditorWindow::SetTryPasteForViewHook(
            [&](QObject* view)
            {
                offered.append(view);
                return test.taken;
            });
        QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        EditorWindow::SetTryPasteForViewHook({});
        EXPECT_EQ(offered, QList<QObject*>{field});
        EXPECT_EQ(field->stringValue(), test.expected);
    }
}
} // namespace

namespace
{
TEST_F(MacrosWindowCommandsTest, AnEditedCompletingFieldShowsWhatItCompletes)
{
    Open();
    // Editing begins with the keyboard focus, which only the active window has.
    ASSERT_TRUE(TestSupport::ActivateForTest(mWindow->window()));
    const struct
    {
        const char* name;
        Completions::FieldKind kind;
        bool focused;
        bool badge;
    } cases[] = {
        {"a calculation field being edited", Completions::kFieldKindCalculation, true, true},
        {"the same field not edited", Completions::kFieldKindCalculation, false, false},
        {"a field that completes nothing", Completions::kFieldKindNone, true, false},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        auto* field = new ActionOnChangeTextField(QRectF(0, 0, 200, 30), mWindow->window()->contentView());
        field->setCompletionFieldKind(test.kind);
        field->show();
        Focus(test.focused ? static_cast<QWidget*>(field) : static_cast<QWidget*>(mWindow->macrosViewList()));
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return field->lineEdit()->hasFocus() == test.focused; }));
        const QImage image = field->grab().toImage();
        // The square sits in the top right corner of the bounds inset by 3 points, over the
        // field's own background, which shows just left of it.
        EXPECT_EQ(image.pixelColor(200 - 3 - 11, 4) != image.pixelColor(200 - 3 - 17, 4), test.badge);
        delete field;
    }
}
} // namespace

namespace
{
TEST_F(MacrosWindowCommandsTest, TheTutorialConditionsWithoutAnActionsList)
{
    Open();
    const struct
    {
        const char* condition;
        bool globalSelected;
        int64_t expected;
    } cases[] = {
        {"global macro group selected", true, 1},
        {"global macro group selected", false, 0},
        {"macro selected in edit mode", false, 0},
        {"actions displayed", false, 0},
        {"no such condition", false, -1},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.condition);
        if (test.globalSelected)
            mWindow->setSelectedGroupControllers({GlobalRow()});
        else
            mWindow->setSelectedGroupControllers({GroupRow(1)});
        EXPECT_EQ(mWindow->tutorialValueFor(QString::fromLatin1(test.condition)), test.expected);
    }
}
} // namespace

namespace
{
// A macro in `group` that executes each of `targets` once.
MMacro* AddCaller(MMacroGroup* group, const QString& name, std::initializer_list<int> targets)
{
    MMacroInsertion::Start();
    auto caller = std::make_unique<MMacro>();
    caller->SetName(name);
    for (int target : targets)
    {
        auto execute = std::make_unique<AExecuteMacro>();
        execute->SetMacroUID(CommandsUID(target));
        caller->AppendAction(std::move(execute));
    }
    MMacro* made = caller.get();
    group->InsertMacro(caller.release());
    MMacroInsertion::Finish(std::set<MMacro*>{made});
    return made;
}

QString AlertText(QVWindow* window)
{
    auto* alert = qobject_cast<QMessageBox*>(qvr::attachedSheet(window));
    return alert ? alert->informativeText() : QString();
}

TEST_F(MacrosWindowCommandsTest, AddMacroNumbersUntitledNamesFromTwoAndEditsTheName)
{
    Open();
    MMacroGroup* other = Macro(31)->GetOwningGroup();
    const_cast<MMacro*>(Macro(31))->SetName(u"Untitled Macro"_qs);
    AddCaller(other, u"Untitled Macro 2"_qs, {});
    mWindow->reloadMacros(false);
    SelectGroups({3});
    mWindow->doAddMacroAction();

    ASSERT_EQ(mChanges.size(), size_t(1));
    EXPECT_EQ(mChangeTitles.front(), u"Add Macro"_qs);
    EXPECT_EQ(mChanges.front().Type(), kMacrosWindowChangeMacrosAdded);
    EXPECT_EQ(mChanges.front().Select(), kMacrosWindowChangeSelectAndEdit);
    const MMacro* added = other->FindMacroByName(u"Untitled Macro 3"_qs);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(mChanges.front().SelectObjects(), MacrosWindowChange::ObjectSet{added});
    EXPECT_GT(added->CreationTime(), 0);
    // The new macro is shown and its name field takes the focus (the window here is not among
    // the open windows the commit reaches, so it is handed the record).
    mWindow->noteChange(mChanges.front());
    mWindow->selectionChangedNow();
    QVTextField* name = mWindow->macroEditDetailController()->titleTextField();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
        return mWindow->isMacroEditDetail() && qvr::isOrOwnsFirstResponder(name);
    }));
    EXPECT_EQ(mWindow->currentlyEditingMacro(), added);
}

TEST_F(MacrosWindowCommandsTest, AddMacroWithoutOneSelectedGroupGoesToTheDefaultGroup)
{
    Open();
    const struct
    {
        const char* selection;
        std::initializer_list<int> groups;
    } cases[] = {
        {"a smart group", {2}},
        {"two groups", {1, 3}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.selection);
        mChanges.clear();
        SelectGroups(test.groups);
        mWindow->doAddMacroAction();
        ASSERT_EQ(mChanges.size(), size_t(1));
        ASSERT_EQ(mChanges.front().SelectObjects().size(), size_t(1));
        const MMacro* added = (*mChanges.front().SelectObjects().begin())->GetAsMacro();
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->GetOwningGroup(), MMacroDomain::Get()->GetDefaultMacroGroup());
        const auto selected = mWindow->groupList().selectedGroupControllers();
        ASSERT_EQ(selected.size(), size_t(1));
        EXPECT_TRUE(selected.front()->isDefaultMacroGroup());
    }
}

TEST_F(MacrosWindowCommandsTest, AddedGroupsAreUntitledAndEditTheirName)
{
    Open();
    mWindow->doAddGroupAction();
    mWindow->doAddSmartGroupAction();
    ASSERT_EQ(mChanges.size(), size_t(2));
    EXPECT_EQ(mChangeTitles, (QStringList{u"Add Group"_qs, u"Add Smart Group"_qs}));
    EXPECT_EQ(mChanges[0].Type(), kMacrosWindowChangeGroupsAdded);
    EXPECT_EQ(mChanges[1].Type(), kMacrosWindowChangeSmartGroupsAdded);
    for (const auto& change : mChanges)
    {
        EXPECT_EQ(change.Select(), kMacrosWindowChangeSelectAndEdit);
        EXPECT_EQ(change.SelectObjects().size(), size_t(1));
    }
    const auto* group = (*mChanges[0].SelectObjects().begin())->GetAsMacroGroup();
    const auto* smart = (*mChanges[1].SelectObjects().begin())->GetAsMacroSmartGroup();
    ASSERT_TRUE(group && smart);
    EXPECT_EQ(group->GetName(), u"Untitled Macro Group"_qs);
    EXPECT_EQ(smart->GetName(), u"Untitled Smart Group"_qs);
    // A new smart group already searches for something.
    ASSERT_EQ(smart->GetSearchStrings().size(), 1);
    EXPECT_FALSE(smart->GetSearchStrings().front().isEmpty());
    // The second of each kind is numbered from 2.
    mWindow->doAddGroupAction();
    EXPECT_EQ((*mChanges.back().SelectObjects().begin())->GetName(), u"Untitled Macro Group 2"_qs);
    // The new group is selected and shown for renaming.
    mWindow->noteChange(mChanges.back());
    mWindow->selectionChangedNow();
    EXPECT_TRUE(mWindow->isGroupEditDetail());
}

TEST_F(MacrosWindowCommandsTest, DeletingGroupsKeepsTheDefaultGroupInOneCommit)
{
    Open();
    const MMacroGroup* global = MMacroDomain::Get()->GetDefaultMacroGroup();
    mWindow->reloadGroups(false);
    mWindow->setSelectedGroupControllers({GlobalRow(), GroupRow(1), GroupRow(3)});
    // The default group among them makes the selection not deletable from the menu …
    EXPECT_FALSE(MacrosWindowCommands::CanDeleteGroups(mWindow->commandSelection()));
    // … and a deletion that names it leaves it.
    mWindow->deleteMacroGroupViewControllers(mWindow->groupList().selectedGroupControllers(), false);
    ASSERT_EQ(mChanges.size(), size_t(1));
    EXPECT_EQ(mChangeTitles.front(), u"Delete Macro Group"_qs);
    EXPECT_EQ(mChanges.front().Type(), kMacrosWindowChangeGroupsDeleted);
    EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(CommandsUID(1)), nullptr);
    EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(CommandsUID(3)), nullptr);
    EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(CommandsUID(11)), nullptr);
    EXPECT_EQ(MMacroDomain::Get()->GetDefaultMacroGroup(), global);
    // Naming only the default group deletes and commits nothing.
    mChanges.clear();
    mWindow->deleteMacroGroupViewControllers({GlobalRow()}, false);
    EXPECT_TRUE(mChanges.empty());
}

TEST_F(MacrosWindowCommandsTest, DeletedMacrosStillExecutedAreReportedUnlessCut)
{
    const struct
    {
        const char* what;
        std::initializer_list<int> callerTargets;
        bool cut;
        QString title;
        QString text;
    } cases[] = {
        {"two callers", {11, 14}, false, u"Delete Macro"_qs,
         u"Other macros still execute the deleted macros. Their Execute Macro actions now do nothing."_qs},
        {"one caller", {14}, false, u"Delete Macro"_qs,
         u"The macro “Caller” still executes a deleted macro. Its Execute Macro action now does nothing."_qs},
        {"cut", {11, 14}, true, u"Cut Macro"_qs, {}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        Open();
        mChanges.clear();
        mChangeTitles.clear();
        AddCaller(Macro(31)->GetOwningGroup(), u"Caller"_qs, test.callerTargets);
        SelectGroups({1});
        SelectMacros({11, 14});
        mWindow->deleteMacroViewControllers(mWindow->macroList().selectedMacroViewControllers(), test.cut);
        ASSERT_EQ(mChanges.size(), size_t(1));
        EXPECT_EQ(mChangeTitles.front(), test.title);
        EXPECT_EQ(mChanges.front().Type(), kMacrosWindowChangeMacrosDeleted);
        EXPECT_EQ(Macro(11), nullptr);
        EXPECT_EQ(Macro(14), nullptr);
        EXPECT_EQ(AlertText(mWindow->window()), test.text);
        if (QDialog* sheet = qvr::attachedSheet(mWindow->window()))
            sheet->reject();
        delete mWindow;
        mWindow = nullptr;
        mDomain.reset();
    }
}

TEST_F(MacrosWindowCommandsTest, DeletingTheWholeSelectionSelectsTheNextMacro)
{
    Open();
    SelectGroups({1});
    // In list order: Backup, Calendar, Deploy, Format Date, Open Mail.
    SelectMacros({14});
    mWindow->deleteSelectedMacros();
    ASSERT_EQ(mChanges.size(), size_t(1));
    EXPECT_EQ(mChanges.front().Select(), kMacrosWindowChangeSelect);
    EXPECT_EQ(mChanges.front().SelectObjects(), MacrosWindowChange::ObjectSet{Macro(15)});
    // Rows that are not the whole selection leave the selection to the receivers.
    mChanges.clear();
    SelectMacros({11, 15});
    mWindow->deleteMacroViewControllers(mWindow->controllersForVisibleMacros({Macro(11)}), false);
    ASSERT_EQ(mChanges.size(), size_t(1));
    EXPECT_EQ(mChanges.front().Select(), kMacrosWindowChangeSelectNone);
    EXPECT_TRUE(mChanges.front().SelectObjects().empty());
}

TEST_F(MacrosWindowCommandsTest, TheDeleteKeyDeletesRowsOnlyWithControl)
{
    Open();
    SelectGroups({1});
    SelectMacros({14});
    Focus(mWindow->macrosViewList());
    QTest::keyClick(mWindow->macrosViewList(), Qt::Key_Backspace);
    EXPECT_NE(Macro(14), nullptr);
    EXPECT_TRUE(mChanges.empty());
    QTest::keyClick(mWindow->macrosViewList(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(Macro(14), nullptr);
    ASSERT_EQ(mChanges.size(), size_t(1));
    EXPECT_EQ(mChangeTitles.front(), u"Delete Macro"_qs);
    // The groups list likewise, and never for the default group.
    mChanges.clear();
    mChangeTitles.clear();
    mWindow->setSelectedGroupControllers({GlobalRow()});
    Focus(mWindow->groupsViewList());
    QTest::keyClick(mWindow->groupsViewList(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_TRUE(mChanges.empty());
    mWindow->setSelectedGroupControllers({GroupRow(3)});
    QTest::keyClick(mWindow->groupsViewList(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(MMacroSerializedObject::FindObjectByUID(CommandsUID(3)), nullptr);
    ASSERT_EQ(mChanges.size(), size_t(1));
    EXPECT_EQ(mChangeTitles.front(), u"Delete Macro Group"_qs);
}

TEST_F(MacrosWindowCommandsTest, RenamingStartsInTheDetailEditorAndNotOnTheHolder)
{
    Open(false);
    // The holder stands for the hidden group Old: a double click selects it instead.
    MacroGroupViewListItemController* holder = mWindow->disabledGroupsHolder();
    ASSERT_NE(holder, nullptr);
    mWindow->editNameOfMacroGroup(holder);
    EXPECT_FALSE(mWindow->editState());
    mWindow->doubleClickMacroGroup(holder);
    const auto selected = mWindow->groupList().selectedGroupControllers();
    ASSERT_EQ(selected.size(), size_t(1));
    EXPECT_EQ(selected.front()->storedUID(), CommandsUID(4));

    mWindow->doubleClickMacroGroup(GroupRow(3).get());
    mWindow->selectionChangedNow();
    EXPECT_TRUE(mWindow->isGroupEditDetail());
    EXPECT_TRUE(mWindow->editState());

    SelectGroups({1});
    mWindow->editNameOfMacro(Macro(14));
    mWindow->selectionChangedNow();
    QVTextField* name = mWindow->macroEditDetailController()->titleTextField();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
        return mWindow->currentlyEditingMacro() == Macro(14) && qvr::isOrOwnsFirstResponder(name);
    }));
}

TEST_F(MacrosWindowCommandsTest, ANewMacroGoesToTheGroupTheSelectionStandsFor)
{
    Open();
    MacrosCommandSelection selection;
    MMacroGroup* work = Macro(11)->GetOwningGroup();
    MMacroGroup* global = MMacroDomain::Get()->GetDefaultMacroGroup();
    mWindow->reloadGroups(false);
    const auto rowOf = [&](int n) {
        for (const auto& row : mWindow->allMacroViewControllersIncludingFiltered())
            if (row->storedUID() == CommandsUID(n))
                return row;
        return std::shared_ptr<MacroViewListItemController>();
    };
    SelectGroups({1, 3});
    const struct
    {
        const char* what;
        bool displayingGroups;
        std::vector<std::shared_ptr<MacroGroupViewListItemController>> groups;
        std::vector<int> macros;
        MMacroGroup* expected;
    } cases[] = {
        {"one group shown", true, {GroupRow(1)}, {}, work},
        {"a smart group shown", true, {GroupRow(2)}, {}, global},
        {"macros of one group", false, {}, {11, 14}, work},
        {"macros of two groups", false, {}, {11, 31}, global},
        {"no macro", false, {}, {}, global},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        selection.displayingGroups = test.displayingGroups;
        selection.groups = test.groups;
        selection.macrosIncludingFiltered.clear();
        for (int n : test.macros)
            selection.macrosIncludingFiltered.push_back(rowOf(n));
        EXPECT_EQ(MacrosWindowCommands::MacroGroupForNewMacro(selection), test.expected);
    }
}

TEST_F(MacrosWindowCommandsTest, AMacroForEngroupedActionsIsNamedAfterTheEditedMacro)
{
    Open();
    MMacro* edited = const_cast<MMacro*>(Macro(14));
    auto [first, action] = MacrosWindowCommands::NewMacroForEngroup(*edited);
    ASSERT_TRUE(first && action);
    EXPECT_EQ(first->GetName(), u"Deploy Subroutine"_qs);
    EXPECT_EQ(first->GetOwningGroup(), edited->GetOwningGroup());
    EXPECT_EQ(action->GetMacroUID(), first->GetUID());
    auto [second, secondAction] = MacrosWindowCommands::NewMacroForEngroup(*edited);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetName(), u"Deploy Subroutine 2"_qs);
    // Nothing is committed: the caller fills the macro and commits.
    EXPECT_TRUE(mChanges.empty());
}

TEST_F(MacrosWindowCommandsTest, TheAddAndDeleteMenuItemsFollowTheSelection)
{
    Open();
    const struct
    {
        std::initializer_list<int> groups;
        std::initializer_list<int> macros;
        QByteArray action;
        bool enabled;
    } cases[] = {
        {{1}, {}, "doAddMacroAction:", true},
        {{2}, {}, "doAddGroupAction:", true},
        {{2}, {}, "doAddSmartGroupAction:", true},
        {{1, 2}, {}, "doDeleteGroupsAction:", true},
        {{1}, {}, "doDeleteMacrosAction:", false},
        {{1}, {11}, "doDeleteMacrosAction:", true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.action.toStdString());
        SelectGroups(test.groups);
        SelectMacros(test.macros);
        QVMenuItem item(u"Item"_qs, test.action);
        EXPECT_EQ(mWindow->validateMenuItem(&item), test.enabled);
    }
    mWindow->setSelectedGroupControllers({GlobalRow()});
    QVMenuItem deleteGroups(u"Delete"_qs, "doDeleteGroupsAction:");
    EXPECT_FALSE(mWindow->validateMenuItem(&deleteGroups));
}
} // namespace

namespace
{
// The property list of one type on the clipboard; invalid when absent or unreadable.
QVariant ClipboardPlist(Platform::MemoryPasteboard& pasteboard, const QString& type)
{
    const auto data = pasteboard.Read(type);
    if (!data)
        return {};
    const auto plist = PlistFromData(data.value());
    return plist ? plist.value() : QVariant();
}

TEST_F(MacrosWindowCommandsTest, CopiedMacrosCarryTheirNamesUIDsAndPropertyLists)
{
    Open();
    SelectGroups({1});
    SelectMacros({11, 14, 15});
    Focus(mWindow->macrosViewList());
    mWindow->macrosViewList()->copy(nullptr);
    // In list order: Deploy, Format Date, Open Mail.
    EXPECT_EQ(ClipboardText(), u"Deploy\nFormat Date\nOpen Mail\n"_qs);
    EXPECT_EQ(ClipboardPlist(*mPasteboard, MacrosWindowCommands::MacrosPasteboard::kMacroUIDsType).toList(),
              (QVariantList{CommandsUID(14), CommandsUID(15), CommandsUID(11)}));
    const QVariantList macros = ClipboardPlist(*mPasteboard, MacrosWindowCommands::MacrosPasteboard::kMacrosType).toList();
    ASSERT_EQ(macros.size(), 3);
    EXPECT_EQ(macros[0].toMap().value(u"Name"_qs).toString(), u"Deploy"_qs);
    EXPECT_EQ(macros[1].toMap().value(u"UID"_qs).toString(), CommandsUID(15));
    // The macro as the macro file stores it: its triggers come along.
    EXPECT_EQ(macros[1].toMap().value(u"Triggers"_qs).toList().size(), 1);
    // Copying changes nothing.
    EXPECT_TRUE(mChanges.empty());
}

TEST_F(MacrosWindowCommandsTest, CopiedGroupRowsCarryOnlyTheEntriesTheyHave)
{
    Open(false);
    const struct
    {
        const char* rows;
        bool holder;
        int group;
        bool arrays;
        bool hasMacros;
    } cases[] = {
        {"the holder", true, 0, false, false},
        {"a smart group", false, 2, true, false},
        {"a group", false, 1, true, true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.rows);
        std::shared_ptr<MacroGroupViewListItemController> row = GroupRow(test.group);
        if (test.holder)
        {
            mWindow->groupsViewList()->setSelectedViews({mWindow->disabledGroupsHolder()->view()});
            row = mWindow->groupList().selectedGroupControllers().front();
        }
        ASSERT_NE(row, nullptr);
        mWindow->doCopyMacroGroups({row});
        EXPECT_EQ(ClipboardText(), row->name().value_or(u"-"_qs) + u"\n"_qs);
        const QVariant groups = ClipboardPlist(*mPasteboard, MacrosWindowCommands::MacrosPasteboard::kMacroGroupsType);
        const QVariant uids = ClipboardPlist(*mPasteboard, MacrosWindowCommands::MacrosPasteboard::kMacroGroupUIDsType);
        EXPECT_EQ(groups.isValid(), test.arrays);
        EXPECT_EQ(uids.isValid(), test.arrays);
        if (test.arrays)
        {
            ASSERT_EQ(groups.toList().size(), 1);
            EXPECT_EQ(groups.toList().front().toMap().contains(u"Macros"_qs), test.hasMacros);
            EXPECT_EQ(uids.toList(), QVariantList{CommandsUID(test.group)});
        }
    }
}

TEST_F(MacrosWindowCommandsTest, CutMacrosLeaveTheBoardAndWarnOfNothing)
{
    Open();
    AddCaller(Macro(31)->GetOwningGroup(), u"Caller"_qs, {14});
    SelectGroups({1});
    mWindow->doCutVisibleMacros({Macro(14)});
    EXPECT_EQ(Macro(14), nullptr);
    EXPECT_EQ(ClipboardText(), u"Deploy\n"_qs);
    EXPECT_EQ(ClipboardPlist(*mPasteboard, MacrosWindowCommands::MacrosPasteboard::kMacroUIDsType).toList(),
              QVariantList{CommandsUID(14)});
    ASSERT_EQ(mChangeTitles, QStringList{u"Cut Macro"_qs});
    EXPECT_EQ(qvr::attachedSheet(mWindow->window()), nullptr);
}
} // namespace

namespace
{
const MMacro* OnlyMacroNamed(const MMacroGroup* group, const QString& name)
{
    std::vector<MMacro*> macros;
    group->GetEveryMacro(macros);
    const MMacro* found = nullptr;
    for (const MMacro* macro : macros)
        if (macro->GetName() == name)
        {
            EXPECT_EQ(found, nullptr) << name.toStdString();
            found = macro;
        }
    return found;
}

QString ExecutedUID(const MMacro* caller)
{
    QVariantMap settings;
    caller->GetActionList()->GetAction(0)->SaveToDictionary(settings);
    return settings.value(u"MacroUID"_qs).toString();
}

TEST_F(MacrosWindowCommandsTest, ACutMacroPastedElsewhereComesBackWithItsUID)
{
    Open();
    const MMacro* caller = AddCaller(Macro(31)->GetOwningGroup(), u"Caller"_qs, {14});
    SelectGroups({1});
    mWindow->doCutVisibleMacros({Macro(14)});
    ASSERT_EQ(Macro(14), nullptr);
    SelectGroups({3});
    mChanges.clear();
    mChangeTitles.clear();
    ASSERT_TRUE(mWindow->groupsViewList()->canPasteSelection());
    mWindow->groupsViewList()->paste(nullptr);
    ASSERT_NE(Macro(14), nullptr);
    EXPECT_EQ(Macro(14)->GetOwningGroup(), Macro(31)->GetOwningGroup());
    EXPECT_EQ(ExecutedUID(caller), CommandsUID(14));
    ASSERT_EQ(mChangeTitles, QStringList{u"Paste"_qs});
    EXPECT_EQ(mChanges.front().Type(), kMacrosWindowChangeMacrosAdded);
    EXPECT_EQ(mChanges.front().Select(), kMacrosWindowChangeSelect);
    EXPECT_EQ(mChanges.front().SelectObjects(), MacrosWindowChange::ObjectSet{Macro(14)});

    // A copy pasted into its own group gets a new UID and keeps its name.
    mWindow->doCopyVisibleMacros({Macro(31)});
    mWindow->groupsViewList()->paste(nullptr);
    std::vector<MMacro*> inOther;
    Macro(31)->GetOwningGroup()->GetEveryMacro(inOther);
    EXPECT_EQ(std::count_if(inOther.begin(), inOther.end(), [](const MMacro* m) { return m->GetName() == u"Zulu"_qs; }), 2);
}

TEST_F(MacrosWindowCommandsTest, ADuplicatedCallerExecutesTheDuplicatedCallee)
{
    Open();
    MMacroGroup* work = Macro(11)->GetOwningGroup();
    AddCaller(work, u"Caller"_qs, {14});
    SelectGroups({1});
    mWindow->duplicateMacros({OnlyMacroNamed(work, u"Caller"_qs) ? const_cast<MMacro*>(OnlyMacroNamed(work, u"Caller"_qs)) : nullptr,
                              const_cast<MMacro*>(Macro(14))});
    const MMacro* callerCopy = OnlyMacroNamed(work, u"Caller copy"_qs);
    const MMacro* calleeCopy = OnlyMacroNamed(work, u"Deploy copy"_qs);
    ASSERT_TRUE(callerCopy && calleeCopy);
    EXPECT_NE(calleeCopy->GetUID(), CommandsUID(14));
    EXPECT_EQ(ExecutedUID(callerCopy), calleeCopy->GetUID());
    ASSERT_EQ(mChangeTitles, QStringList{u"Duplicate 2 Macros"_qs});
    EXPECT_EQ(mChanges.front().Select(), kMacrosWindowChangeSelectAndEdit);

    // Groups are duplicated with their macros.
    mWindow->duplicateMacroGroups({GroupRow(3), GroupRow(2)});
    EXPECT_EQ(mChangeTitles.back(), u"Duplicate 2 Macro Groups"_qs);
    QStringList names;
    for (const MMacroSerializedObject* entry : mChanges.back().SelectObjects())
        names.append(entry->GetName());
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Mails copy"_qs, u"Other copy"_qs}));
}

TEST_F(MacrosWindowCommandsTest, MacrosPasteOnlyIntoOneSelectedGroupAndGroupsAnywhere)
{
    Open();
    SelectGroups({1});
    mWindow->doCopyVisibleMacros({Macro(14)});
    const struct
    {
        const char* selection;
        std::initializer_list<int> groups;
    } cases[] = {
        {"two groups", {1, 3}},
        {"a smart group", {2}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.selection);
        SelectGroups(test.groups);
        EXPECT_FALSE(mWindow->groupsViewList()->canPasteSelection());
        MacrosWindowCommands::Paste(mWindow->commandSelection(), MacrosWindowCommands::PasteList::kGroups, mPasteboard->Types().value());
        EXPECT_TRUE(mChanges.empty());
    }
    // Groups on the board paste while a smart group is selected.
    mWindow->doCopyMacroGroups({GroupRow(3)});
    SelectGroups({2});
    ASSERT_TRUE(mWindow->groupsViewList()->canPasteSelection());
    mWindow->groupsViewList()->paste(nullptr);
    ASSERT_EQ(mChangeTitles, QStringList{u"Paste"_qs});
    EXPECT_EQ(mChanges.front().Type(), kMacrosWindowChangeGroupsAdded);
    ASSERT_EQ(mChanges.front().SelectObjects().size(), size_t(1));
    const auto* pasted = (*mChanges.front().SelectObjects().begin())->GetAsMacroGroup();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetName(), u"Other"_qs);
    EXPECT_NE(pasted->GetUID(), CommandsUID(3));
    EXPECT_EQ(pasted->MacroCount(), size_t(1));
}

TEST_F(MacrosWindowCommandsTest, AFieldOfTheWindowPastesCopiedGroupsAsGroups)
{
    Open();
    auto* field = new QVTextField(QRectF(0, 0, 200, 22), mWindow->window()->contentView());
    field->show();
    Focus(field);
    mWindow->doCopyMacroGroups({GroupRow(3)});
    EditorWindow::SetTryPasteForViewHook([this](QObject* view) { return mWindow->tryPasteForView(view); });
    QTest::keyClick(field->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EditorWindow::SetTryPasteForViewHook({});
    EXPECT_EQ(field->stringValue(), QString());
    ASSERT_EQ(mChangeTitles, QStringList{u"Paste"_qs});
    EXPECT_EQ(mChanges.front().Type(), kMacrosWindowChangeGroupsAdded);
}

TEST_F(MacrosWindowCommandsTest, AClipboardValueThatDoesNotParsePastesNothing)
{
    Open();
    QByteArray deep;
    for (int i = 0; i < 600; ++i)
        deep += "<array>";
    for (int i = 0; i < 600; ++i)
        deep += "</array>";
    const QByteArray xmlDeep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" + deep + "</plist>";
    const struct
    {
        const char* what;
        QString type;
        QByteArray bytes;
    } cases[] = {
        {"macros that are not a property list", MacrosWindowCommands::MacrosPasteboard::kMacrosType, "bplist00garbage"},
        {"groups nested 600 deep", MacrosWindowCommands::MacrosPasteboard::kMacroGroupsType, xmlDeep},
        {"a dictionary instead of an array", MacrosWindowCommands::MacrosPasteboard::kMacroGroupsType,
         PlistToData(QVariantMap{{u"Macros"_qs, QVariantList()}}).value()},
        {"macros that do not load", MacrosWindowCommands::MacrosPasteboard::kMacrosType,
         PlistToData(QVariantList{u"not a macro"_qs, 7}).value()},
    };
    SelectGroups({1});
    const size_t before = Macro(11)->GetOwningGroup()->MacroCount();
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.what);
        ASSERT_TRUE(mPasteboard->Write({{test.type, test.bytes}}));
        MacrosWindowCommands::Paste(mWindow->commandSelection(), MacrosWindowCommands::PasteList::kGroups, mPasteboard->Types().value());
        EXPECT_TRUE(mChanges.empty());
        EXPECT_EQ(Macro(11)->GetOwningGroup()->MacroCount(), before);
    }
}
} // namespace

namespace
{
TEST_F(MacrosWindowCommandsTest, DroppingOurMacrosOnAGroupMovesCopiesOrAliasesThem)
{
    const struct
    {
        const char* modifiers;
        uint64_t flags;
        uint64_t operation;
        MacrosWindowChangeType type;
        QStringList names;
    } cases[] = {
        {"none", 0, kQVDragOperationMove, kMacrosWindowChangeMacrosMoved, {u"Zulu"_qs}},
        {"Alt", kCocoaOption, kQVDragOperationCopy, kMacrosWindowChangeMacrosAdded, {u"Zulu"_qs, u"Zulu"_qs}},
        {"Alt+Ctrl", kCocoaOption | kCocoaCommand, kQVDragOperationLink, kMacrosWindowChangeMacrosAdded,
         {u"Zulu"_qs, u"Zulu alias"_qs}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.modifiers);
        Open();
        mChanges.clear();
        mChangeTitles.clear();
        SelectGroups({3});
        SelectMacros({31});
        QMimeData data;
        const auto item = MacrosWindowCommands::MacrosPasteboardItem(mWindow->macroList().selectedMacroViewControllers());
        ASSERT_TRUE(item);
        for (const auto& entry : *item)
            data.setData(entry.mimeType, entry.data);
        QVDraggingInfo info;
        info.data = &data;
        info.sourceOperationMask = MacrosWindowCommands::MacrosPasteboard::kMacrosSourceOperations;
        info.source = mWindow->macrosViewList();
        EXPECT_EQ(MacrosWindowCommands::DropOperation(info, test.flags), test.operation);
        // Onto its own group.
        ASSERT_TRUE(MacrosWindowCommands::PerformDrop(mWindow->commandSelection(), info, test.flags, GroupRow(3).get(),
                                                      mWindow->macroList().selectedMacroViewControllers()));
        std::vector<MMacro*> macros;
        GroupRow(3)->macroGroup()->GetEveryMacro(macros);
        QStringList names;
        for (const MMacro* macro : macros)
            names.append(macro->GetName());
        names.sort();
        EXPECT_EQ(names, test.names);
        EXPECT_NE(Macro(31), nullptr);
        ASSERT_EQ(mChangeTitles, QStringList{u"Drag Macro"_qs});
        EXPECT_EQ(mChanges.front().Type(), test.type);
        EXPECT_EQ(mChanges.front().GetSource(), nullptr);
        delete mWindow;
        mWindow = nullptr;
        mDomain.reset();
    }
}

TEST_F(MacrosWindowCommandsTest, AForeignDragOfOurUIDsMovesNothing)
{
    Open();
    QMimeData data;
    data.setData(MacrosWindowCommands::MacrosPasteboard::kMacroUIDsType,
                 PlistToData(QVariantList{CommandsUID(31), CommandsUID(14)}).value());
    QVDraggingInfo info;
    info.data = &data;
    info.sourceOperationMask = kQVDragOperationCopy | kQVDragOperationMove;
    EXPECT_FALSE(MacrosWindowCommands::PerformDrop(mWindow->commandSelection(), info, 0, GroupRow(1).get(), {}));
    EXPECT_EQ(Macro(31)->GetOwningGroup(), GroupRow(3)->macroGroup());
    EXPECT_TRUE(mChanges.empty());
}

TEST_F(MacrosWindowCommandsTest, LibraryMacrosAndFilesDropOnlyOnMacroGroups)
{
    Open();
    const QString path = TestSupport::TestRoot() + u"/notes.txt"_qs;
    ASSERT_TRUE(TestSupport::WriteFile(path, "notes"));
    QMimeData file;
    file.setData(u"text/uri-list"_qs, QUrl::fromLocalFile(path).toEncoded() + "\r\n");
    QVDraggingInfo info;
    info.data = &file;
    // A file manager offers copy, which carries generic.
    info.sourceOperationMask = kQVDragOperationCopy | kQVDragOperationGeneric;
    const auto selection = mWindow->commandSelection();
    EXPECT_FALSE(MacrosWindowCommands::PerformDrop(selection, info, 0, GroupRow(2).get(), {}));
    EXPECT_FALSE(MacrosWindowCommands::PerformDrop(selection, info, kCocoaOption, GroupRow(1).get(), {}));
    EXPECT_TRUE(mChanges.empty());
    ASSERT_TRUE(MacrosWindowCommands::PerformDrop(selection, info, 0, GroupRow(1).get(), {}));
    ASSERT_EQ(mChangeTitles, QStringList{u"Drag File"_qs});
    const MMacro* made = (*mChanges.front().SelectObjects().begin())->GetAsMacro();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetOwningGroup(), GroupRow(1)->macroGroup());
    EXPECT_GE(made->GetActionList()->Count(), 1);

    // Macros from the library come in as copies only.
    QMimeData library;
    library.setData(MacrosWindowCommands::MacrosPasteboard::kMacrosType,
                    PlistToData(QVariantList{QVariantMap{{u"Name"_qs, u"From Library"_qs},
                                                         {u"Actions"_qs, QVariantList()},
                                                         {u"Triggers"_qs, QVariantList()}}})
                        .value());
    info.data = &library;
    info.sourceOperationMask = kQVDragOperationCopy | kQVDragOperationGeneric;
    EXPECT_FALSE(MacrosWindowCommands::PerformDrop(selection, info, kCocoaOption | kCocoaCommand, GroupRow(3).get(), {}));
    ASSERT_TRUE(MacrosWindowCommands::PerformDrop(selection, info, 0, GroupRow(3).get(), {}));
    EXPECT_NE(OnlyMacroNamed(GroupRow(3)->macroGroup(), u"From Library"_qs), nullptr);
    EXPECT_EQ(mChangeTitles.back(), u"Drag Macro"_qs);
}
} // namespace

namespace
{
TEST_F(MacrosWindowCommandsTest, ACopiedThemePastesOntoTheSelectedMacroGroupsOnly)
{
    Open(false);
    ThemedPaletteInfo theme;
    theme.mUseDefaultInstead = false;
    theme.mShrink = true;
    ASSERT_TRUE(mPasteboard->Write(ThemeEditorPasteboardItem::Contents(theme, QImage())));
    const struct
    {
        const char* selection;
        std::vector<std::shared_ptr<MacroGroupViewListItemController>> rows;
        bool can;
    } cases[] = {
        {"a smart group among them", {GroupRow(1), GroupRow(2)}, false},
        {"the default group", {GlobalRow()}, false},
        {"two groups", {GroupRow(1), GroupRow(3)}, true},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.selection);
        mWindow->setSelectedGroupControllers(test.rows);
        EXPECT_EQ(mWindow->groupsViewList()->canPasteSelection(), test.can);
    }
    mWindow->groupsViewList()->paste(nullptr);
    ASSERT_EQ(mChangeTitles, QStringList{u"Theme Change"_qs});
    EXPECT_EQ(mChanges.front().Type(), kMacrosWindowChangeThemeChanged);
    EXPECT_EQ(mChanges.front().Objects().size(), size_t(2));
    for (int n : {1, 3})
    {
        EXPECT_TRUE(GroupRow(n)->macroGroup()->GetPaletteStyle().mShrink);
        EXPECT_FALSE(GroupRow(n)->macroGroup()->GetPaletteStyle().mUseDefaultInstead);
    }
}

TEST_F(MacrosWindowCommandsTest, ACopiedIconPastesOntoTheSelectedRows)
{
    Open();
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    ASSERT_TRUE(mPasteboard->Write({{IconChooserImageView::kHasXIconImageType, "1"}, {u"image/png"_qs, png}}));
    SelectGroups({1});
    SelectMacros({11, 14});
    ASSERT_TRUE(mWindow->macrosViewList()->canPasteSelection());
    mWindow->macrosViewList()->paste(nullptr);
    ASSERT_EQ(mChangeTitles, QStringList{u"Paste Icons"_qs});
    EXPECT_EQ(mChanges.front().Type(), kMacrosWindowChangeMacrosChanged);
    EXPECT_EQ(mChanges.front().Objects(), (MacrosWindowChange::ObjectSet{Macro(11), Macro(14)}));
    EXPECT_TRUE(Macro(11)->GetCustomIcon().GetSavedData().isValid());
    EXPECT_FALSE(Macro(15)->GetCustomIcon().GetSavedData().isValid());
}
} // namespace
