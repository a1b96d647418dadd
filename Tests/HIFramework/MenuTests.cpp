// Menus bring themselves up to date as they open (the delegate, then validation through the
// responders) and send the chosen item's action through SendAction.
#include <gtest/gtest.h>

#include "HIFramework/QVApplication.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"

namespace MenuTests
{
QStringList gReceived;

class Validator : public QObject
{
    Q_OBJECT
public:
    explicit Validator(bool valid) : mValid(valid) {}
    Q_INVOKABLE void doIt(QObject*) { gReceived << QStringLiteral("validator doIt"); }
    Q_INVOKABLE bool validateMenuItem(QVMenuItem*) { return mValid; }

private:
    bool mValid;
};

class DoesIt : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void doIt(QObject*) {}
};

// The first responder: cuts, but says no to cut: menu items; copies.
class EditingView : public QVView
{
    Q_OBJECT
public:
    using QVView::QVView;
    bool acceptsFirstResponder() const override { return true; }
    Q_INVOKABLE void cut(QObject*) {}
    Q_INVOKABLE void copy(QObject*) {}
    Q_INVOKABLE bool validateMenuItem(QVMenuItem* item) { return item->action() != "cut:"; }
};

class PastingView : public QVView
{
    Q_OBJECT
public:
    using QVView::QVView;
    Q_INVOKABLE void paste(QObject* sender)
    {
        auto* item = qobject_cast<QVMenuItem*>(sender);
        gReceived << QStringLiteral("paste from ") + (item ? item->title() : QStringLiteral("?"));
    }
};

class AppDelegate : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void orderFrontAbout(QObject*) {}
};

class Updater : public QVMenuDelegate
{
public:
    void menuNeedsUpdate(QVMenu* menu) override
    {
        modifiers = menu->modifierFlagsAtOpening();
        if (!menu->itemWithTag(77))
            menu->addItemWithTitle(QStringLiteral("Added on opening"), "paste:")->setTag(77);
        ++calls;
    }
    uint64_t modifiers = 0;
    int calls = 0;
};

// A key window whose first responder is an editing view inside a pasting view.
class MenuScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gReceived.clear();
        QVApplication::shared()->setDelegate(&mAppDelegate);
        mWindow = new QVWindow(QRectF(100, 100, 300, 200));
        mController = std::make_unique<QVWindowController>(mWindow);
        auto* pasting = new PastingView(QRectF(0, 0, 300, 200));
        mWindow->contentView()->addSubview(pasting);
        mEditing = new EditingView(QRectF(10, 10, 100, 30));
        pasting->addSubview(mEditing);
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow));
        ASSERT_TRUE(mWindow->makeFirstResponder(mEditing));
    }
    void TearDown() override { QVApplication::shared()->setDelegate(nullptr); }

    AppDelegate mAppDelegate;
    QVWindow* mWindow = nullptr;
    std::unique_ptr<QVWindowController> mController;
    EditingView* mEditing = nullptr;
};

QVMenuItem* Add(QVMenu& menu, const char* title, const QByteArray& action, QObject* target = nullptr)
{
    QVMenuItem* item = menu.addItemWithTitle(QString::fromUtf8(title), action);
    item->setTarget(target);
    // Validation must decide, whatever the item was before.
    item->setEnabled(!item->isEnabled());
    return item;
}

TEST_F(MenuScene, ItemsAreEnabledByTheirTargetOrTheResponderChainAsTheMenuOpens)
{
    Validator yes(true), no(false);
    DoesIt doesIt;
    QObject nothing;
    QVMenu menu;
    QVMenu submenu;
    Add(menu, "target validates yes", "doIt:", &yes);
    Add(menu, "target validates no", "doIt:", &no);
    Add(menu, "target implements, no validation", "doIt:", &doesIt);
    Add(menu, "target lacks the action", "doIt:", &nothing);
    Add(menu, "chain: superview implements", "paste:");
    Add(menu, "chain: first responder says no", "cut:");
    Add(menu, "chain: first responder says yes", "copy:");
    Add(menu, "chain: delegate implements", "orderFrontAbout:");
    Add(menu, "chain: nobody implements", "frobnicate:");
    Add(menu, "no action", QByteArray());
    Add(menu, "with submenu", QByteArray())->setSubmenu(&submenu);

    const std::pair<const char*, bool> expected[] = {
        {"target validates yes", true},
        {"target validates no", false},
        {"target implements, no validation", true},
        {"target lacks the action", false},
        {"chain: superview implements", true},
        {"chain: first responder says no", false},
        {"chain: first responder says yes", true},
        {"chain: delegate implements", true},
        {"chain: nobody implements", false},
        {"no action", false},
        {"with submenu", true},
    };
    TestSupport::MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open());
    for (const auto& [title, enabled] : expected)
    {
        const auto item = driver.ItemTitled(QString::fromUtf8(title));
        ASSERT_TRUE(item) << title;
        EXPECT_EQ(item->enabled, enabled) << title;
    }
    driver.Close();

    // Without autoenabling the items keep what the program set.
    menu.setAutoenablesItems(false);
    menu.itemWithTitle(QStringLiteral("target validates no"))->setEnabled(true);
    ASSERT_TRUE(driver.Open());
    EXPECT_TRUE(driver.ItemTitled(QStringLiteral("target validates no"))->enabled);
}

TEST_F(MenuScene, ChoosingAnItemSendsItsActionAlongTheChain)
{
    QVMenu menu;
    menu.addItemWithTitle(QStringLiteral("Paste"), "paste:", QStringLiteral("v"));
    Validator validator(true);
    menu.addItemWithTitle(QStringLiteral("Targeted"), "doIt:")->setTarget(&validator);
    TestSupport::MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(driver.Choose(QStringLiteral("Paste")));
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(driver.Choose(QStringLiteral("Targeted")));
    EXPECT_EQ(gReceived, (QStringList{QStringLiteral("paste from Paste"), QStringLiteral("validator doIt")}));
    // The key equivalent is command-v, that is Ctrl+V.
    EXPECT_EQ(menu.itemWithTitle(QStringLiteral("Paste"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+V")));
}

TEST_F(MenuScene, TheDelegateUpdatesTheMenuWithTheModifiersHeldAsItOpens)
{
    QVMenu menu;
    Updater updater;
    menu.setDelegate(&updater);
    TestSupport::MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open(kCocoaShift | kCocoaOption));
    EXPECT_EQ(updater.calls, 1);
    EXPECT_EQ(updater.modifiers & (kCocoaShift | kCocoaOption | kCocoaCommand | kCocoaControl),
              kCocoaShift | kCocoaOption);
    // The item the delegate added is validated like the others.
    const auto added = driver.ItemTitled(QStringLiteral("Added on opening"));
    ASSERT_TRUE(added);
    EXPECT_TRUE(added->enabled);
    driver.Close();

    ASSERT_TRUE(driver.Open());
    EXPECT_EQ(updater.calls, 2);
    EXPECT_EQ(updater.modifiers & (kCocoaShift | kCocoaOption), 0u);
}

TEST_F(MenuScene, AnAlternateShowsWhileExactlyItsModifiersAreHeld)
{
    QVMenu menu;
    menu.addItemWithTitle(QStringLiteral("Open"), "doIt:");
    for (const auto& [title, mask] : {std::pair{"Open Help", kCocoaOption}, std::pair{"Open Raw", kCocoaShift}})
    {
        QVMenuItem* alternate = menu.addItemWithTitle(QString::fromLatin1(title), "doIt:");
        alternate->setKeyEquivalentModifierMask(mask);
        alternate->setAlternate(true);
    }
    menu.addItemWithTitle(QStringLiteral("Plain"), "doIt:");
    const auto shown = [&menu] {
        QStringList titles;
        for (QAction* action : menu.actions())
            if (action->isVisible())
                titles << action->text();
        return titles;
    };
    TestSupport::MenuDriver driver(&menu);
    ASSERT_TRUE(driver.Open());
    EXPECT_EQ(shown(), (QStringList{"Open", "Plain"}));
    struct Case
    {
        uint64_t held;
        QStringList expected;
    };
    const Case cases[] = {
        {kCocoaOption, {"Open Help", "Plain"}},
        {kCocoaShift, {"Open Raw", "Plain"}},
        // Both held is neither alternate's mask.
        {kCocoaOption | kCocoaShift, {"Open", "Plain"}},
        {0, {"Open", "Plain"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.held);
        driver.PressModifiers(c.held);
        EXPECT_EQ(shown(), c.expected);
        EXPECT_TRUE(menu.isVisible()) << "a modifier alone leaves the menu open";
        driver.ReleaseModifiers(c.held);
        EXPECT_EQ(shown(), (QStringList{"Open", "Plain"}));
    }
}

TEST(MenuItem, StateAndKeyEquivalentFollowTheSystemsConventions)
{
    QVMenuItem item(QStringLiteral("Item"), "copy:", QStringLiteral("C"));
    // An upper-case key equivalent implies shift.
    EXPECT_EQ(item.shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    item.setKeyEquivalentModifierMask(kCocoaOption | kCocoaControl);
    item.setKeyEquivalent(QString(QChar(0xF703)));
    EXPECT_EQ(item.shortcut(), QKeySequence(QStringLiteral("Alt+Meta+Right")));
    item.setState(QVMenuItem::OnState);
    EXPECT_TRUE(item.isChecked());
    item.setState(QVMenuItem::MixedState);
    EXPECT_EQ(item.state(), QVMenuItem::MixedState);
    EXPECT_FALSE(item.isChecked());
}

TEST(MenuItemBatch, AShownMenuTakesABatchOfItemsAndFitsThemOnce)
{
    QVMenu menu;
    // Enabled as their owner left them, which the batch must not change.
    menu.setAutoenablesItems(false);
    for (int i = 0; i < 3; ++i)
        menu.addItemWithTitle(QStringLiteral("Item %1").arg(i), QByteArray());
    menu.popup(QPoint(50, 50));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return menu.isVisible(); }, 5));
    const int before = menu.height();
    {
        QVMenu::ItemBatch batch(&menu);
        QList<QAction*> added;
        for (int i = 0; i < 40; ++i)
            added << new QVMenuItem(QStringLiteral("Batched %1").arg(i), QByteArray(), QString(), &menu);
        menu.addActions(added);
        menu.removeAction(menu.actions().first());
    }
    EXPECT_TRUE(menu.isVisible()) << "the menu still shows after the batch";
    EXPECT_EQ(menu.actions().size(), 42);
    EXPECT_GT(menu.height(), before);
    EXPECT_EQ(menu.size(), menu.sizeHint()) << "laid out for the items it holds now";
    for (QVMenuItem* item : menu.items())
        EXPECT_TRUE(item->isEnabled()) << item->title().toStdString();
    menu.hide();
}

// The first column, from the left of `row`, holding a pixel far lighter or darker than the row's
// right end (text on the row's ground, highlighted or not).
int FirstInkColumn(const QImage& image, const QRect& row)
{
    const QColor ground = image.pixelColor(row.right() - 3, row.center().y());
    // Inside the menu's frame, which the rows may reach.
    for (int x = row.left() + 3; x < row.right(); ++x)
        for (int y = row.top() + 3; y <= row.bottom() - 3; ++y)
            if (std::abs(ground.lightness() - image.pixelColor(x, y).lightness()) > 80)
                return x;
    return -1;
}

TEST(MenuItemIndentation, AnIndentedItemStandsInByItsStepsAndIsHighlightedAcrossTheRow)
{
    QVMenu plain;
    QVMenu indented;
    for (QVMenu* menu : {&plain, &indented})
    {
        // Enabled without a receiver: the text is drawn dark and the active row highlighted.
        menu->setAutoenablesItems(false);
        menu->addItemWithTitle(QStringLiteral("Wide"), QByteArray());
        menu->addItemWithTitle(QStringLiteral("Wide"), QByteArray());
    }
    indented.items()[1]->setIndentationLevel(1);
    EXPECT_EQ(indented.sizeHint().width(), plain.sizeHint().width() + QVMenu::kIndentationStep);
    // Levels are bounded, and an item added already indented counts too.
    auto* deep = new QVMenuItem(QStringLiteral("Deep"), QByteArray(), QString(), &plain);
    deep->setIndentationLevel(40);
    EXPECT_EQ(deep->indentationLevel(), QVMenuItem::kMaximumIndentationLevel);
    const int plainWidth = plain.sizeHint().width();
    plain.addItem(deep);
    EXPECT_GT(plain.sizeHint().width(), plainWidth);

    indented.popup(QPoint(40, 40));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return indented.isVisible(); }, 5));
    const QList<QVMenuItem*> items = indented.items();
    const QRect first = indented.actionGeometry(items[0]);
    const QRect second = indented.actionGeometry(items[1]);
    const QImage shot = indented.grab().toImage();
    const int plainInk = FirstInkColumn(shot, first);
    ASSERT_GT(plainInk, 0);
    EXPECT_EQ(FirstInkColumn(shot, second), plainInk + QVMenu::kIndentationStep);
    // The highlight of the indented row reaches its left end as for any other row.
    indented.setActiveAction(items[1]);
    const QImage active = indented.grab().toImage();
    const int y = second.center().y();
    EXPECT_EQ(active.pixelColor(second.left() + 3, y), active.pixelColor(second.right() - 3, y));
    EXPECT_NE(active.pixelColor(first.left() + 3, first.center().y()), active.pixelColor(second.left() + 3, y));
    indented.hide();
}

} // namespace MenuTests

#include "MenuTests.moc"
