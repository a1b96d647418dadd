// The insert menus as a user meets them: opened through the real path, modifiers held while
// they are open, typing into their search fields, choosing an item; and what the chosen text
// does to the field it goes into.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QTest>

#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/QVWikiHelpData.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/InsertTokenPopupMenuController.h"
#include "EditorFields/InsertTokenText.h"
#include "EditorFields/MacroSelectionSearchField.h"
#include "EditorFields/MenuSearchFieldController.h"
#include "EditorFields/QVVariablesEditor.h"
#include "EditorFields/TokenTextEditor.h"
#include "FieldsTestSupport.h"
#include "FreshVariableStoreTest.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "MFramework/CSClipboardDomain.h"
#include "Platform/Folders.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Tokens/FunctionEntry.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Utility/Tokens/TokenEntry.h"

using TestSupport::MenuDriver;

namespace
{
QStringList gInserted;

// A catalogue with one token outside every category, one in a category and one that makes
// dictionary JSON.
std::vector<TokenEntry> SmallCatalogue()
{
    return *TokenEntry::TokensFromText(QStringLiteral("%Loose%:Loose Token\nCalculations\n%Calculate%1+2%:Calculation\n"
                                                      "Dictionaries\n%JSONFromDictionary%Dictionary%:JSON From Dictionary\n"));
}

class InsertReceiver : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void doInsert(QObject* sender)
    {
        if (auto* item = qobject_cast<QVMenuItem*>(sender))
            gInserted << item->representedObject().toString();
    }
    Q_INVOKABLE void doHelp(QObject* sender)
    {
        if (auto* item = qobject_cast<QVMenuItem*>(sender))
            gInserted << QStringLiteral("help ") + item->representedObject().toString();
    }
};

// The titles the open menu shows, separators as "-".
QStringList ShownTitles(const MenuDriver& driver)
{
    QStringList titles;
    for (const MenuDriver::Item& item : driver.Items())
        titles << (item.separator ? QStringLiteral("-") : item.title);
    return titles;
}

// What a screen reader is handed of `menu`: each child's name, " (hidden)" added for one marked
// invisible and " (misplaced)" for one that does not know its place or its menu.
QStringList HandedToScreenReader(QMenu* menu)
{
    QAccessibleInterface* handed = QAccessible::queryAccessibleInterface(menu);
    if (!handed || handed->role() != QAccessible::PopupMenu)
        return {QStringLiteral("<no menu interface>")};
    QStringList names;
    for (int i = 0; i < handed->childCount(); ++i)
    {
        QAccessibleInterface* child = handed->child(i);
        if (!child)
        {
            names << QStringLiteral("<no child>");
            continue;
        }
        QString name = child->text(QAccessible::Name);
        if (child->state().invisible)
            name += QStringLiteral(" (hidden)");
        if (handed->indexOfChild(child) != i || child->parent() != handed)
            name += QStringLiteral(" (misplaced)");
        names << name;
    }
    return names;
}

QStringList SubmenuTitles(QVMenuItem* item)
{
    QStringList titles;
    if (!item || !item->submenu())
        return {QStringLiteral("<no submenu>")};
    for (QAction* action : item->submenu()->actions())
        if (!qobject_cast<MenuSearchFieldController*>(action))
            titles << action->text();
    return titles;
}

class InsertMenus : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        FreshVariableStoreTest::SetUp();
        QVDictionary::RestartForTesting();
        gInserted.clear();
        mWindow = new QVWindow(QRectF(100, 100, 400, 200));
        mController = std::make_unique<QVWindowController>(mWindow);
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow));
    }
    void TearDown() override
    {
        mController.reset();
        QVDictionary::RestartForTesting();
        FreshVariableStoreTest::TearDown();
    }

    void SetVariables(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(QVVariables::Set(QVVariables::kNullInstance, QStringLiteral("Var %1").arg(i, 2, 10, QChar(u'0')),
                                         QStringLiteral("v"), QVVariables::kFromEngineUnitTest));
        ASSERT_EQ(QVVariables::List(QVVariables::kNullInstance, QVVariables::IncludeLocalVariables::Yes).size(), count);
    }

    InsertReceiver mReceiver;
    QVWindow* mWindow = nullptr;
    std::unique_ptr<QVWindowController> mController;
};

TEST_F(InsertMenus, TheSearchFieldKeepsTheFixedItemsAndFiltersTheRest)
{
    QVMenu menu;
    for (const char* fixed : {"Fixed 1", "Fixed 2", "Fixed 3"})
        menu.addItemWithTitle(QString::fromLatin1(fixed), "doInsert:")->setTarget(&mReceiver);
    MenuSearchFieldController* controller = MenuSearchFieldController::attachToMenu(&menu, 3);
    ASSERT_TRUE(controller);
    for (const char* title : {"Clipboard", "Calendar", "Clock"})
    {
        QVMenuItem* item = menu.addItemWithTitle(QString::fromLatin1(title), "doInsert:", QStringLiteral("k"));
        item->setTarget(&mReceiver);
        item->setRepresentedObject(QString::fromLatin1(title).toLower());
        menu.addItem(TokenTextEditor::MenuItemWithTitle(QStringLiteral("Help: ") + QString::fromLatin1(title),
                                                        QString::fromLatin1(title), &mReceiver, "doHelp:",
                                                        kMenuItemOptionAlternate));
    }

    MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open());
    // The field takes the keys as soon as the menu shows.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return driver.FocusWidget() == controller->searchField(); }, 5));
    driver.Type(QStringLiteral("CLIP"));
    EXPECT_EQ(controller->searchField()->text(), QStringLiteral("CLIP"));
    EXPECT_EQ(ShownTitles(driver), (QStringList{"Fixed 1", "Fixed 2", "Fixed 3", "", "Clipboard"}));
    // Only the kept primary's alternate came back, and it swaps in with Option.
    driver.PressModifiers(kCocoaOption);
    EXPECT_EQ(ShownTitles(driver), (QStringList{"Fixed 1", "Fixed 2", "Fixed 3", "", "Help: Clipboard"}));
    driver.ReleaseModifiers(kCocoaOption);

    for (int i = 0; i < 4; ++i)
        driver.PressKey(Qt::Key_Backspace);
    EXPECT_EQ(ShownTitles(driver),
              (QStringList{"Fixed 1", "Fixed 2", "Fixed 3", "", "Clipboard", "Calendar", "Clock"}));
    EXPECT_EQ(menu.actions().size(), 3 + 1 + 6) << "every item once, alternates included";
    for (QVMenuItem* item : menu.items().mid(3))
        EXPECT_TRUE(item->shortcut().isEmpty()) << item->title().toStdString();

    // Down leaves the field for the first filterable item; Return chooses it.
    driver.PressKey(Qt::Key_Down);
    EXPECT_EQ(driver.ActiveItemTitle(), QStringLiteral("Clipboard"));
    EXPECT_NE(driver.FocusWidget(), controller->searchField());
    driver.PressKey(Qt::Key_Return);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !menu.isVisible(); }, 5));
    EXPECT_EQ(gInserted, QStringList{QStringLiteral("clipboard")});
}

TEST_F(InsertMenus, UpMovesToTheLastItemAndASecondAttachmentReplacesTheFirst)
{
    QVMenu menu;
    MenuSearchFieldController* first = MenuSearchFieldController::attachToMenu(&menu);
    menu.addItemWithTitle(QStringLiteral("One"), "doInsert:")->setTarget(&mReceiver);
    menu.addItemWithTitle(QStringLiteral("Two"), "doInsert:")->setTarget(&mReceiver);
    MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return driver.FocusWidget() == first->searchField(); }, 5));
    driver.PressKey(Qt::Key_Up);
    EXPECT_EQ(driver.ActiveItemTitle(), QStringLiteral("Two"));
    driver.Close();

    MenuSearchFieldController* second = MenuSearchFieldController::attachToMenu(&menu);
    EXPECT_EQ(MenuSearchFieldController::ForMenu(&menu), second);
    EXPECT_EQ(menu.actions(), QList<QAction*>{second}) << "attaching with save count 0 empties the menu";
}

TEST_F(InsertMenus, ItemsComeBackFromSearchToSearchAsRebuiltOnesAndNothingPilesUp)
{
    QVMenu menu;
    menu.setAutoenablesItems(false);
    MenuSearchFieldController* controller = MenuSearchFieldController::attachToMenu(&menu);
    for (const char* title : {"Alpha", "Beta", "Gamma"})
        menu.addItemWithTitle(QString::fromLatin1(title), "doInsert:")->setTarget(&mReceiver);
    menu.addItemWithTitle(QStringLiteral("Delta"), "doInsert:", QStringLiteral("d"))->setTarget(&mReceiver);
    MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return driver.FocusWidget() == controller->searchField(); }, 5));
    // The menu's items, with the search controller's, once what was released is freed.
    const auto alive = [&]
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return menu.findChildren<QVMenuItem*>().size();
    };
    // The items a screen reader is handed, as they show.
    const auto shown = [&]
    {
        QStringList titles;
        QAccessibleInterface* handed = QAccessible::queryAccessibleInterface(&menu);
        for (int i = 0; handed && i < handed->childCount(); ++i)
            if (auto* item = qobject_cast<QVMenuItem*>(handed->child(i)->object()))
                titles << item->title() + (item->isEnabled() ? "" : " (off)") + (item->isVisible() ? "" : " (hidden)") +
                          (item->shortcut().isEmpty() ? "" : " (key)");
        return titles;
    };

    controller->searchField()->insert(QStringLiteral("ta"));
    EXPECT_EQ(shown(), (QStringList{"Beta", "Delta"}));
    EXPECT_EQ(ShownTitles(driver), (QStringList{"", "Beta", "Delta"}));
    // Changed while they show, they still come back as rebuilt items would.
    menu.itemWithTitle(QStringLiteral("Beta"))->setEnabled(false);
    menu.itemWithTitle(QStringLiteral("Delta"))->setVisible(false);
    controller->searchField()->clear();
    EXPECT_EQ(shown(), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
    const qsizetype afterOneRound = alive();
    for (int round = 0; round < 5; ++round)
    {
        controller->searchField()->insert(QStringLiteral("m"));
        EXPECT_EQ(shown(), (QStringList{"Gamma"}));
        EXPECT_EQ(ShownTitles(driver), (QStringList{"", "Gamma"}));
        controller->searchField()->clear();
    }
    EXPECT_EQ(menu.actions().size(), 1 + 4);
    EXPECT_EQ(alive(), afterOneRound) << "searches reuse the items they showed";
    controller->searchField()->insert(QStringLiteral("m"));
    driver.Close();

    // A second attachment leaves none of the first one's items behind, shown or not.
    MenuSearchFieldController::attachToMenu(&menu);
    EXPECT_EQ(alive(), 0);
}

TEST_F(InsertMenus, AnOverflowingSearchedMenuKeepsTheHeightItOpenedWith)
{
    QVMenu menu;
    MenuSearchFieldController* controller = MenuSearchFieldController::attachToMenu(&menu);
    for (int i = 0; i < 1500; ++i)
        menu.addItemWithTitle(QStringLiteral("Entry %1").arg(i), "doInsert:")->setTarget(&mReceiver);
    MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return driver.FocusWidget() == controller->searchField(); }, 5));
    const QRect opened = menu.geometry();
    ASSERT_GT(menu.sizeHint().height(), opened.height()) << "the opened menu scrolls";
    // Matches still more than the screen holds: the menu stays as Qt opened it, laid out once.
    controller->searchField()->insert(QStringLiteral("1"));
    EXPECT_GT(menu.sizeHint().height(), opened.height());
    EXPECT_EQ(menu.geometry(), opened);
    // A few matches: the menu shrinks to them, from the same top.
    controller->searchField()->insert(QStringLiteral("499"));
    EXPECT_EQ(ShownTitles(driver), (QStringList{"", "Entry 1499"}));
    EXPECT_EQ(HandedToScreenReader(&menu), (QStringList{"", "Entry 1499"}));
    EXPECT_EQ(menu.geometry().top(), opened.top());
    EXPECT_EQ(menu.height(), menu.sizeHint().height());
    driver.Close();
}

TEST_F(InsertMenus, ASearchOverMoreItemsThanTheScreenHoldsShowsThemWithinTheScreen)
{
    QVMenu menu;
    MenuSearchFieldController* controller = MenuSearchFieldController::attachToMenu(&menu);
    EXPECT_TRUE(menu.isScrollable());
    for (int i = 0; i < 1500; ++i)
        menu.addItemWithTitle(QStringLiteral("Entry %1").arg(i), "doInsert:")->setTarget(&mReceiver);
    MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return driver.FocusWidget() == controller->searchField(); }, 5));
    const QRect screen = menu.screen()->availableGeometry();
    const int narrow = menu.width();
    controller->searchField()->insert(QStringLiteral("1"));
    int matches = 0;
    for (int i = 0; i < 1500; ++i)
        matches += QString::number(i).contains(u'1') ? 1 : 0;
    EXPECT_EQ(ShownTitles(driver).size(), matches + 1);
    EXPECT_EQ(HandedToScreenReader(&menu), ShownTitles(driver)) << "a screen reader is handed the matches alone";
    EXPECT_GT(menu.sizeHint().height(), screen.height()) << "more matches than the screen holds";
    // One scrolling column within the screen, not a window of columns as wide as the matches need.
    EXPECT_TRUE(menu.isVisible());
    EXPECT_LE(menu.geometry().bottom(), screen.bottom());
    EXPECT_LT(menu.width(), 2 * narrow);
    driver.Close();
}

// Records the titles of the menu items measured for a layout.
class MeasuringStyle : public QProxyStyle
{
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_MenuItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
                measured << item->text;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    mutable QStringList measured;
};

TEST_F(InsertMenus, ItemsASearchLeavesOutAreNeitherMeasuredNorReachedNorHanded)
{
    MeasuringStyle style;
    QVMenu menu;
    menu.setAutoenablesItems(false);
    MenuSearchFieldController* controller = MenuSearchFieldController::attachToMenu(&menu);
    for (const char* title : {"Cherry", "Apple", "Cranberry", "Banana", "Date", "Carrot"})
    {
        // Carrot, with a key, is made anew at its first match.
        QVMenuItem* item = menu.addItemWithTitle(QString::fromLatin1(title), "doInsert:",
                                                 qstrcmp(title, "Carrot") == 0 ? QStringLiteral("c") : QString());
        item->setTarget(&mReceiver);
        item->setRepresentedObject(QString::fromLatin1(title));
    }
    menu.addItem(TokenTextEditor::MenuItemWithTitle(QStringLiteral("Help: Carrot"), QStringLiteral("carrot"),
                                                    &mReceiver, "doHelp:", kMenuItemOptionAlternate));
    menu.setStyle(&style);
    MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return driver.FocusWidget() == controller->searchField(); }, 5));
    const QStringList all{"", "Cherry", "Apple", "Cranberry", "Banana", "Date", "Carrot"};
    EXPECT_EQ(HandedToScreenReader(&menu), all + QStringList{"Help: Carrot (hidden)"});

    // Each keystroke lays out the matches once, and none of the rest.
    for (const auto& [typed, matches] : std::vector<std::pair<QString, QStringList>>{
             {QStringLiteral("r"), {"Cherry", "Cranberry", "Carrot"}},
             {QStringLiteral("er"), {"Cherry", "Cranberry"}},
             {QStringLiteral("r"), {"Cherry", "Cranberry", "Carrot"}},
             {QStringLiteral("a"), {"Apple", "Cranberry", "Banana", "Date", "Carrot"}},
             {QStringLiteral("cherry"), {"Cherry"}}})
    {
        SCOPED_TRACE(typed.toStdString());
        style.measured.clear();
        controller->searchField()->setText(typed);
        EXPECT_EQ(style.measured, matches);
        EXPECT_EQ(ShownTitles(driver), QStringList{""} + matches);
        // A kept primary's alternate is handed hidden, as it is in a menu never searched.
        QStringList handed = ShownTitles(driver);
        if (matches.contains(QStringLiteral("Carrot")))
            handed << QStringLiteral("Help: Carrot (hidden)");
        EXPECT_EQ(HandedToScreenReader(&menu), handed);
    }
    // An alternate stays out with its primary, Option held or not, and comes back with it.
    driver.PressModifiers(kCocoaOption);
    EXPECT_EQ(ShownTitles(driver), (QStringList{"", "Cherry"}));
    controller->searchField()->setText(QStringLiteral("rot"));
    EXPECT_EQ(ShownTitles(driver), (QStringList{"", "Help: Carrot"}));
    EXPECT_EQ(HandedToScreenReader(&menu), (QStringList{"", "Carrot (hidden)", "Help: Carrot"}));
    driver.ReleaseModifiers(kCocoaOption);
    EXPECT_EQ(ShownTitles(driver), (QStringList{"", "Carrot"}));

    // The keys pass over what was left out: Down from the field, Down, Down, Up.
    controller->searchField()->setText(QStringLiteral("r"));
    driver.PressKey(Qt::Key_Down);
    EXPECT_EQ(driver.ActiveItemTitle(), QStringLiteral("Cherry"));
    driver.PressKey(Qt::Key_Down);
    EXPECT_EQ(driver.ActiveItemTitle(), QStringLiteral("Cranberry"));
    driver.PressKey(Qt::Key_Down);
    EXPECT_EQ(driver.ActiveItemTitle(), QStringLiteral("Carrot"));
    driver.PressKey(Qt::Key_Up);
    EXPECT_EQ(driver.ActiveItemTitle(), QStringLiteral("Cranberry"));
    // The active item is the focused one a screen reader is handed.
    QAccessibleInterface* handed = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_TRUE(handed);
    ASSERT_EQ(handed->childCount(), 5);
    EXPECT_TRUE(handed->child(2)->state().focused);
    EXPECT_FALSE(handed->child(1)->state().focused);
    QAccessibleActionInterface* press = handed->child(2)->actionInterface();
    ASSERT_TRUE(press);
    EXPECT_EQ(press->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(gInserted, QStringList{QStringLiteral("Cranberry")});
    driver.Close();
}

TEST_F(InsertMenus, AScreenReaderReadsItemsAsTheyShow)
{
    QVMenu menu;
    menu.setAutoenablesItems(false);
    QVMenuItem* salt = menu.addItemWithTitle(QStringLiteral("Salt && &Pepper"), "doInsert:");
    salt->setTarget(&mReceiver);
    salt->setCheckable(true);
    salt->setChecked(true);
    menu.addSeparator();
    QVMenuItem* off = menu.addItemWithTitle(QStringLiteral("Off"), "doInsert:");
    off->setEnabled(false);
    auto* submenu = new QVMenu(QStringLiteral("More"), &menu);
    submenu->addItemWithTitle(QStringLiteral("Inside"), "doInsert:");
    menu.addMenu(submenu);
    MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open());

    QAccessibleInterface* handed = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_TRUE(handed);
    ASSERT_EQ(handed->childCount(), 4);
    QAccessibleInterface* first = handed->child(0);
    EXPECT_EQ(first->role(), QAccessible::MenuItem);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("Salt & Pepper"));
    EXPECT_TRUE(first->state().checked);
    EXPECT_TRUE(first->state().checkable);
    EXPECT_FALSE(first->state().disabled);
    EXPECT_EQ(handed->child(1)->role(), QAccessible::Separator);
    EXPECT_TRUE(handed->child(2)->state().disabled);
    // The submenu's item has the submenu as its child, and the submenu leads back to it.
    QAccessibleInterface* more = handed->child(3);
    EXPECT_EQ(more->text(QAccessible::Name), QStringLiteral("More"));
    ASSERT_EQ(more->childCount(), 1);
    QAccessibleInterface* inside = more->child(0);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->role(), QAccessible::PopupMenu);
    EXPECT_EQ(more->indexOfChild(inside), 0);
    EXPECT_EQ(inside->parent(), more);
    ASSERT_EQ(inside->childCount(), 1);
    EXPECT_EQ(inside->child(0)->text(QAccessible::Name), QStringLiteral("Inside"));
    EXPECT_EQ(HandedToScreenReader(&menu), (QStringList{"Salt & Pepper", "", "Off", "More"}));
    // Pressed, the item sends its action.
    QAccessibleActionInterface* press = first->actionInterface();
    ASSERT_TRUE(press);
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(gInserted.size(), 1);
    driver.Close();
}

TEST_F(InsertMenus, TheTokenMenuWithNothingStoredAndTheCatalogueEntries)
{
    QVMenu menu;
    TokenTextEditor::FillInsertTokenMenu(&menu, &mReceiver, "doInsert:", "doHelp:", SmallCatalogue());
    // No dictionaries, clipboards or variables: the three items, each with an empty submenu.
    for (const char* title : {"Dictionary", "Named Clipboard", "Variable"})
    {
        QVMenuItem* item = menu.itemWithTitle(QString::fromLatin1(title));
        ASSERT_TRUE(item) << title;
        EXPECT_EQ(SubmenuTitles(item), QStringList()) << title;
    }
    EXPECT_TRUE(MenuSearchFieldController::ForMenu(menu.itemWithTitle(QStringLiteral("Variable"))->submenu()));
    EXPECT_EQ(menu.itemWithTitle(QStringLiteral("Variable"))->representedObject().toString(),
              QStringLiteral("%Variable%VarName%"));
    EXPECT_EQ(menu.itemWithTitle(QStringLiteral("Dictionary"))->representedObject().toString(),
              QStringLiteral("%Dictionary[DictionaryName,Key]%"));

    const std::vector<TokenEntry> catalogue = SmallCatalogue();
    const auto uncategorised =
        std::find_if(catalogue.begin(), catalogue.end(), [](const TokenEntry& e) { return e.category().isEmpty(); });
    const auto categorised =
        std::find_if(catalogue.begin(), catalogue.end(), [](const TokenEntry& e) { return !e.category().isEmpty(); });
    ASSERT_NE(uncategorised, catalogue.end());
    ASSERT_NE(categorised, catalogue.end());
    EXPECT_TRUE(menu.itemWithTitle(uncategorised->name()));
    EXPECT_TRUE(SubmenuTitles(menu.itemWithTitle(QStringLiteral("All"))).contains(uncategorised->name()));
    for (QVMenuItem* item : menu.items())
    {
        if (!item->submenu() || item->title() == QStringLiteral("All"))
            continue;
        EXPECT_FALSE(SubmenuTitles(item).contains(uncategorised->name())) << item->title().toStdString();
    }
    QVMenuItem* category = menu.itemWithTitle(categorised->category());
    ASSERT_TRUE(category);
    EXPECT_TRUE(SubmenuTitles(category).contains(categorised->name()));
    EXPECT_FALSE(menu.itemWithTitle(categorised->name()));
}

// The developer dump of the help names: nothing without the preference; with it, the tokens'
// names one a line in catalogue order and then the two extra pages, and the functions' names.
TEST(InsertMenuHelpNames, AreWrittenOnlyWhenAskedFor)
{
    const QString folder = Platform::HomeFolder() + QStringLiteral("/Documents/Quavrel Wiki Help Data");
    QDir(folder).removeRecursively();
    QVPreferences::Remove(QVPreferences::kWriteHelpFilesID);
    TokenTextEditor::WriteWikiHelpData();
    CalculateEditor::WriteWikiHelpData();
    EXPECT_FALSE(QFileInfo::exists(folder));

    QVPreferences::SetBoolean(QVPreferences::kWriteHelpFilesID, true);
    TokenTextEditor::WriteWikiHelpData();
    CalculateEditor::WriteWikiHelpData();
    QVPreferences::Remove(QVPreferences::kWriteHelpFilesID);

    const std::vector<TokenEntry> tokenEntries = TokenEntry::tokens().value_or(std::vector<TokenEntry>{});
    QStringList tokens;
    for (const TokenEntry& entry : tokenEntries)
        tokens << entry.wikiName();
    tokens << QStringLiteral("Variable") << QStringLiteral("Dictionary");
    const std::vector<FunctionEntry> functionEntries = FunctionEntry::functions().value_or(std::vector<FunctionEntry>{});
    QStringList functions;
    for (const FunctionEntry& entry : functionEntries)
        functions << entry.wikiName();
    ASSERT_GT(tokens.size(), 2);
    ASSERT_FALSE(functions.isEmpty());
    EXPECT_TRUE(tokens.contains(QStringLiteral("Variable")));
    EXPECT_TRUE(functions.contains(QStringLiteral("ROUND"))) << functions.join(u' ').toStdString();
    const struct
    {
        const char* file;
        QStringList names;
    } dumps[] = {{"Tokens.txt", tokens}, {"Functions.txt", functions}};
    for (const auto& dump : dumps)
    {
        SCOPED_TRACE(dump.file);
        QFile file(folder + u'/' + QLatin1String(dump.file));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        ASSERT_TRUE(text.endsWith(u'\n'));
        EXPECT_EQ(text.chopped(1).split(u'\n'), dump.names);
    }
}

TEST_F(InsertMenus, HoldingOptionThenShiftSwapsTheItemsLive)
{
    ASSERT_TRUE(QVDictionary::SetValue(QStringLiteral("Fruit"), QStringLiteral("apple"), QStringLiteral("red")));
    SetVariables(2);
    QVMenu menu;
    TokenTextEditor::FillInsertTokenMenu(&menu, &mReceiver, "doInsert:", "doHelp:", SmallCatalogue());
    const TokenEntry entry = SmallCatalogue().front();
    MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open());
    EXPECT_TRUE(driver.ItemTitled(entry.name()));
    EXPECT_FALSE(driver.ItemTitled(QStringLiteral("Help: ") + entry.name()));
    EXPECT_FALSE(driver.ItemTitled(entry.token()));

    driver.PressModifiers(kCocoaOption);
    EXPECT_FALSE(driver.ItemTitled(entry.name()));
    EXPECT_TRUE(driver.ItemTitled(QStringLiteral("Help: ") + entry.name()));
    EXPECT_TRUE(driver.ItemTitled(QStringLiteral("Help: Variable")));
    EXPECT_FALSE(driver.ItemTitled(QStringLiteral("Variable")));
    driver.ReleaseModifiers(kCocoaOption);
    driver.PressModifiers(kCocoaShift);
    EXPECT_TRUE(driver.ItemTitled(entry.token()));
    EXPECT_FALSE(driver.ItemTitled(QStringLiteral("Help: ") + entry.name()));
    // Items without a Shift alternate stay.
    EXPECT_TRUE(driver.ItemTitled(QStringLiteral("Variable")));
    driver.ReleaseModifiers(kCocoaShift);
    EXPECT_TRUE(driver.ItemTitled(entry.name()));

    // The submenus carry the stored things; a dictionary's keys are read as its submenu opens,
    // each time afresh.
    QVMenu* dictionaries = driver.OpenSubmenu(QStringLiteral("Dictionary"));
    ASSERT_TRUE(dictionaries);
    QVMenuItem* fruit = dictionaries->itemWithTitle(QStringLiteral("Fruit"));
    ASSERT_TRUE(fruit);
    ASSERT_TRUE(QVDictionary::SetValue(QStringLiteral("Fruit"), QStringLiteral("banana"), QStringLiteral("yellow")));
    for (int opening = 0; opening < 2; ++opening)
    {
        SCOPED_TRACE(opening);
        MenuDriver inDictionaries(dictionaries);
        QVMenu* keys = inDictionaries.OpenSubmenu(QStringLiteral("Fruit"));
        ASSERT_TRUE(keys);
        EXPECT_EQ(keys, fruit->submenu());
        EXPECT_EQ(SubmenuTitles(fruit), (QStringList{QStringLiteral("apple"), QStringLiteral("banana")}));
        EXPECT_EQ(keys->items().value(0)->representedObject().toString(), QStringLiteral("%Dictionary[Fruit,apple]%"));
        EXPECT_EQ(keys->items().value(0)->target(), &mReceiver);
        MenuDriver(keys).Close();
    }
    driver.Close();
    // The dictionary-JSON token offers the dictionaries.
    QVMenuItem* json = menu.itemWithTitle(QStringLiteral("Dictionaries"))->submenu()->itemWithTitle(
        QStringLiteral("JSON From Dictionary"));
    ASSERT_TRUE(json);
    EXPECT_EQ(SubmenuTitles(json), QStringList{QStringLiteral("Fruit")});
    EXPECT_EQ(json->submenu()->items().value(0)->representedObject().toString(), QStringLiteral("%JSONFromDictionary%Fruit%"));
    EXPECT_EQ(SubmenuTitles(menu.itemWithTitle(QStringLiteral("Variable"))),
              (QStringList{QStringLiteral("Var 00"), QStringLiteral("Var 01")}));
}

TEST_F(InsertMenus, TheVariableMenuGetsItsSearchFieldFromTwentyOneNames)
{
    struct Case
    {
        int variables;
        bool searchField;
    };
    for (const Case& c : {Case{20, false}, Case{21, true}})
    {
        SCOPED_TRACE(c.variables);
        SetVariables(c.variables);
        QVMenu menu;
        menu.addItemWithTitle(QStringLiteral("Title"), QByteArray());
        QVVariablesEditor::FillInsertVariablesMenu(&menu, &mReceiver, "doInsert:");
        MenuSearchFieldController* controller = MenuSearchFieldController::ForMenu(&menu);
        EXPECT_EQ(controller != nullptr, c.searchField);
        EXPECT_EQ(menu.items().size(), c.variables + 1);
        if (controller)
        {
            EXPECT_EQ(controller->saveCount(), 1);
            EXPECT_EQ(menu.actions().indexOf(controller), 1);
        }
    }
}

TEST_F(InsertMenus, VariableFieldColours)
{
    auto* field = new ActionOnChangeTextField(QRectF(10, 10, 200, 24));
    mWindow->contentView()->addSubview(field);
    using namespace QVVariablesEditor;
    struct Case
    {
        const char* text;
        ColorAllowIndex index;
        ColorAllowTextTokens tokens;
        ColorAllowEmpty empty;
        std::optional<QString> result;
        QColor colour;
    };
    const QColor normal = NamedColors::textNormal().Resolve();
    const QColor warning = NamedColors::textWarning().Resolve();
    const QColor error = NamedColors::textError().Resolve();
    const Case cases[] = {
        {"   ", kColorDisallowIndex, kColorDisallowTextTokens, kColorDisallowEmpty, std::nullopt, normal},
        {"   ", kColorDisallowIndex, kColorDisallowTextTokens, kColorAllowEmpty, QString(), normal},
        {" Counter ", kColorDisallowIndex, kColorDisallowTextTokens, kColorDisallowEmpty, QStringLiteral("Counter"), normal},
        {"Counter%Suffix%", kColorAllowIndex, kColorDisallowTextTokens, kColorDisallowEmpty,
         QStringLiteral("Counter%Suffix%"), warning},
        {"3abc", kColorAllowIndex, kColorAllowTextTokens, kColorAllowEmpty, std::nullopt, error},
        {"3abc", kColorDisallowIndex, kColorDisallowTextTokens, kColorDisallowEmpty, std::nullopt, error},
        {"%Variable%Missing%", kColorDisallowIndex, kColorAllowTextTokens, kColorDisallowEmpty,
         QStringLiteral("%Variable%Missing%"), warning},
    };
    QVVariables::SetLastSelected(QStringLiteral("Before"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        field->setStringValue(QString::fromUtf8(c.text));
        EXPECT_EQ(SetVariableFieldColor(field, c.index, c.tokens, kColorSetLastSelected, c.empty), c.result);
        EXPECT_EQ(field->textColor(), std::optional<QColor>(c.colour));
    }
    // Only the valid name was remembered.
    EXPECT_EQ(QVVariables::LastSelected(), QStringLiteral("Counter"));
}

// The editor window's answer to where inserted text goes.
class InsertingController : public QVWindowController, public InsertTokenTextWindowDelegateProtocol
{
public:
    using QVWindowController::QVWindowController;
    QObject* insertTokenTextRealFirstResponder() override { return responder; }
    QObject* responder = nullptr;
};

TEST_F(InsertMenus, AVariableFromTheMainMenuReplacesAVariableFieldAndIsInsertedElsewhere)
{
    auto* window = new QVWindow(QRectF(120, 120, 400, 200));
    InsertingController controller(window);
    auto* variableField = new ActionOnChangeTextField(QRectF(10, 10, 200, 24));
    variableField->setCompletionFieldKind(Completions::kFieldKindVariable);
    auto* tokenField = new ActionOnChangeTextField(QRectF(10, 50, 200, 24));
    tokenField->setCompletionFieldKind(Completions::kFieldKindToken);
    auto* plain = new QVTextField(QRectF(10, 90, 200, 24));
    for (QVView* view : std::initializer_list<QVView*>{variableField, tokenField, plain})
        window->contentView()->addSubview(view);
    ASSERT_TRUE(TestSupport::ActivateForTest(window));
    FieldsTest::Recorder reported;
    for (ActionOnChangeTextField* field : {variableField, tokenField})
    {
        field->setTarget(&reported);
        field->setAction("changed:");
    }

    variableField->setStringValue(QStringLiteral("Old"));
    tokenField->setStringValue(QStringLiteral("ab"));
    controller.responder = variableField;
    InsertTokenText::InsertReplacingIfVariable(QStringLiteral("Chosen"));
    EXPECT_EQ(variableField->stringValue(), QStringLiteral("Chosen"));

    controller.responder = tokenField;
    ASSERT_TRUE(window->makeFirstResponder(tokenField));
    qobject_cast<QLineEdit*>(tokenField->textEditor())->setCursorPosition(1);
    InsertTokenText::InsertReplacingIfVariable(QStringLiteral("%Variable%Chosen%"));
    EXPECT_EQ(tokenField->stringValue(), QStringLiteral("a%Variable%Chosen%b"));
    EXPECT_EQ(reported.values, (QStringList{QStringLiteral("Chosen"), QStringLiteral("a%Variable%Chosen%b")}));

    // A text box that does not report changes is no place to insert.
    controller.responder = plain;
    EXPECT_FALSE(InsertTokenText::Can());
    InsertTokenText::Insert(QStringLiteral("x"), false);
    EXPECT_EQ(plain->stringValue(), QString());
    delete window;
}

class PopupDelegate : public InsertTokenPopupMenuProtocol, public VariablePopupMenuProtocol
{
public:
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController*, QWidget* text) override
    {
        tokenInto = text;
    }
    void variablePopupMenuDidSetVariable(VariablePopupMenuController*) override { ++variables; }
    QWidget* tokenInto = nullptr;
    int variables = 0;
};

TEST_F(InsertMenus, ThePopUpsInsertIntoTheirFieldAndLetTheDelegateReport)
{
    SetVariables(3);
    auto* field = new ActionOnChangeTextField(QRectF(10, 10, 200, 24));
    auto* button = new QVPopUpButton(QRectF(220, 10, 40, 24));
    button->setItemTitles({QStringLiteral("Insert")});
    auto* variableButton = new QVPopUpButton(QRectF(270, 10, 40, 24));
    variableButton->setItemTitles({QStringLiteral("Variable")});
    for (QVView* view : std::initializer_list<QVView*>{field, button, variableButton})
        mWindow->contentView()->addSubview(view);
    PopupDelegate delegate;
    InsertTokenPopupMenuController tokens(button, field, &delegate);
    VariablePopupMenuController variables(variableButton, field, &delegate);
    FieldsTest::Recorder fieldReports;
    field->setTarget(&fieldReports);
    field->setAction("changed:");

    // Rebuilt at every opening: a variable set in between is there the second time.
    for (int opening = 0; opening < 2; ++opening)
    {
        MenuDriver driver(variableButton->menu());
        ASSERT_TRUE(driver.Open());
        EXPECT_EQ(ShownTitles(driver).size(), 4 + opening);
        driver.Close();
        SetVariables(4);
    }
    field->setStringValue(QStringLiteral("Old"));
    {
        MenuDriver driver(variableButton->menu());
        ASSERT_TRUE(driver.Open());
        ASSERT_TRUE(driver.Choose(QStringLiteral("Var 01")));
    }
    EXPECT_EQ(field->stringValue(), QStringLiteral("Var 01"));
    EXPECT_EQ(QVVariables::LastSelected(), QStringLiteral("Var 01"));
    variables.setInsert(true);
    qobject_cast<QLineEdit*>(field->textEditor())->setCursorPosition(0);
    {
        MenuDriver driver(variableButton->menu());
        ASSERT_TRUE(driver.Open());
        ASSERT_TRUE(driver.Choose(QStringLiteral("Var 02")));
    }
    EXPECT_EQ(field->stringValue(), QStringLiteral("Var 02Var 01"));
    EXPECT_EQ(delegate.variables, 2);

    {
        MenuDriver driver(button->menu());
        ASSERT_TRUE(driver.Open());
        QVMenu* variableMenu = driver.OpenSubmenu(QStringLiteral("Variable"));
        ASSERT_TRUE(variableMenu);
        MenuDriver submenu(variableMenu);
        submenu.Type(QStringLiteral("03"));
        EXPECT_EQ(ShownTitles(submenu), (QStringList{QString(), QStringLiteral("Var 03")}));
        ASSERT_TRUE(submenu.Choose(QStringLiteral("Var 03")));
    }
    EXPECT_TRUE(field->stringValue().contains(QStringLiteral("%Variable%Var 03%")));
    EXPECT_EQ(delegate.tokenInto, field);
    EXPECT_EQ(fieldReports.values, QStringList()) << "the delegate reports the change, not the field";
    EXPECT_EQ(button->titleOfSelectedItem(), QStringLiteral("Insert"));
}

// The pop-ups' menus are built afresh at every opening: what the last opening built goes,
// submenus and their items too, so that opening after opening holds the menu to one build.
TEST_F(InsertMenus, EachOpeningLeavesOnlyItsOwnBuildBehind)
{
    ASSERT_TRUE(QVDictionary::SetValue(QStringLiteral("Fruit"), QStringLiteral("apple"), QStringLiteral("red")));
    SetVariables(3);
    auto* field = new ActionOnChangeTextField(QRectF(10, 10, 200, 24));
    auto* button = new QVPopUpButton(QRectF(220, 10, 40, 24));
    button->setItemTitles({QStringLiteral("Insert")});
    mWindow->contentView()->addSubview(field);
    mWindow->contentView()->addSubview(button);
    PopupDelegate delegate;
    InsertTokenPopupMenuController tokens(button, field, &delegate);
    const auto built = [&] { return button->menu()->findChildren<QObject*>().size(); };
    qsizetype first = 0;
    for (int opening = 0; opening < 3; ++opening)
    {
        SCOPED_TRACE(opening);
        {
            MenuDriver driver(button->menu());
            ASSERT_TRUE(driver.Open());
            // The keys' submenu filled too, as a user opening it fills it.
            QVMenu* dictionaries = driver.OpenSubmenu(QStringLiteral("Dictionary"));
            ASSERT_TRUE(dictionaries);
            ASSERT_TRUE(MenuDriver(dictionaries).OpenSubmenu(QStringLiteral("Fruit")));
        }
        if (opening == 0)
            first = built();
        // What the opening before built is deleted as the application's loop runs again (the
        // menus were opened from the test, outside any loop: their deferred deletions are sent
        // here as that loop sends them).
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return built() == first;
        }, 5)) << built() << " against " << first;
    }
}
} // namespace

#include "InsertMenusTests.moc"
