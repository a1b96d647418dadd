// The responder chain: view → superviews → window → window controller → application →
// delegate, for unused events and for nil-targeted actions.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "HIFramework/QVApplication.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "TestSupport.h"
#include "UITestSupport.h"

namespace ResponderChainTests
{
// Who received what, in order; and who became or resigned first responder.
QStringList gReceived;
QStringList gFocus;

class CopyingView : public QVView
{
    Q_OBJECT
public:
    CopyingView(const QString& name, const QRectF& frame) : QVView(frame) { setObjectName(name); }
    Q_INVOKABLE void copy(QObject* sender) { gReceived << objectName() + QStringLiteral(" copy from ") + sender->objectName(); }
};

class PlainView : public QVView
{
    Q_OBJECT
public:
    PlainView(const QString& name, const QRectF& frame) : QVView(frame) { setObjectName(name); }
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override
    {
        gFocus << objectName() + QStringLiteral(" becomes first responder");
        return true;
    }
    bool resignFirstResponder() override
    {
        gFocus << objectName() + QStringLiteral(" resigns");
        return true;
    }
};

class Controller : public QVWindowController
{
    Q_OBJECT
public:
    using QVWindowController::QVWindowController;
    bool implementsCopy = true;
    void keyDown(const QVKeyEvent& event) override { gReceived << QStringLiteral("controller key ") + event.characters(); }
    Q_INVOKABLE void copy(QObject*) { gReceived << QStringLiteral("controller copy"); }
};

// A controller without the action: it must not answer for it.
class QuietController : public QVWindowController
{
    Q_OBJECT
public:
    using QVWindowController::QVWindowController;
};

class Delegate : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void copy(QObject*) { gReceived << QStringLiteral("delegate copy"); }
};

class MouseRecorder : public QVView
{
    Q_OBJECT
public:
    using QVView::QVView;
    void mouseDown(const QVMouseEvent& event) override { Record(QStringLiteral("down"), event); }
    void mouseDragged(const QVMouseEvent& event) override { Record(QStringLiteral("dragged"), event); }
    void mouseUp(const QVMouseEvent& event) override { Record(QStringLiteral("up"), event); }
    void rightMouseDown(const QVMouseEvent& event) override { Record(QStringLiteral("right down"), event); }

private:
    void Record(const QString& what, const QVMouseEvent& event)
    {
        gReceived << QStringLiteral("%1 %2 at %3,%4").arg(what).arg(event.clickCount()).arg(event.locationInWindow().x()).arg(event.locationInWindow().y());
    }
};

// A window of views: outer (implements copy:) → middle (does not) → leaf (first responder).
struct Scene
{
    explicit Scene(bool outerCopies, bool controllerCopies)
    {
        window = new QVWindow(QRectF(100, 100, 300, 200));
        window->setObjectName(QStringLiteral("window"));
        if (controllerCopies)
            controller = std::make_unique<Controller>(window);
        else
            controller = std::make_unique<QuietController>(window);
        QVView* outer = outerCopies ? static_cast<QVView*>(new CopyingView(QStringLiteral("outer"), QRectF(10, 10, 280, 180)))
                                    : new PlainView(QStringLiteral("outer"), QRectF(10, 10, 280, 180));
        window->contentView()->addSubview(outer);
        middle = new PlainView(QStringLiteral("middle"), QRectF(10, 10, 200, 100));
        outer->addSubview(middle);
        leaf = new PlainView(QStringLiteral("leaf"), QRectF(10, 10, 50, 20));
        middle->addSubview(leaf);
        sender.setObjectName(QStringLiteral("sender"));
    }
    QVWindow* window = nullptr;
    std::unique_ptr<QVWindowController> controller; // owns the window
    QVView* middle = nullptr;
    QVView* leaf = nullptr;
    QObject sender;
};

class ResponderChain : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gReceived.clear();
        gFocus.clear();
        QVApplication::shared()->setDelegate(&mDelegate);
    }
    void TearDown() override { QVApplication::shared()->setDelegate(nullptr); }
    Delegate mDelegate;
};

TEST_F(ResponderChain, AnUnusedKeyClimbsToTheWindowController)
{
    Scene scene(true, true);
    ASSERT_TRUE(TestSupport::ActivateForTest(scene.window));
    ASSERT_TRUE(scene.window->makeFirstResponder(scene.leaf));
    QTest::keyClick(scene.leaf, Qt::Key_K);
    EXPECT_EQ(gReceived, QStringList{QStringLiteral("controller key k")});

    // Keys the window itself receives (no widget has Qt's focus) start at its first responder.
    gReceived.clear();
    QTest::keyClick(scene.window, Qt::Key_J);
    EXPECT_EQ(gReceived, QStringList{QStringLiteral("controller key j")});
}

TEST_F(ResponderChain, ANilTargetedActionReachesTheInnermostImplementer)
{
    const struct
    {
        bool outerCopies;
        bool controllerCopies;
        QString receiver;
    } cases[] = {
        {true, true, QStringLiteral("outer copy from sender")},
        {false, true, QStringLiteral("controller copy")},
        {false, false, QStringLiteral("delegate copy")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.receiver.toStdString());
        gReceived.clear();
        Scene scene(c.outerCopies, c.controllerCopies);
        // Made key and first responder without waiting for Qt's activation: the records count.
        scene.window->makeKeyAndOrderFront(nullptr);
        ASSERT_TRUE(scene.window->makeFirstResponder(scene.leaf));
        EXPECT_TRUE(SendAction("copy:", nullptr, &scene.sender));
        EXPECT_EQ(gReceived, QStringList{c.receiver});
    }
}

TEST_F(ResponderChain, ActionsWithoutAReceiverAreNotSent)
{
    Scene scene(false, false);
    scene.window->makeKeyAndOrderFront(nullptr);
    ASSERT_TRUE(scene.window->makeFirstResponder(scene.leaf));
    EXPECT_FALSE(SendAction("paste:", nullptr, &scene.sender));
    // An explicit target that lacks the action is not replaced by the chain.
    EXPECT_FALSE(SendAction("copy:", scene.middle, &scene.sender));
    // The arity is part of the selector: "copy" without a colon names no action method.
    EXPECT_FALSE(SendAction("copy", nullptr, &scene.sender));
    EXPECT_TRUE(gReceived.isEmpty());
}

TEST_F(ResponderChain, FocusByQtMakesTheWidgetFirstResponder)
{
    Scene scene(true, true);
    auto* field = new QLineEdit(scene.middle);
    field->setGeometry(60, 40, 100, 24);
    field->show();
    ASSERT_TRUE(TestSupport::ActivateForTest(scene.window));
    ASSERT_TRUE(scene.window->makeFirstResponder(scene.leaf));
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_EQ(scene.window->firstResponder(), field);
    // Focus given back to a view by Qt makes it become first responder again.
    scene.leaf->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(scene.window->firstResponder(), scene.leaf);
    EXPECT_EQ(gFocus, (QStringList{QStringLiteral("leaf becomes first responder"), QStringLiteral("leaf resigns"),
                                   QStringLiteral("leaf becomes first responder")}));
    // Plain widgets answer nil-targeted actions from their place in the chain.
    field->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(gFocus.last(), QStringLiteral("leaf resigns"));
    EXPECT_TRUE(SendAction("copy:", nullptr, &scene.sender));
    EXPECT_EQ(gReceived, QStringList{QStringLiteral("outer copy from sender")});
}

TEST_F(ResponderChain, MouseEventsCountClicksAndGiveBottomUpWindowLocations)
{
    QVWindow window(QRectF(100, 100, 300, 200));
    auto* view = new MouseRecorder(QRectF(20, 30, 100, 50)); // Qt top 200 - 80 = 120
    window.contentView()->addSubview(view);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    // Through the window system's path, as a pointer's clicks come.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 125));
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(30, 125));
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 125));
    QTest::mouseMove(window.windowHandle(), QPoint(40, 120));
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 120));
    // Window location: x 20 + 10, y 200 - (120 + 5).
    EXPECT_EQ(gReceived, (QStringList{QStringLiteral("down 1 at 30,75"), QStringLiteral("up 1 at 30,75"),
                                      QStringLiteral("down 2 at 30,75"), QStringLiteral("up 2 at 30,75"),
                                      QStringLiteral("right down 1 at 30,75"), QStringLiteral("down 1 at 30,75"),
                                      QStringLiteral("dragged 1 at 40,80"), QStringLiteral("up 1 at 40,80")}));
}

TEST_F(ResponderChain, AResponderThatWillNotResignKeepsTheFirstResponder)
{
    class Stubborn : public QVView
    {
    public:
        using QVView::QVView;
        bool acceptsFirstResponder() const override { return true; }
        bool resignFirstResponder() override { return false; }
    };
    Scene scene(true, true);
    // A view that does not accept the role is refused, and the window takes it.
    auto* refusing = new QVView(QRectF(0, 0, 10, 10));
    scene.middle->addSubview(refusing);
    ASSERT_TRUE(scene.window->makeFirstResponder(scene.leaf));
    EXPECT_FALSE(scene.window->makeFirstResponder(refusing));
    EXPECT_EQ(scene.window->firstResponder(), scene.window);

    auto* stubborn = new Stubborn(QRectF(0, 0, 10, 10));
    scene.middle->addSubview(stubborn);
    ASSERT_TRUE(scene.window->makeFirstResponder(stubborn));
    EXPECT_FALSE(scene.window->makeFirstResponder(scene.leaf));
    EXPECT_EQ(scene.window->firstResponder(), stubborn);
}

} // namespace ResponderChainTests

#include "ResponderChainTests.moc"
