// The macro group editor of the Macros window's detail area, built from its layout over fixture
// groups and driven through its controls: what it shows for a group, what each control writes
// into the group and commits, the default group's locked controls, per-machine disabling, and
// the menu-bar section's rows.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include "Defines/QVPreferences.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacroGroupEditDetailController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacrosWindowUndo.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XApplicationIdentifier.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
QString GroupEditorUID(int n)
{
    return QStringLiteral("6E0D0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap GroupEditorGroup(const QString& name, int n)
{
    return {{QStringLiteral("UID"), GroupEditorUID(n)}, {QStringLiteral("Name"), name},
            {QStringLiteral("Macros"), QVariantList()}};
}

// A desktop entry of a test application; its path.
QString GroupEditorApplication(const QString& name)
{
    const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + u"/applications"_qs;
    QDir().mkpath(folder);
    const QString path = folder + u"/qvgroup-"_qs + name.toLower() + u".desktop"_qs;
    EXPECT_TRUE(TestSupport::WriteFile(
        path, QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/bin/false\n").arg(name).toUtf8()));
    return path;
}

// What each row of an application list shows: the application's name, empty for the add row.
QStringList RowNames(const AddRemoveController* rows)
{
    QStringList names;
    rows->forEachEntryController([&](AddRemoveEntryController* entry) {
        auto* row = qobject_cast<AddRemoveApplicationEntryController*>(entry);
        names << (row && row->hasInfo() ? row->application().GetName() : QString());
    });
    return names;
}

struct GroupEditorCommit
{
    QString title;
    MacrosWindowChangeType type;
    const void* source;
};

class MacroGroupEditDetailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        mDomain = std::make_unique<MMacroDomain>();
        mDomain->LoadFromPropertyList(
            QVariantMap{{QStringLiteral("MacroGroups"),
                         QVariantList{GroupEditorGroup(u"Work"_qs, 1), GroupEditorGroup(u"Home"_qs, 2),
                                      GroupEditorGroup(qvr::localized(u"hkDefaultMacroGroupName"_qs), 3)}}},
            std::nullopt);
        MacrosWindowInterface::SetNoteChangeObserverForTesting(
            [this](const QString& title, const MacrosWindowChange& change) {
                commits.push_back({title, change.Type(), change.GetSource()});
            });
        mWindow = new QVWindow(QRectF(100, 100, 480, 600));
        mScroll = new QVScrollView(QRectF(0, 0, 480, 600));
        mWindow->contentView()->addSubview(mScroll);
        editor = MacroGroupEditDetailController::initWithScrollViewContainer(mScroll);
        ASSERT_TRUE(editor);
        mWindow->show();
    }
    void TearDown() override
    {
        editor.reset();
        delete mWindow;
        MacrosWindowInterface::SetNoteChangeObserverForTesting({});
        MacrosWindowUndo::ResetForTesting();
        mDomain.reset();
        QVPreferences::Remove(QVPreferences::kMacroSharingFileID);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    static MMacroGroup* Group(int n) { return MMacroSerializedObject::FindMacroGroupByUID(GroupEditorUID(n)); }
    MMacroGroup* Show(int n)
    {
        MMacroGroup* group = Group(n);
        editor->setMacroGroup(group);
        return group;
    }
    // A click on a check box or button, as the user makes it.
    static void Click(QVButton* button) { QTest::mouseClick(button->button(), Qt::LeftButton); }
    // Chooses the item at `index` of a pop-up and sends its action, as a choice in its menu does.
    static void Choose(QVPopUpButton* popUp, int index)
    {
        popUp->selectItemAtIndex(index);
        popUp->sendAction();
    }
    static void ChooseTag(QVPopUpButton* popUp, int64_t tag)
    {
        Choose(popUp, int(popUp->menu()->items().indexOf(popUp->menu()->itemWithTag(tag))));
    }
    QStringList Titles() const
    {
        QStringList titles;
        for (const GroupEditorCommit& commit : commits)
            titles << commit.title;
        return titles;
    }

    std::unique_ptr<MMacroDomain> mDomain;
    QVWindow* mWindow = nullptr;
    QVScrollView* mScroll = nullptr;
    std::unique_ptr<MacroGroupEditDetailController> editor;
    std::vector<GroupEditorCommit> commits;
};

TEST_F(MacroGroupEditDetailTest, TheViewBecomesTheScrollViewsDocumentAndShowsTheGroup)
{
    QFile file(u":/Editor/Layouts/MacroGroupEditDetailView.json"_qs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(u"MacroGroupEditDetailView"_qs, file.readAll()).join('\n').toStdString(), "");

    MMacroGroup* group = Show(1);
    EXPECT_EQ(mScroll->documentView(), editor->view());
    EXPECT_EQ(editor->view()->frame().topLeft(), QPointF(0, 0));
    EXPECT_EQ(editor->macroGroup(), group);
    EXPECT_EQ(editor->titleTextField()->stringValue(), "Work");
    EXPECT_TRUE(editor->titleTextField()->isEditable());
    EXPECT_EQ(editor->enableButton()->state(), 1);
    EXPECT_EQ(editor->enableButton()->toolTip(), qvr::localized(u"EnabledToolTip"_qs));
    EXPECT_TRUE(editor->activateView()->isHidden()) << "a Normal group offers no activation options";
    EXPECT_TRUE(editor->displayInMenuBarView()->isHidden());
    EXPECT_TRUE(commits.empty()) << "showing commits nothing";
    editor->editName();
    EXPECT_EQ(mWindow->firstResponder(), editor->titleTextField());
    EXPECT_EQ(editor->titleTextField()->lineEdit()->selectedText(), "Work");
}

TEST_F(MacroGroupEditDetailTest, EachControlWritesItsSettingAndCommitsWithItsTitle)
{
    MMacroGroup* group = Show(1);
    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::function<bool()> stored;
        QString title;
    };
    const std::vector<Case> cases = {
        {"name", [&] { editor->titleTextField()->setStringValue(u"Renamed"_qs); editor->titleTextField()->sendAction(); },
         [&] { return group->GetName() == "Renamed"; }, u"Title Change"_qs},
        {"disable", [&] { Click(editor->enableButton()); }, [&] { return !group->IsActive(); },
         u"Disable Macro Group"_qs},
        {"enable", [&] { Click(editor->enableButton()); }, [&] { return group->IsActive(); }, u"Enable Macro Group"_qs},
        {"targeting", [&] { Choose(editor->availablePopUp(), 2); },
         [&] { return group->GetAppTarget().GetTargetingType() == kMacroAppTargetExcluded; }, u"Targeting Change"_qs},
        {"window kind", [&] { Choose(editor->availableWindowPopUp(), 9); },
         [&] { return group->GetFrontWindowCondition().GetType() == kFrontWindowTitleMatches; },
         u"Targeting Change"_qs},
        {"window title",
         [&] {
             editor->availableWindowTextField()->setStringValue(u"Inbox"_qs);
             editor->availableWindowTextField()->sendAction();
         },
         [&] { return group->GetFrontWindowCondition().GetTitle() == "Inbox"; }, u"Targeting Change"_qs},
        {"activation", [&] { Choose(editor->activatePopUp(), 4); },
         [&] { return group->GetActivateType() == kMacroGroupActivateWithPalette; }, u"Activation Change"_qs},
        {"status menu", [&] { Click(editor->activateStatusMenu()); }, [&] { return group->GetAddToStatusMenu(); },
         u"Activation Change"_qs},
        {"palette", [&] { Click(editor->activateMacroPalette()); }, [&] { return group->GetAddToMacroPalette(); },
         u"Activation Change"_qs},
        {"palette under mouse", [&] { Click(editor->paletteUnderMouse()); },
         [&] { return group->GetPaletteUnderMouse(); }, u"Activation Change"_qs},
        {"menu bar display", [&] { ChooseTag(editor->displayInMenuBarPopUp(), 1); },
         [&] { return group->GetDisplayInMenuBar().GetDisplay(); }, u"Display in Menu Bar Change"_qs},
        {"menu bar icons", [&] { Click(editor->displayInMenuBarIncludeIcons()); },
         [&] { return group->GetDisplayInMenuBar().GetIncludeMacroIcons(); }, u"Display in Menu Bar Change"_qs},
        {"menu bar macros", [&] { ChooseTag(editor->displayInMenuBarIncludeAllMacros(), 0); },
         [&] { return !group->GetDisplayInMenuBar().GetIncludeAllMacros(); }, u"Display in Menu Bar Change"_qs},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        commits.clear();
        c.act();
        EXPECT_TRUE(c.stored());
        ASSERT_EQ(commits.size(), 1u);
        EXPECT_EQ(commits[0].title, c.title);
        EXPECT_EQ(commits[0].type, kMacrosWindowChangeGroupsChanged);
        EXPECT_EQ(commits[0].source, editor.get());
    }
}

TEST_F(MacroGroupEditDetailTest, AStaleControlWritesBackOnlyTheFieldTheUserTouched)
{
    MMacroGroup* group = Show(1);
    // Another window renames the group and restricts it while this editor still shows the old
    // values.
    group->SetName(u"Elsewhere"_qs);
    group->GetAppTarget().SetTargetingType(kMacroAppTargetRunning);
    Click(editor->activateStatusMenu());
    EXPECT_TRUE(group->GetAddToStatusMenu());
    EXPECT_EQ(group->GetName(), "Elsewhere");
    EXPECT_EQ(group->GetAppTarget().GetTargetingType(), kMacroAppTargetRunning);
}

TEST_F(MacroGroupEditDetailTest, TheDefaultGroupCanBeNeitherDisabledNorRetargeted)
{
    MMacroGroup* group = Show(3);
    ASSERT_TRUE(group->IsDefaultMacroGroup());
    for (QWidget* control : {static_cast<QWidget*>(editor->enableButton()),
                             static_cast<QWidget*>(editor->availablePopUp()),
                             static_cast<QWidget*>(editor->availableWindowPopUp()),
                             static_cast<QWidget*>(editor->activatePopUp()),
                             static_cast<QWidget*>(editor->disabledOnThisMac()),
                             static_cast<QWidget*>(editor->disabledOnAllMacs())})
        EXPECT_FALSE(control->isEnabled()) << control->accessibleName().toStdString();
    EXPECT_FALSE(editor->titleTextField()->isEditable()) << "the domain's default group keeps its name";
    EXPECT_FALSE(editor->themeStyleButton()->isSelected());
    // Actions that arrive all the same change nothing.
    editor->enableButton()->setState(0);
    editor->doEnableAction();
    editor->disabledOnThisMac()->setState(1);
    editor->doDisabledOnThisMacAction();
    editor->doDisableOnAllMacsAction();
    editor->availablePopUp()->selectItemAtIndex(1);
    editor->doAvailableAction();
    editor->availableWindowPopUp()->selectItemAtIndex(2);
    editor->doAvailableWindowAction();
    editor->activatePopUp()->selectItemAtIndex(2);
    editor->doActivateAction();
    EXPECT_TRUE(group->IsActive());
    EXPECT_FALSE(group->IsDisabledForThisMac());
    EXPECT_FALSE(group->IsDisabledForMacsByDefault());
    EXPECT_EQ(group->GetAppTarget().GetTargetingType(), kMacroAppTargetAll);
    EXPECT_EQ(group->GetFrontWindowCondition().GetType(), kFrontWindowAlways);
    EXPECT_EQ(group->GetActivateType(), kMacroGroupActivateNormal);
    EXPECT_TRUE(commits.empty());
}

TEST_F(MacroGroupEditDetailTest, TheHotKeyCheckboxRecordsIntoTheFieldAndClearsTheKey)
{
    MMacroGroup* group = Show(1);
    group->SetActivateType(kMacroGroupActivateWithPalette);
    editor->setMacroGroup(group);
    ASSERT_FALSE(editor->activateView()->isHidden());
    // On with no key: it stays off and the field takes the keyboard to record one.
    Click(editor->activateHotKeyEnable());
    EXPECT_EQ(editor->activateHotKeyEnable()->state(), 0);
    EXPECT_EQ(mWindow->firstResponder(), editor->activateHotKeyView());
    // The field records Ctrl+Alt+P (stored as command and option) and sends its action.
    editor->activateHotKeyView()->setModifiers(kCarbonCommand | kCarbonOption, 35);
    editor->activateHotKeyView()->sendAction();
    EXPECT_EQ(editor->activateHotKeyEnable()->state(), 1);
    EXPECT_EQ(group->GetKeyCode(), 35);
    EXPECT_EQ(group->GetModifiers(), uint32_t(kCarbonCommand | kCarbonOption));
    // Off: no key at all.
    Click(editor->activateHotKeyEnable());
    EXPECT_EQ(group->GetKeyCode(), MMacroGroup::kNoKeyCode);
    EXPECT_EQ(group->GetModifiers(), 0u);
    EXPECT_FALSE(editor->activateHotKeyView()->goodKey());
    EXPECT_EQ(Titles(), QStringList({u"Activation Change"_qs, u"Activation Change"_qs, u"Activation Change"_qs}));
}

TEST_F(MacroGroupEditDetailTest, TheDisplayToggleIsOfferedWhileSomethingActivatesTheGroup)
{
    MMacroGroup* group = Group(1);
    group->SetActivateType(kMacroGroupActivateToggleWithTrigger);
    group->SetAddToStatusMenu(true);
    group->SetDisplayToggle(true);
    editor->setMacroGroup(group);
    EXPECT_TRUE(editor->activateDisplayToggle()->isEnabled());
    Click(editor->activateStatusMenu());
    EXPECT_FALSE(editor->activateDisplayToggle()->isEnabled()) << "hot key, palette and status menu are all off";
    EXPECT_EQ(editor->activateDisplayToggle()->state(), 1);
    EXPECT_TRUE(group->GetDisplayToggle()) << "the stored state is kept";
    Click(editor->activateMacroPalette());
    EXPECT_TRUE(editor->activateDisplayToggle()->isEnabled());
}

TEST_F(MacroGroupEditDetailTest, TheWindowTitleFieldShowsForTheTitleKindsAndTheTitleIsKept)
{
    MMacroGroup* group = Show(1);
    EXPECT_TRUE(editor->availableWindowContainer()->isHidden());
    struct Case
    {
        FrontWindowConditionType kind;
        bool shown;
    };
    for (const Case& c : {Case{kFrontWindowTitleContains, true}, Case{kFrontWindowIsFullScreen, false},
                          Case{kFrontWindowTitleIs, true}, Case{kFrontWindowExists, false}})
    {
        SCOPED_TRACE(int(c.kind));
        if (c.shown)
        {
            Choose(editor->availableWindowPopUp(), c.kind);
            editor->availableWindowTextField()->setStringValue(u"Draft"_qs);
            editor->availableWindowTextField()->sendAction();
        }
        else
            Choose(editor->availableWindowPopUp(), c.kind);
        EXPECT_EQ(group->GetFrontWindowCondition().GetType(), c.kind);
        EXPECT_EQ(!editor->availableWindowContainer()->isHidden(), c.shown);
        EXPECT_EQ(group->GetFrontWindowCondition().GetTitle(), "Draft");
    }
}

TEST_F(MacroGroupEditDetailTest, TargetingAllHidesTheApplicationsWithoutDiscardingThem)
{
    MMacroGroup* group = Group(1);
    XApplicationList list;
    list.AppendValue(XApplicationIdentifier(GroupEditorApplication(u"Mail"_qs), kApplicationIdentifierMatchDefault));
    list.AppendValue(XApplicationIdentifier(GroupEditorApplication(u"Notes"_qs), kApplicationIdentifierMatchDefault));
    group->GetAppTarget().SetAppTargetingList(list);
    group->GetAppTarget().SetTargetingType(kMacroAppTargetIncluded);
    editor->setMacroGroup(group);
    AddRemoveController* rows = editor->availableApplicationsController()->applicationsController();
    EXPECT_EQ(RowNames(rows), QStringList({u"Mail"_qs, u"Notes"_qs}));
    EXPECT_TRUE(rows->entryControllerAtIndex(1)->canAdd()) << "the last row adds";
    Choose(editor->availablePopUp(), kMacroAppTargetAll);
    EXPECT_EQ(rows->countOfEntries(), 0);
    EXPECT_EQ(group->GetAppTarget().GetApplicationList().Count(), 2u);
    Choose(editor->availablePopUp(), kMacroAppTargetIncluded);
    EXPECT_EQ(RowNames(rows), QStringList({u"Mail"_qs, u"Notes"_qs}));
    // The remove button of a row takes its application out of the group and commits.
    commits.clear();
    Click(rows->entryControllerAtIndex(0)->removeButton());
    ASSERT_EQ(group->GetAppTarget().GetApplicationList().Count(), 1u);
    EXPECT_EQ(group->GetAppTarget().GetApplicationList().At(0).GetName(), "Notes");
    EXPECT_EQ(Titles(), QStringList{u"Targeting Change"_qs});
}

TEST_F(MacroGroupEditDetailTest, ThePerMachineSectionShowsWhenSharingOrDisabledHere)
{
    struct Case
    {
        bool sharing;
        bool disabledHere;
        bool shown;
    };
    for (const Case& c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true},
                          Case{true, true, true}})
    {
        SCOPED_TRACE(QStringLiteral("sharing %1, disabled here %2").arg(c.sharing).arg(c.disabledHere).toStdString());
        if (c.sharing)
            QVPreferences::Set(QVPreferences::kMacroSharingFileID, qEnvironmentVariable("TMPDIR") + u"/Shared.qvmacros"_qs);
        else
            QVPreferences::Remove(QVPreferences::kMacroSharingFileID);
        MMacroGroup* group = Group(2);
        group->SetDisabledForThisMac(c.disabledHere);
        editor->setMacroGroup(group);
        EXPECT_EQ(!editor->disabledOnThisMacContainer()->isHidden(), c.shown);
        EXPECT_EQ(editor->disabledOnThisMac()->state(), c.disabledHere ? 1 : 0);
    }
}

TEST_F(MacroGroupEditDetailTest, DisablingOnAllMachinesThenEnablingHereKeepsTheDefaultElsewhere)
{
    QVPreferences::Set(QVPreferences::kMacroSharingFileID, qEnvironmentVariable("TMPDIR") + u"/Shared.qvmacros"_qs);
    MMacroGroup* group = Show(2);
    EXPECT_TRUE(editor->defaultToDisabledLabel()->isHidden());
    Click(editor->disabledOnAllMacs());
    EXPECT_EQ(editor->disabledOnThisMac()->state(), 1);
    EXPECT_FALSE(editor->disabledOnAllMacs()->isEnabled());
    EXPECT_FALSE(editor->defaultToDisabledLabel()->isHidden());
    EXPECT_TRUE(group->IsDisabledForAllMacs());
    Click(editor->disabledOnThisMac());
    EXPECT_FALSE(group->IsDisabledForThisMac());
    EXPECT_TRUE(group->IsDisabledForMacsByDefault());
    EXPECT_TRUE(editor->disabledOnAllMacs()->isEnabled());
    EXPECT_FALSE(editor->defaultToDisabledLabel()->isHidden()) << "the note stays until the group is shown anew";
    EXPECT_EQ(Titles(), QStringList({u"Disabled Macro Group For All Macs"_qs,
                                     u"Undisabled Macro Group For This Mac"_qs}));
}

TEST_F(MacroGroupEditDetailTest, AGoneGroupTurnsEveryActionIntoNothing)
{
    Show(1);
    mDomain.reset();
    EXPECT_EQ(editor->macroGroup(), nullptr);
    Click(editor->activateStatusMenu());
    Click(editor->enableButton());
    ChooseTag(editor->displayInMenuBarPopUp(), 1);
    EXPECT_EQ(editor->addRemoveApplicationNeedAdd(), false);
    EXPECT_EQ(editor->addRemoveApplicationApplicationList().Count(), 0u);
    EXPECT_FALSE(editor->displayInMenuBarIconGetXIcon().Defined());
    EXPECT_TRUE(commits.empty());
}

// ---- The menu-bar section

class MacroGroupMenuBarTest : public MacroGroupEditDetailTest
{
protected:
    MMacroGroup* ShowDisplayed(MacroDisplayInMenuBarIconType icon, MacroDisplayInMenuBarTitleType title)
    {
        MMacroGroup* group = Group(1);
        MMacroDisplayInMenuBar& display = group->GetDisplayInMenuBar();
        display.SetDisplay(true);
        display.SetIconType(icon);
        display.SetTitleType(title);
        editor->setMacroGroup(group);
        return group;
    }
    static bool Shown(const QWidget* view) { return view && !view->isHidden(); }
    QList<QVMenuItem*> PeriodItems() const { return editor->displayInMenuBarPeriodicUpdatePopUp()->menu()->items(); }
};

TEST_F(MacroGroupMenuBarTest, EachKindShowsOnlyTheControlsItNeedsNinePointsApart)
{
    struct Case
    {
        MacroDisplayInMenuBarIconType icon;
        MacroDisplayInMenuBarTitleType title;
        bool well, clipboard, titleField, variableField, period;
    };
    const Case cases[] = {
        {kMacroDisplayInMenuBarIconNo, kMacroDisplayInMenuBarTitleNo, false, false, false, false, false},
        {kMacroDisplayInMenuBarIconMacroGroup, kMacroDisplayInMenuBarTitleMacroGroup, false, false, false, false, false},
        {kMacroDisplayInMenuBarIconCustom, kMacroDisplayInMenuBarTitleCustom, true, false, true, false, true},
        {kMacroDisplayInMenuBarIconNamedClipboard, kMacroDisplayInMenuBarTitleVariable, false, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("icon %1, title %2").arg(c.icon).arg(c.title).toStdString());
        ShowDisplayed(c.icon, c.title);
        ASSERT_TRUE(Shown(editor->displayInMenuBarView()));
        EXPECT_EQ(Shown(editor->displayInMenuBarIcon()), c.well);
        EXPECT_EQ(Shown(editor->displayInMenuBarNamedClipboardPopUp()), c.clipboard);
        EXPECT_EQ(Shown(editor->displayInMenuBarTitleTextField()), c.titleField);
        EXPECT_EQ(Shown(editor->displayInMenuBarInsertTokenPopUp()), c.titleField);
        EXPECT_EQ(Shown(editor->displayInMenuBarTitleVariableTextField()), c.variableField);
        EXPECT_EQ(Shown(editor->displayInMenuBarVariablePopUp()), c.variableField);
        EXPECT_EQ(Shown(editor->displayInMenuBarPeriodicUpdatePopUp()), c.period);
        // Each row starts 9 points below the one above; the section ends 9 points below the last.
        const auto bottom = [](const QVView* view) { return view->frame().y() + view->frame().height(); };
        const QVView* iconRow = c.well ? static_cast<QVView*>(editor->displayInMenuBarIcon())
                                       : editor->displayInMenuBarIconPopUp();
        EXPECT_EQ(editor->displayInMenuBarTitlePopUp()->frame().y(), bottom(iconRow) + 9);
        const QVView* titleRow = c.period ? static_cast<QVView*>(editor->displayInMenuBarPeriodicUpdatePopUp())
                                          : editor->displayInMenuBarTitlePopUp();
        if (c.period)
        {
            EXPECT_EQ(editor->displayInMenuBarPeriodicUpdatePopUp()->frame().y(),
                      bottom(editor->displayInMenuBarTitlePopUp()) + 9);
        }
        EXPECT_EQ(editor->displayInMenuBarIncludeAllMacros()->frame().y(), bottom(titleRow) + 9);
        EXPECT_EQ(editor->displayInMenuBarIncludeIcons()->frame().y(),
                  bottom(editor->displayInMenuBarIncludeAllMacros()) + 9);
        EXPECT_EQ(editor->displayInMenuBarView()->frame().height(), bottom(editor->displayInMenuBarIncludeIcons()) + 9);
    }
}

TEST_F(MacroGroupMenuBarTest, TurningTheDisplayOffAndOnKeepsTheOtherSettings)
{
    MMacroGroup* group = ShowDisplayed(kMacroDisplayInMenuBarIconCustom, kMacroDisplayInMenuBarTitleCustom);
    group->GetDisplayInMenuBar().SetTitle(u"Mail %Variable%Count%"_qs);
    editor->setMacroGroup(group);
    ChooseTag(editor->displayInMenuBarPopUp(), 0);
    EXPECT_TRUE(editor->displayInMenuBarView()->isHidden());
    EXPECT_FALSE(group->GetDisplayInMenuBar().GetDisplay());
    ChooseTag(editor->displayInMenuBarPopUp(), 1);
    EXPECT_FALSE(editor->displayInMenuBarView()->isHidden());
    EXPECT_EQ(group->GetDisplayInMenuBar().GetIconType(), kMacroDisplayInMenuBarIconCustom);
    EXPECT_EQ(editor->displayInMenuBarTitleTextField()->stringValue(), "Mail %Variable%Count%");
}

TEST_F(MacroGroupMenuBarTest, AnEmptyCustomIconIsDeletableAndDeletingStoresTheEmptyIcon)
{
    MMacroGroup* group = ShowDisplayed(kMacroDisplayInMenuBarIconCustom, kMacroDisplayInMenuBarTitleNo);
    EXPECT_FALSE(Shown(editor->displayInMenuBarIcon()) && editor->displayInMenuBarIcon()->icon().Defined());
    EXPECT_TRUE(Shown(editor->displayInMenuBarIcon()));
    editor->displayInMenuBarIconChooseXIcon(XIcon(QVIconRegistry::kGear));
    EXPECT_TRUE(group->GetDisplayInMenuBar().GetIcon().Defined());
    EXPECT_TRUE(editor->displayInMenuBarIcon()->canDeleteSelection());
    commits.clear();
    // The well's own delete, with the focus in it.
    mWindow->makeFirstResponder(editor->displayInMenuBarIcon());
    editor->displayInMenuBarIcon()->delete_(nullptr);
    EXPECT_FALSE(group->GetDisplayInMenuBar().GetIcon().Defined());
    EXPECT_EQ(Titles(), QStringList{u"Display in Menu Bar Change"_qs});
}

TEST_F(MacroGroupMenuBarTest, AStoredPeriodNoItemOffersIsShownAndKept)
{
    struct Case
    {
        int64_t stored;
        int64_t selectedTag;
    };
    for (const Case& c : {Case{45, 45}, Case{-5, 0}})
    {
        SCOPED_TRACE(c.stored);
        MMacroGroup* group = Group(1);
        group->GetDisplayInMenuBar().SetTitleRefreshPeriod(c.stored);
        const qsizetype before = PeriodItems().size();
        ShowDisplayed(kMacroDisplayInMenuBarIconNo, kMacroDisplayInMenuBarTitleCustom);
        const QVMenuItem* selected = editor->displayInMenuBarPeriodicUpdatePopUp()->selectedItem();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->tag(), c.selectedTag);
        if (c.stored == 45)
        {
            EXPECT_EQ(PeriodItems().size(), before + 1);
            EXPECT_EQ(PeriodItems().last(), selected);
            EXPECT_EQ(selected->text(), "Update every 45 seconds");
        }
        EXPECT_EQ(group->GetDisplayInMenuBar().GetTitleRefreshPeriod(), c.stored) << "kept until the user picks";
        ChooseTag(editor->displayInMenuBarPeriodicUpdatePopUp(), 300);
        EXPECT_EQ(group->GetDisplayInMenuBar().GetTitleRefreshPeriod(), 300);
    }
}

TEST_F(MacroGroupMenuBarTest, SwitchingTheTitleKindKeepsTheTitleAndTheVariable)
{
    MMacroGroup* group = ShowDisplayed(kMacroDisplayInMenuBarIconNo, kMacroDisplayInMenuBarTitleCustom);
    editor->displayInMenuBarTitleTextField()->setStringValue(u"Unread"_qs);
    editor->displayInMenuBarTitleTextField()->sendAction();
    Choose(editor->displayInMenuBarTitlePopUp(), kMacroDisplayInMenuBarTitleVariable);
    editor->displayInMenuBarTitleVariableTextField()->setStringValue(u"UnreadCount"_qs);
    editor->displayInMenuBarTitleVariableTextField()->sendAction();
    Choose(editor->displayInMenuBarTitlePopUp(), kMacroDisplayInMenuBarTitleCustom);
    EXPECT_EQ(editor->displayInMenuBarTitleTextField()->stringValue(), "Unread");
    Choose(editor->displayInMenuBarTitlePopUp(), kMacroDisplayInMenuBarTitleVariable);
    EXPECT_EQ(editor->displayInMenuBarTitleVariableTextField()->stringValue(), "UnreadCount");
    EXPECT_EQ(group->GetDisplayInMenuBar().GetTitle(), "Unread");
    EXPECT_EQ(group->GetDisplayInMenuBar().GetTitleVariable(), "UnreadCount");
}

TEST_F(MacroGroupMenuBarTest, TheIconClipboardPopupOffersNamedClipboardsOnly)
{
    CSClipboardDomain::Start();
    while (CSClipboardDomain::ClipListSize() > 0)
        CSClipboardDomain::DeleteClipDataSetAt(0);
    const QString uid = u"0A1B2C3D-0000-4000-8000-000000000001"_qs;
    CSClipboardDomain::InsertClipDataSet(
        CSClipboardDataSet::MakeShared(u"Inbox Count"_qs,
                                       XClipboardDataSet::MakeShared(QVStyledText::FromPlain(u"12"_qs)), uid),
        QString());
    MMacroGroup* group = ShowDisplayed(kMacroDisplayInMenuBarIconNamedClipboard, kMacroDisplayInMenuBarTitleNo);
    ASSERT_TRUE(TestSupport::ActivateForTest(mWindow));
    TestSupport::MenuDriver driver(editor->displayInMenuBarNamedClipboardPopUp()->menu());
    editor->displayInMenuBarNamedClipboardPopUp()->performClick(nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return editor->displayInMenuBarNamedClipboardPopUp()->menu()->isVisible(); }, 5));
    for (const char* special : {"kNamedClipboardScreen", "kNamedClipboardSystemClipboard",
                                "kNamedClipboardTriggerClipboard"})
        EXPECT_FALSE(driver.ItemTitled(qvr::localized(QString::fromLatin1(special))).has_value()) << special;
    ASSERT_TRUE(driver.Choose(u"Inbox Count"_qs));
    EXPECT_EQ(group->GetDisplayInMenuBar().GetClipboardUID(), uid);
    EXPECT_EQ(Titles(), QStringList{u"Display in Menu Bar Change"_qs});
    CSClipboardDomain::Stop();
}
} // namespace
