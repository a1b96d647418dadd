// Toolbar windows: one toolbar item per connected pane, the pane shown with the item checked and
// the title from its label, the choice remembered, a switch that grows the window downwards with
// its top edge fixed, and one open controller per subclass.
#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVColorWell.h"
#include "HIFramework/QVToolbarWindowController.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "TestSupport.h"
#include "UITestSupport.h"

// Anonymous, tests included: layouts name these classes by their meta-object names, which a
// named namespace would prefix.
namespace
{
class FixturePane : public QObject, public QVToolbarViewController
{
    Q_OBJECT
public:
    FixturePane(const QString& identifier, double height, std::optional<QString> label)
        : mView(new QVView(QRectF(0, 0, 300, height))), mLabel(std::move(label))
    {
        setObjectName(identifier);
        setProperty("toolbarItemLabel", identifier + QStringLiteral(" item"));
    }
    QVView* toolbarPaneView() const override { return mView; }
    std::optional<QString> toolbarLabel() const override { return mLabel; }
    void toolbarViewWillUnhide() override { calls << QStringLiteral("willUnhide ") + objectName(); }
    void toolbarViewDidUnhide() override { calls << QStringLiteral("didUnhide ") + objectName(); }
    void toolbarViewWillHide() override { calls << QStringLiteral("willHide ") + objectName(); }
    void toolbarViewDidHide() override { calls << QStringLiteral("didHide ") + objectName(); }

    static QStringList calls;
    QVView* mView;
    std::optional<QString> mLabel;
};
QStringList FixturePane::calls;

class OtherPane : public FixturePane
{
    Q_OBJECT
public:
    using FixturePane::FixturePane;
};

// A toolbar window built in code: panes "General" (100 high), "Colours" (220 high, no label of
// its own) and "Keys" of another class (150 high), then a gap, then one more that the gap cuts off.
class FixtureToolbarWindow : public QVToolbarWindowController
{
    Q_OBJECT
public:
    FixtureToolbarWindow()
    {
        auto* shown = new QVWindow(QRectF(200, 200, 300, 100));
        setWindow(shown);
        const struct
        {
            const char* identifier;
            double height;
            std::optional<QString> label;
            bool other;
        } panes[] = {{"General", 100, QStringLiteral("General Settings"), false},
                     {"Colours", 220, std::nullopt, false},
                     {"Keys", 150, QStringLiteral("Keys"), true}};
        int outlet = 0;
        for (const auto& p : panes)
        {
            FixturePane* pane = p.other ? new OtherPane(p.identifier, p.height, p.label)
                                        : new FixturePane(p.identifier, p.height, p.label);
            pane->setParent(this);
            shown->contentView()->addSubview(pane->toolbarPaneView());
            setProperty(QStringLiteral("i_controller%1").arg(outlet++).toLatin1(), QVariant::fromValue<QObject*>(pane));
        }
        auto* cutOff = new FixturePane(QStringLiteral("Cut Off"), 80, std::nullopt);
        cutOff->setParent(this);
        shown->contentView()->addSubview(cutOff->toolbarPaneView());
        setController4(cutOff);
    }
    QString toolbarFrameName() const override { return QStringLiteral("FixtureToolbarWindow"); }
    QString toolbarSelectionIdentifier() const override { return QStringLiteral("FixtureToolbarSelection"); }
    QString toolbarTitleFormat() const override { return QStringLiteral("Fixture: %@"); }
};

// A colour well whose chooser stays off the screen: only its active state matters here.
class QuietColorWell : public QVColorWell
{
    Q_OBJECT
public:
    using QVColorWell::QVColorWell;

protected:
    void PresentChooser(QColorDialog*) override {}
    void DismissChooser(QColorDialog*) override {}
};

// Panes named as the preferences window's security and variables panes, which share a height.
class PreferencesSecurityController : public FixturePane
{
    Q_OBJECT
public:
    using FixturePane::FixturePane;
};

class PreferencesVariablesController : public FixturePane
{
    Q_OBJECT
public:
    using FixturePane::FixturePane;
};

class FixturePreferencesWindow : public QVToolbarWindowController
{
    Q_OBJECT
public:
    FixturePreferencesWindow()
    {
        auto* shown = new QVWindow(QRectF(200, 200, 300, 100));
        setWindow(shown);
        FixturePane* panes[] = {new FixturePane(QStringLiteral("General"), 100, std::nullopt),
                                new PreferencesSecurityController(QStringLiteral("Security"), 140, std::nullopt),
                                new PreferencesVariablesController(QStringLiteral("Variables"), 260, std::nullopt)};
        int outlet = 0;
        for (FixturePane* pane : panes)
        {
            pane->setParent(this);
            shown->contentView()->addSubview(pane->toolbarPaneView());
            setProperty(QStringLiteral("i_controller%1").arg(outlet++).toLatin1(), QVariant::fromValue<QObject*>(pane));
        }
    }
    QString toolbarFrameName() const override { return QStringLiteral("FixturePreferencesWindow"); }
    QString toolbarSelectionIdentifier() const override { return QStringLiteral("FixturePreferencesSelection"); }
    QString toolbarTitleFormat() const override { return QStringLiteral("Preferences: %@"); }
};

const QVPreferences::PreferenceID kFrame{QString::fromLatin1(QVPreferences::kEditorDomain),
                                         QStringLiteral("NSWindow Frame FixtureToolbarWindow")};

const QVPreferences::PreferenceID kSelection{QString::fromLatin1(QVPreferences::kEditorDomain),
                                             QStringLiteral("FixtureToolbarSelection")};

class ToolbarWindowTest : public ::testing::Test
{
protected:
    void SetUp() override { FixturePane::calls.clear(); }
    void TearDown() override
    {
        FixtureToolbarWindow* open = qvr::windowControllerWithClass<FixtureToolbarWindow>();
        if (open)
            qvr::removeWindowController(open);
        TestSupport::RunPendingEvents();
        QVPreferences::Remove(kSelection);
        QVPreferences::Remove(kFrame);
    }
    static FixtureToolbarWindow* Show(const QMetaObject* pane = nullptr)
    {
        QVToolbarWindowController::showToolbar<FixtureToolbarWindow>(QStringLiteral("FixtureToolbarWindow"), pane);
        return qvr::windowControllerWithClass<FixtureToolbarWindow>();
    }
    static QStringList Items(const QVToolbarWindowController* controller)
    {
        QStringList items;
        for (const QAction* item : controller->toolbar()->actions())
            items << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
        return items;
    }
    static QString Shown(const QVToolbarWindowController* controller)
    {
        QStringList shown;
        for (const QPointer<QObject>& pane : controller->controllers())
            if (!dynamic_cast<FixturePane*>(pane.data())->toolbarPaneView()->isHidden())
                shown << pane->objectName();
        return shown.join(u',');
    }
};

TEST_F(ToolbarWindowTest, ConnectedPanesUpToTheFirstGapGetItems)
{
    FixtureToolbarWindow* controller = Show();
    ASSERT_TRUE(controller);
    EXPECT_EQ(Items(controller), (QStringList{"General item *", "Colours item", "Keys item"}));
    EXPECT_EQ(controller->toolbarSelectableItemIdentifiers(), (QStringList{"General", "Colours", "Keys"}));
    EXPECT_EQ(Shown(controller), "General");
    EXPECT_EQ(controller->window()->windowTitle(), "Fixture: General Settings");
    EXPECT_EQ(controller->window()->toolbar(), controller->toolbar());
}

TEST_F(ToolbarWindowTest, ChoosingAnItemSwitchesAndRemembersThePane)
{
    FixtureToolbarWindow* controller = Show();
    ASSERT_TRUE(controller);
    FixturePane::calls.clear();
    controller->toolbar()->actions()[1]->trigger();
    EXPECT_EQ(Shown(controller), "Colours");
    EXPECT_EQ(Items(controller), (QStringList{"General item", "Colours item *", "Keys item"}));
    EXPECT_EQ(controller->window()->windowTitle(), "Fixture: Colours item") << "a pane without a label of its own";
    EXPECT_EQ(FixturePane::calls,
              (QStringList{"willHide General", "willUnhide Colours", "didHide General", "didUnhide Colours"}));
    EXPECT_EQ(QVPreferences::Get(kSelection, ""), "Colours");

    // The same pane again changes nothing at all.
    FixturePane::calls.clear();
    QVPreferences::Set(kSelection, "untouched");
    controller->window()->setWindowTitle("untouched");
    controller->toolbar()->actions()[1]->trigger();
    EXPECT_TRUE(FixturePane::calls.isEmpty());
    EXPECT_EQ(controller->window()->windowTitle(), "untouched");
    EXPECT_EQ(QVPreferences::Get(kSelection, ""), "untouched");
}

TEST_F(ToolbarWindowTest, TheStoredSelectionChoosesThePaneShownFirst)
{
    const struct
    {
        const char* stored; // nullptr: nothing stored
        const QMetaObject* asked;
        const char* shown;
    } cases[] = {
        {"Keys", nullptr, "Keys"},
        {"No Such Item", nullptr, "General"},
        {nullptr, nullptr, "General"},
        {"Colours", &OtherPane::staticMetaObject, "Keys"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
        if (c.stored)
            QVPreferences::Set(kSelection, c.stored);
        else
            QVPreferences::Remove(kSelection);
        FixtureToolbarWindow* controller = Show(c.asked);
        ASSERT_TRUE(controller);
        EXPECT_EQ(Shown(controller), c.shown);
        TearDown();
    }
}

TEST_F(ToolbarWindowTest, ATallerPaneGrowsTheWindowDownwardsWithItsTopFixed)
{
    for (const bool visible : {false, true})
    {
        SCOPED_TRACE(visible ? "shown" : "hidden");
        FixtureToolbarWindow* controller = Show();
        ASSERT_TRUE(controller);
        if (visible)
            ASSERT_TRUE(TestSupport::ActivateForTest(controller->window()));
        else
            controller->window()->hide();
        const QRectF before = controller->window()->frame();
        const double bars = before.height() - 100;
        controller->toolbar()->actions()[1]->trigger();
        const QRectF after = controller->window()->frame();
        EXPECT_DOUBLE_EQ(after.height(), 220 + bars);
        EXPECT_DOUBLE_EQ(after.y() + after.height(), before.y() + before.height()) << "top edge";
        EXPECT_DOUBLE_EQ(after.x(), before.x());
        EXPECT_DOUBLE_EQ(controller->window()->contentView()->frame().height(), 220);
        TearDown();
    }
}

TEST_F(ToolbarWindowTest, OneControllerPerSubclassUntilItsWindowCloses)
{
    FixtureToolbarWindow* first = Show();
    ASSERT_TRUE(first);
    ASSERT_TRUE(TestSupport::ActivateForTest(first->window()));
    EXPECT_TRUE(QVToolbarWindowController::isToolbarWindowOpen(FixtureToolbarWindow::staticMetaObject));
    // Asked again, with a pane class: the same controller switches to that pane.
    QObject* pane = QVToolbarWindowController::showToolbar<FixtureToolbarWindow>(
        QStringLiteral("FixtureToolbarWindow"), &OtherPane::staticMetaObject);
    EXPECT_EQ(qvr::windowControllerWithClass<FixtureToolbarWindow>(), first);
    EXPECT_EQ(qvr::windowControllersWithClass(FixtureToolbarWindow::staticMetaObject).size(), 1u);
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->objectName(), "Keys");

    QPointer<FixtureToolbarWindow> closed(first);
    QVToolbarWindowController::closeToolbar(FixtureToolbarWindow::staticMetaObject);
    EXPECT_EQ(qvr::windowControllerWithClass<FixtureToolbarWindow>(), nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return closed.isNull(); }, 5));
    // The next one starts from the layout again, on the pane last chosen.
    FixtureToolbarWindow* second = Show();
    ASSERT_TRUE(second);
    EXPECT_EQ(Shown(second), "Keys");
}

TEST_F(ToolbarWindowTest, TheFrameIsSavedAsItChangesAndAtClose)
{
    FixtureToolbarWindow* controller = Show();
    ASSERT_TRUE(controller);
    ASSERT_TRUE(TestSupport::ActivateForTest(controller->window()));
    QVWindow* shown = controller->window();
    EXPECT_EQ(qvr::WindowPositionFromPref(kFrame), shown->frame()) << "saved once set up";

    // Moved by the user: saved as it lands.
    const QRectF moved = shown->frame().translated(37, -23);
    shown->setFrame(moved);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return qvr::WindowPositionFromPref(kFrame) == moved; }, 5));

    // A switch to a taller pane: the new frame is what is saved, and what the close leaves.
    controller->window()->hide();
    controller->toolbar()->actions()[1]->trigger();
    const QRectF grown = shown->frame();
    EXPECT_NE(grown.height(), moved.height());
    EXPECT_EQ(qvr::WindowPositionFromPref(kFrame), grown);
    QVToolbarWindowController::closeToolbar(FixtureToolbarWindow::staticMetaObject);
    EXPECT_EQ(qvr::WindowPositionFromPref(kFrame), grown);
}

TEST_F(ToolbarWindowTest, ColourWellsOfAPaneLeftAreDeactivated)
{
    FixtureToolbarWindow* controller = Show();
    ASSERT_TRUE(controller);
    auto* general = dynamic_cast<FixturePane*>(controller->controllers()[0].data());
    auto* colours = dynamic_cast<FixturePane*>(controller->controllers()[1].data());
    // One well straight in the pane, one deeper inside a box of it.
    auto* direct = new QuietColorWell(QRectF(10, 10, 40, 20));
    general->toolbarPaneView()->addSubview(direct);
    auto* box = new QVView(QRectF(60, 10, 100, 60));
    general->toolbarPaneView()->addSubview(box);
    auto* nested = new QuietColorWell(QRectF(5, 5, 40, 20));
    box->addSubview(nested);
    auto* kept = new QuietColorWell(QRectF(10, 10, 40, 20));
    colours->toolbarPaneView()->addSubview(kept);

    direct->activate(false);
    nested->activate(false);
    controller->toolbar()->actions()[1]->trigger();
    EXPECT_FALSE(direct->isActive());
    EXPECT_FALSE(nested->isActive());

    // The shown pane's well stays active until its pane goes, here with the window.
    kept->activate();
    controller->toolbar()->actions()[1]->trigger();
    EXPECT_TRUE(kept->isActive()) << "the same pane again is no switch";
    QPointer<QuietColorWell> watched(kept);
    controller->changeToNoControllerForClose();
    ASSERT_TRUE(watched);
    EXPECT_FALSE(kept->isActive());
}

TEST_F(ToolbarWindowTest, TheSecurityPaneTakesTheVariablesPaneHeight)
{
    QVToolbarWindowController::showToolbar<FixturePreferencesWindow>(QStringLiteral("FixturePreferencesWindow"));
    auto* controller = qvr::windowControllerWithClass<FixturePreferencesWindow>();
    ASSERT_TRUE(controller);
    ASSERT_EQ(controller->controllers().size(), 3u);
    ASSERT_STREQ(controller->controllers()[1]->metaObject()->className(), "PreferencesSecurityController");
    const auto height = [&](size_t i) {
        return dynamic_cast<FixturePane*>(controller->controllers()[i].data())->toolbarPaneView()->frame().height();
    };
    EXPECT_DOUBLE_EQ(height(1), 260);
    EXPECT_DOUBLE_EQ(height(2), 260);
    EXPECT_DOUBLE_EQ(height(0), 100) << "other panes keep theirs";
    EXPECT_DOUBLE_EQ(dynamic_cast<FixturePane*>(controller->controllers()[1].data())->toolbarPaneView()->frame().width(),
                     300);
    qvr::removeWindowController(controller);
    QVPreferences::Remove({QString::fromLatin1(QVPreferences::kEditorDomain), QStringLiteral("FixturePreferencesSelection")});
    QVPreferences::Remove(
        {QString::fromLatin1(QVPreferences::kEditorDomain), QStringLiteral("NSWindow Frame FixturePreferencesWindow")});
}

} // namespace

#include "ToolbarWindowControllerTests.moc"
