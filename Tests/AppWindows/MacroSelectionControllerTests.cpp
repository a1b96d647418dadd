// The macro selection pop-up of editor panes: the menu built for each kind of choice, the
// choices and drops that reach the pane, the pick-by-name window's list and its weak hold on the
// pop-up. The pop-up sits in the Macros window, whose shown macro is "this macro".
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QPointer>

#include "Defines/QVPreferences.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacroDomain.h"
#include "MacrosWindow/MacroSelectionController.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/SelectMacroByName.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Views/MacroObjectByNameEntry.h"
#include "XCAF/XPropertyList.h"

namespace MacroSelectionControllerTests
{
QString SelectionUID(int n)
{
    return QStringLiteral("5E1EC700-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap SelectionMacro(int n, const QString& name, bool subroutine)
{
    QVariantList triggers;
    if (subroutine)
        triggers.append(QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("Subroutine")}});
    return {{QStringLiteral("UID"), SelectionUID(n)},
            {QStringLiteral("Name"), name},
            {QStringLiteral("Actions"), QVariantList()},
            {QStringLiteral("Triggers"), triggers}};
}

// Alpha (1, active): Apple (11, subroutine), Banana (12). Beta (2, inactive, loaded first, so its
// Apple sorts first among the two): Apple (21, subroutine), Cherry (22, subroutine). Smart group
// Fruit (3). Groups and smart groups are titled by their unambiguous names.
enum : int
{
    kAlpha = 1,
    kBeta = 2,
    kFruit = 3,
    kAlphaApple = 11,
    kBanana = 12,
    kBetaApple = 21,
    kCherry = 22,
};

class SelectionDelegate : public MacroSelectionControllerProtocol
{
public:
    QStringList chosen;
    void macroSelectionControllerSetMacroUID(MacroSelectionController*, const QString& uid) override
    {
        chosen.append(uid);
    }
};

class MacroSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        TTriggerManagerDomain::CreateTriggerManagers();
        mDomain = std::make_unique<MMacroDomain>(); // NOLINT
        const QVariantMap alpha{{QStringLiteral("UID"), SelectionUID(kAlpha)},
                                {QStringLiteral("Name"), QStringLiteral("Alpha")},
                                {QStringLiteral("Macros"), QVariantList{SelectionMacro(kAlphaApple, "Apple", true),
                                                                        SelectionMacro(kBanana, "Banana", false)}}};
        const QVariantMap beta{{QStringLiteral("UID"), SelectionUID(kBeta)},
                               {QStringLiteral("Name"), QStringLiteral("Beta")},
                               {QStringLiteral("IsActive"), false},
                               {QStringLiteral("Macros"), QVariantList{SelectionMacro(kBetaApple, "Apple", true),
                                                                       SelectionMacro(kCherry, "Cherry", true)}}};
        const QVariantMap fruit{{QStringLiteral("UID"), SelectionUID(kFruit)},
                                {QStringLiteral("Name"), QStringLiteral("Fruit")},
                                {QStringLiteral("SearchStrings"), QVariantList{QStringLiteral("Cherry")}}};
        mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{beta, alpha, fruit}}},
                                      std::nullopt);
        // Each test starts with one new window.
        QVPreferences::Remove(QVPreferences::kMacrosWindowControllerSettingsID);
        MacrosWindowInterface::Start();
        MacrosWindowController* window = MacrosWindowInterface::Window();
        ASSERT_NE(window, nullptr);
        const MMacro* banana = MMacroSerializedObject::FindMacroByUID(SelectionUID(kBanana));
        ASSERT_NE(banana, nullptr);
        ASSERT_TRUE(TestSupport::ActivateForTest(window->window()));
        window->editMacro(banana);
        window->selectionChangedNow();
        ASSERT_EQ(window->macroEditDetailController()->macro(), banana);
        mButton = new MacroPopUpButton(QRectF(20, 20, 120, 24));
        window->window()->contentView()->addSubview(mButton);
        mButton->show();
        mSelection = std::make_unique<MacroSelectionController>();
        mSelection->setButton(mButton);
        mSelection->setDelegate(&mDelegate);
    }
    void TearDown() override
    {
        mDriver.reset();
        mSelection.reset();
        delete mButton;
        MacrosWindowInterface::ApplicationWillTerminate();
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
    }
    // The menu's items as the open pop-up shows them: "-" a separator, "title>" a submenu,
    // "(title)" a disabled item, "  title" an indented one.
    static QStringList Shown(const QVMenu* menu)
    {
        QStringList shown;
        for (const QVMenuItem* item : menu->items())
        {
            if (!item->isVisible())
                continue;
            if (item->isSeparator())
            {
                shown << QStringLiteral("-");
                continue;
            }
            QString title = item->title() + (item->hasSubmenu() ? QStringLiteral(">") : QString());
            if (!item->isEnabled())
                title = QLatin1Char('(') + title + QLatin1Char(')');
            if (item->indentationLevel() > 0)
                title = QStringLiteral("  ") + title;
            shown << title;
        }
        return shown;
    }
    QStringList Open()
    {
        mButton->performClick(nullptr);
        if (!TestSupport::RunMainLoopUntil([&] { return mButton->menu()->isVisible(); }, 5))
            ADD_FAILURE() << "the pop-up did not open";
        return Shown(mButton->menu());
    }
    // The pop-up for macros and groups with nothing chosen, opened (until the test ends), and its
    // All Macros submenu.
    QVMenu* OpenAllMacros()
    {
        mSelection->setMacroSelectionContains(MacroSelectionContains::kMacrosAndMacroGroups);
        mSelection->setMacroUID(QString());
        mDriver = std::make_unique<TestSupport::MenuDriver>(mButton->menu());
        Open();
        return mDriver->OpenSubmenu("All Macros");
    }
    static QVMenu* Submenu(const QVMenu* menu, const QString& title)
    {
        for (const QVMenuItem* item : menu->items())
            if (item->title() == title)
                return item->submenu();
        return nullptr;
    }
    static std::unique_ptr<QMimeData> Payload(const QString& type, const QVariant& plist)
    {
        auto data = std::make_unique<QMimeData>();
        const QVResult<QByteArray> bytes = PlistToData(plist);
        data->setData(type, bytes ? *bytes : QByteArray("not a property list"));
        return data;
    }

    std::unique_ptr<MMacroDomain> mDomain;
    MacroPopUpButton* mButton = nullptr;
    std::unique_ptr<MacroSelectionController> mSelection;
    std::unique_ptr<TestSupport::MenuDriver> mDriver;
    SelectionDelegate mDelegate;
};

TEST_F(MacroSelectionTest, TheMenuOffersTheAllowedKinds)
{
    const struct
    {
        const char* name;
        MacroSelectionContains contains;
        int current;
        QStringList expected;
        QString selected;
    } cases[] = {
        {"groups only, an inactive group chosen",
         MacroSelectionContains::kJustMacroGroups,
         kBeta,
         {"(Macro Groups)", "  macro group “Alpha”", "  macro group “Global Macro Group”", "-", "  macro group “Beta”"},
         "macro group “Beta”"},
        {"subroutines named alike",
         MacroSelectionContains::kJustSubroutines,
         0,
         {"(no macro group selected)", "-", "Apple [Beta]", "Apple [Alpha]", "Cherry"},
         "(no macro group selected)"},
        {"macros and groups with smart groups",
         MacroSelectionContains::kMacrosMacroGroupsAndSmartGroups,
         kBanana,
         {"Banana>", "-", "Select Macro by Name…", "All Macros>", "This Macro", "This Macro Group>", "-",
          "(Smart Groups)", "  Fruit>", "-", "(Macro Groups)", "  Alpha>", "  Global Macro Group>", "-", "  Beta>"},
         "Banana"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mSelection->setMacroSelectionContains(c.contains);
        mSelection->setMacroUID(c.current ? SelectionUID(c.current) : QString());
        EXPECT_EQ(Open(), c.expected);
        EXPECT_EQ(mButton->titleOfSelectedItem(), c.selected);
        mButton->menu()->close();
    }
}

TEST_F(MacroSelectionTest, SubmenusHoldTheGroupItemOnlyWhereGroupsAreAllowed)
{
    const struct
    {
        MacroSelectionContains contains;
        QStringList alpha;
        QStringList fruit;
    } cases[] = {
        {MacroSelectionContains::kJustMacros, {"Apple", "Banana"}, {"Cherry"}},
        {MacroSelectionContains::kMacrosAndMacroGroups, {"macro group “Alpha”", "-", "Apple", "Banana"}, {"Cherry"}},
        {MacroSelectionContains::kMacrosMacroGroupsAndSmartGroups,
         {"macro group “Alpha”", "-", "Apple", "Banana"},
         {"smart group “Fruit”", "-", "Cherry"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.contains));
        mSelection->setMacroSelectionContains(c.contains);
        mSelection->setMacroUID(QString());
        Open();
        const QVMenu* alpha = Submenu(mButton->menu(), "Alpha");
        const QVMenu* fruit = Submenu(mButton->menu(), "Fruit");
        ASSERT_TRUE(alpha && fruit);
        EXPECT_EQ(Shown(alpha), c.alpha);
        EXPECT_EQ(Shown(fruit), c.fruit);
        const QVMenu* all = Submenu(mButton->menu(), "All Macros");
        ASSERT_TRUE(all);
        QStringList macros = Shown(all);
        macros.removeAll(QString()); // the search field's row has no title
        EXPECT_EQ(macros, (QStringList{"Apple", "Apple", "Banana", "Cherry"}));
        mButton->menu()->close();
    }
}

TEST_F(MacroSelectionTest, ChoosingAnItemTellsThePaneAndShowsTheChoice)
{
    mSelection->setMacroSelectionContains(MacroSelectionContains::kJustSubroutines);
    mSelection->setMacroUID(QString());
    TestSupport::MenuDriver driver(mButton->menu());
    Open();
    ASSERT_TRUE(driver.Choose("Cherry"));
    EXPECT_EQ(mDelegate.chosen, QStringList{SelectionUID(kCherry)});
    EXPECT_EQ(mSelection->macroUID(), SelectionUID(kCherry));
    EXPECT_EQ(mButton->titleOfSelectedItem(), "Cherry");
    // The closed button offers the way to the chosen object.
    const QVMenu* goTo = Submenu(mButton->menu(), "Cherry");
    ASSERT_TRUE(goTo);
    EXPECT_EQ(Shown(goTo), QStringList{"Go to macro"});

    // A choice whose object has gone shows the no-selection item and keeps the UID.
    mSelection->setMacroUID(SelectionUID(999));
    EXPECT_EQ(mButton->titleOfSelectedItem(), "(no macro group selected)");
    EXPECT_EQ(mSelection->macroUID(), SelectionUID(999));
}

TEST_F(MacroSelectionTest, DropsCarryOneUIDOfAnAllowedKind)
{
    const struct
    {
        const char* name;
        MacroSelectionContains contains;
        QString type;
        QVariant payload;
        Qt::DropActions actions;
        bool taken;
    } cases[] = {
        {"one macro on groups only", MacroSelectionContains::kJustMacroGroups, MacroPopUpButton::kMacroUIDsType,
         QVariantList{SelectionUID(kBanana)}, Qt::CopyAction, false},
        {"two macros on macros only", MacroSelectionContains::kJustMacros, MacroPopUpButton::kMacroUIDsType,
         QVariantList{SelectionUID(kBanana), SelectionUID(kCherry)}, Qt::CopyAction, false},
        {"one group on macros and groups", MacroSelectionContains::kMacrosAndMacroGroups,
         MacroPopUpButton::kMacroGroupUIDsType, QVariantList{SelectionUID(kAlpha)}, Qt::MoveAction, true},
        {"a group as a macro UID", MacroSelectionContains::kJustMacros, MacroPopUpButton::kMacroUIDsType,
         QVariantList{SelectionUID(kAlpha)}, Qt::CopyAction, false},
        {"a smart group without smart groups", MacroSelectionContains::kMacrosAndMacroGroups,
         MacroPopUpButton::kMacroGroupUIDsType, QVariantList{SelectionUID(kFruit)}, Qt::CopyAction, false},
        {"a smart group with smart groups", MacroSelectionContains::kMacrosMacroGroupsAndSmartGroups,
         MacroPopUpButton::kMacroGroupUIDsType, QVariantList{SelectionUID(kFruit)}, Qt::LinkAction, true},
        {"a UID that names nothing", MacroSelectionContains::kJustMacros, MacroPopUpButton::kMacroUIDsType,
         QVariantList{SelectionUID(998)}, Qt::CopyAction, true},
        {"a number in the array", MacroSelectionContains::kJustMacros, MacroPopUpButton::kMacroUIDsType,
         QVariantList{qint64(5)}, Qt::CopyAction, false},
        {"a string, not an array", MacroSelectionContains::kJustMacros, MacroPopUpButton::kMacroUIDsType,
         SelectionUID(kBanana), Qt::CopyAction, false},
        {"not a property list", MacroSelectionContains::kJustMacros, MacroPopUpButton::kMacroUIDsType, QVariant(),
         Qt::CopyAction, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mSelection->setMacroSelectionContains(c.contains);
        mSelection->setMacroUID(QString());
        mDelegate.chosen.clear();
        const std::unique_ptr<QMimeData> data = Payload(c.type, c.payload);
        const QPoint centre = mButton->rect().center();
        QDragEnterEvent enter(centre, c.actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(mButton, &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken);
        EXPECT_EQ(mButton->dragHighlight(), c.taken);
        QDropEvent drop(QPointF(centre), c.actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(mButton, &drop);
        EXPECT_FALSE(mButton->dragHighlight());
        const QString uid = c.taken ? PlistArray(c.payload)->first().toString() : QString();
        EXPECT_EQ(mDelegate.chosen, c.taken ? QStringList{uid} : QStringList());
        EXPECT_EQ(mSelection->macroUID(), uid);
    }
}

TEST_F(MacroSelectionTest, TheHighlightIsATwoPointOutline)
{
    mSelection->setMacroSelectionContains(MacroSelectionContains::kJustMacros);
    mSelection->setMacroUID(QString());
    const QImage plain = mButton->grab().toImage();
    mButton->setDragHighlight(true);
    const QImage outlined = mButton->grab().toImage();
    const QColor expected = NamedColors::SystemColor(SystemColorID::alternateSelectedControlColor).Resolve();
    const int ratio = int(outlined.devicePixelRatio());
    const int middle = outlined.height() / 2;
    // The 2-point line is centred on the bounds inset by 2: points 1 to 3 from the left.
    EXPECT_EQ(outlined.pixelColor(2 * ratio, middle).rgb(), expected.rgb());
    EXPECT_NE(plain.pixelColor(2 * ratio, middle).rgb(), expected.rgb());
    EXPECT_NE(outlined.pixelColor(0, middle).rgb(), expected.rgb()) << "the outline keeps inside the inset";
}

TEST_F(MacroSelectionTest, ThePickByNameWindowListsTheAllowedKinds)
{
    const struct
    {
        MacroSelectionContains contains;
        QStringList names;
    } cases[] = {
        {MacroSelectionContains::kJustMacros, {"Apple", "Apple", "Banana", "Cherry"}},
        {MacroSelectionContains::kMacrosAndMacroGroups,
         {"Alpha", "Apple", "Apple", "Banana", "Beta", "Cherry", "Global Macro Group"}},
        {MacroSelectionContains::kMacrosMacroGroupsAndSmartGroups,
         {"Alpha", "Apple", "Apple", "Banana", "Beta", "Cherry", "Fruit", "Global Macro Group"}},
    };
    const MacrosWindowSelector window = MacrosWindowSelector::FromWeakController(MacrosWindowInterface::Window());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.contains));
        QPointer<SelectMacroByName> picker = SelectMacroByName::newSelectMacroByNameIn(window, c.contains, {});
        ASSERT_TRUE(picker);
        QStringList names;
        for (const AddSimpleByNameEntry& entry : picker->allEntries())
            names << entry->byNameText();
        EXPECT_EQ(names, c.names);
        EXPECT_TRUE(picker->showAllForUselessSearch()) << "fewer than 20: all shown before typing";
        EXPECT_EQ(picker->matchingEntries().size(), c.names.size());
        picker->Abandon();
        TestSupport::RunMainLoopUntil([&] { return picker.isNull(); }, 5);
    }
}

TEST_F(MacroSelectionTest, APickByNameCommitReachesOnlyALivePopUp)
{
    mSelection->setMacroSelectionContains(MacroSelectionContains::kJustMacros);
    mSelection->setMacroUID(QString());
    TestSupport::MenuDriver driver(mButton->menu());
    Open();
    ASSERT_TRUE(driver.Choose("Select Macro by Name…"));
    SelectMacroByName* picker = nullptr;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<QVWindow*>(widget))
                    if (auto* found = qobject_cast<SelectMacroByName*>(window->windowController()))
                        picker = found;
            return picker != nullptr;
        },
        5));
    QPointer<SelectMacroByName> alive(picker);
    const AddSimpleByNameEntries entries = picker->allEntries();
    const auto cherry = std::find_if(entries.begin(), entries.end(),
                                     [](const AddSimpleByNameEntry& e) { return e->byNameText() == "Cherry"; });
    ASSERT_NE(cherry, entries.end());
    picker->commitWithEntry(*cherry);
    EXPECT_EQ(mDelegate.chosen, QStringList{SelectionUID(kCherry)});

    // The pane goes; a later commit revives nothing.
    mSelection.reset();
    picker->commitWithEntry(*cherry);
    EXPECT_EQ(mDelegate.chosen.size(), 1);
    picker->Abandon();
    TestSupport::RunMainLoopUntil([&] { return alive.isNull(); }, 5);
}

TEST_F(MacroSelectionTest, TheAllMacrosSearchFiltersAndChooses)
{
    QVMenu* all = OpenAllMacros();
    ASSERT_TRUE(all);
    TestSupport::MenuDriver search(all);
    search.Type("Ch");
    QStringList shown = Shown(all);
    shown.removeAll(QString());
    EXPECT_EQ(shown, QStringList{"Cherry"});
    ASSERT_TRUE(search.Choose("Cherry"));
    EXPECT_EQ(mDelegate.chosen, QStringList{SelectionUID(kCherry)});
}

// Names are shown as they are: an "&" in a macro's or group's name is no mnemonic, the search
// finds it as typed, and a screen reader reads it.
TEST_F(MacroSelectionTest, AnAmpersandInANameShowsAndSearchesAsItIs)
{
    MMacroSerializedObject::FindMacroByUID(SelectionUID(kCherry))->SetName(QStringLiteral("Cherry & Lime"));
    QVMenu* all = OpenAllMacros();
    ASSERT_TRUE(all);
    TestSupport::MenuDriver search(all);
    search.Type("y & l");
    QVMenuItem* shown = nullptr;
    for (QVMenuItem* item : all->items())
        if (item->isVisible() && !item->title().isEmpty())
        {
            EXPECT_EQ(shown, nullptr) << "a second match: " << item->title().toStdString();
            shown = item;
        }
    ASSERT_NE(shown, nullptr) << "the search did not find the name as typed";
    EXPECT_EQ(QVMenuItem::TitleWithoutMnemonics(shown->text()), QStringLiteral("Cherry & Lime"));
    EXPECT_TRUE(QKeySequence::mnemonic(shown->text()).isEmpty()) << shown->text().toStdString();
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(all);
    ASSERT_NE(menu, nullptr);
    QStringList read;
    for (int i = 0; i < menu->childCount(); ++i)
        if (QAccessibleInterface* child = menu->child(i); child && !child->text(QAccessible::Name).isEmpty())
            read << child->text(QAccessible::Name);
    EXPECT_EQ(read, QStringList{QStringLiteral("Cherry & Lime")});
    ASSERT_TRUE(search.Choose(QStringLiteral("Cherry & Lime")));
    EXPECT_EQ(mDelegate.chosen, QStringList{SelectionUID(kCherry)});
}

} // namespace MacroSelectionControllerTests
