// Windows on the simulated desktop's screens: the best screen, staying on a visible frame, stored
// positions and settings strings, the cascade, safe sheets and the kept-alive controllers.
#include <thread>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"
#include "HIFramework/QVWindowExtensions.h"
#include "LogTestSupport.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "UITestSupport.h"

using Platform::DesktopScreen;
using Platform::SimulatedDesktop;
using Platform::XDesktop;

namespace
{
std::string DescribeInWindowExtensions(const QRectF& rect)
{
    return qvr::StringFromRect(rect).toStdString();
}

const QVPreferences::PreferenceID kPosition{QString::fromLatin1(QVPreferences::kEngineDomain),
                                            QStringLiteral("TestWindow_Location")};

class WindowExtensions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDesktop = std::make_shared<SimulatedDesktop>();
        XDesktop::Install(mDesktop);
    }
    void TearDown() override
    {
        qvr::removeAllWindowControllers();
        XDesktop::Install(nullptr);
    }
    // Screens are given top-down, as the desktop reports them.
    void Screens(std::vector<DesktopScreen> screens) { mDesktop->SetScreens(std::move(screens)); }

    std::shared_ptr<SimulatedDesktop> mDesktop;
};

// Deferred deletions run only when asked for outside a running event loop.
template <typename T>
bool Deleted(const QPointer<T>& object)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return object.isNull();
}

class BaseController : public QVWindowController
{
    Q_OBJECT
public:
    using QVWindowController::QVWindowController;
};

class DerivedController : public BaseController
{
    Q_OBJECT
public:
    using BaseController::BaseController;
};

class OtherController : public QVWindowController
{
    Q_OBJECT
public:
    using QVWindowController::QVWindowController;
};
} // namespace

TEST_F(WindowExtensions, TheBestScreenIsTheOneWithMostOfTheRectangleAndTheTitleStripDecides)
{
    // The zero screen 1000 × 1000; on its right a screen 400 high whose top lines up with it.
    Screens({DesktopScreen{QRectF(0, 0, 1000, 1000), true}, DesktopScreen{QRectF(1000, 0, 1000, 400), false}});
    struct Case
    {
        const char* name;
        QRectF frame; // bottom-up
        int expected; // platform index, -1 none
    } cases[] = {
        {"all on the zero screen", {100, 100, 200, 200}, 0},
        {"mostly on the right one", {900, 700, 400, 100}, 1},
        {"an equal split goes to the earlier screen", {900, 700, 200, 100}, 0},
        {"touching no screen", {5000, 5000, 10, 10}, -1},
        {"touching an edge only", {-10, 0, 10, 10}, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto best = qvr::qvr_bestScreenForFrame(c.frame);
        EXPECT_EQ(best ? best->platformIndex : -1, c.expected);
    }
    EXPECT_EQ(qvr::qvr_bestOrMainScreenForFrame(QRectF(5000, 5000, 10, 10))->platformIndex, 0);

    // 60 % of the title strip is on the right screen, most of the body on the left one.
    QVWindow window(QRectF(800, 100, 500, 880));
    EXPECT_EQ(qvr::qvr_bestScreen(&window)->platformIndex, 1);
    // A title strip above every screen falls back to the whole frame.
    window.setFrame(QRectF(1100, 900, 300, 1200));
    EXPECT_EQ(qvr::qvr_bestScreen(&window)->platformIndex, 1);
}

TEST_F(WindowExtensions, WindowsMoveOntoTheVisibleFrameWithTheirLeftAndTopEdgesWinning)
{
    // 800 × 600 with a 150-point panel on top and 50 at the bottom: visible y 50 to 450 bottom-up.
    Screens({DesktopScreen{QRectF(0, 0, 800, 600), true, QRectF(0, 150, 800, 400)}});
    struct Case
    {
        const char* name;
        QRectF frame;
        QRectF expected;
    } cases[] = {
        {"inside stays", {100, 100, 300, 200}, {100, 100, 300, 200}},
        {"past the right edge", {700, 100, 300, 200}, {500, 100, 300, 200}},
        {"left of the left edge", {-30, 100, 300, 200}, {0, 100, 300, 200}},
        {"wider than the screen", {100, 100, 900, 200}, {0, 100, 900, 200}},
        {"below the bottom", {100, 0, 300, 200}, {100, 50, 300, 200}},
        {"above the top", {100, 400, 300, 200}, {100, 250, 300, 200}},
        {"taller than the visible frame", {100, 100, 300, 500}, {100, -50, 300, 500}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVWindow window(c.frame);
        qvr::MoveWindowOntoScreen(&window);
        EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(c.expected));
    }
}

TEST_F(WindowExtensions, StoredPositionsAreTopDownAndReadBackAsTheSameFrame)
{
    Screens({DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
    const QVariantMap stored = qvr::StoredPositionFromFrame(QRectF(100, 200, 300, 400), 1080);
    EXPECT_EQ(stored, (QVariantMap{{"top", qint64(480)}, {"left", qint64(100)}, {"bottom", qint64(880)}, {"right", qint64(400)}}));
    // Fractions are cut toward zero, the bottom before the top is computed from it.
    EXPECT_EQ(qvr::StoredPositionFromFrame(QRectF(10.7, 200.4, 300.9, 400.5), 1080).value("top").toLongLong(), 478);

    QVWindow window(QRectF(100, 200, 300, 400));
    qvr::SaveWindowPositionAndSizeToPref(&window, kPosition);
    EXPECT_EQ(QVPreferences::GetDictionary(kPosition), stored);
    EXPECT_EQ(DescribeInWindowExtensions(qvr::WindowPositionFromPref(kPosition)), DescribeInWindowExtensions(QRectF(100, 200, 300, 400)));

    struct Bad
    {
        const char* name;
        QVariant value;
    } bad[] = {
        {"no right", QVariantMap{{"top", 480}, {"left", 100}, {"bottom", 880}}},
        {"a text entry", QVariantMap{{"top", 480}, {"left", 100}, {"bottom", 880}, {"right", "400"}}},
        {"a boolean entry", QVariantMap{{"top", 480}, {"left", 100}, {"bottom", 880}, {"right", true}}},
        {"not a dictionary", QVariant(QStringLiteral("{{1, 2}, {3, 4}}"))},
    };
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(qvr::FrameFromStoredPosition(b.value, 1080), QRectF());
    }
    EXPECT_EQ(qvr::FrameFromStoredPosition(QVariantMap{{"top", 480.9}, {"left", 100}, {"bottom", 880}, {"right", 400}}, 1080),
              QRectF(100, 200, 300, 400));
}

TEST_F(WindowExtensions, RestoringFromPreferencesMovesOrSizesOnlyWithAUsableStoredFrame)
{
    Screens({DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
    QVWindow window(QRectF(50, 60, 200, 100));

    QVPreferences::Set(kPosition, QVariantMap{{"top", 480}, {"left", 100}, {"bottom", 880}, {"right", 400}});
    qvr::SetWindowPositionFromPref(&window, kPosition);
    // Same size; its top-left corner at the stored one (top 600 bottom-up).
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(100, 500, 200, 100)));
    qvr::SetWindowPositionAndSizeFromPref(&window, kPosition);
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(100, 200, 300, 400)));

    // Without "right" the stored frame is ignored: the window is only moved onto the screen.
    QVPreferences::Set(kPosition, QVariantMap{{"top", 480}, {"left", 100}, {"bottom", 880}});
    window.setFrame(QRectF(1800, 60, 200, 100));
    qvr::SetWindowPositionFromPref(&window, kPosition);
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(1720, 60, 200, 100)));
    QVPreferences::Remove(kPosition);
    window.setFrame(QRectF(1800, 60, 200, 100));
    qvr::SetWindowPositionAndSizeFromPref(&window, kPosition);
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(1720, 60, 200, 100)));
}

TEST_F(WindowExtensions, SettingsStringsRestoreAtLeastTheMinimumAndCascadeNewWindows)
{
    Screens({DesktopScreen{QRectF(0, 0, 1920, 1080), true, QRectF(0, 30, 1920, 1050)}});
    QVWindow window(QRectF(100, 200, 300, 400));
    EXPECT_EQ(qvr::positionAndSizeSettings(&window), QStringLiteral("{{100, 200}, {300, 400}}"));
    EXPECT_EQ(qvr::RectFromString(QStringLiteral("{{1.5, -2}, {3e2, 4}}")), QRectF(1.5, -2, 300, 4));
    EXPECT_EQ(qvr::RectFromString(QStringLiteral("{{7, 8}")), QRectF(7, 8, 0, 0));

    window.setMinimumSize(250, 100);
    window.setFrame(QRectF(1800, 200, 300, 400));
    qvr::restoreWindowPositionAndSizeFromSettings(&window, QStringLiteral("{{10, 20}, {200, 300}}"));
    // Narrower than the minimum: the frame stays, but the window still moves onto the screen.
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(1620, 200, 300, 400)));
    qvr::restoreWindowPositionAndSizeFromSettings(&window, QStringLiteral("{{10, 20}, {260, 300}}"));
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(10, 20, 260, 300)));
    window.setFrame(QRectF(1800, 200, 300, 400));
    qvr::restoreWindowPositionAndSizeFromSettings(&window, QVariant(qint64(12)));
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(1800, 200, 300, 400)));

    // The next window 20 right and 20 down; off the screen it starts again near the top left.
    window.setFrame(QRectF(100, 500, 300, 400));
    EXPECT_EQ(qvr::positionAndSizeSettingsForNewWindow(&window), QStringLiteral("{{120, 480}, {300, 400}}"));
    window.setFrame(QRectF(1610, 500, 300, 400));
    EXPECT_EQ(qvr::positionAndSizeSettingsForNewWindow(&window), QStringLiteral("{{20, 640}, {300, 400}}"));
}

TEST_F(WindowExtensions, ResizingTheHeightKeepsTheTopEdgeAndTheMinimum)
{
    QVWindow window(QRectF(100, 200, 300, 400));
    qvr::qvr_resizeWindowHeightBy(&window, 50);
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(100, 150, 300, 450)));
    qvr::qvr_resizeWindowHeightBy(&window, -400, 120);
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(100, 480, 300, 120)));
}

TEST_F(WindowExtensions, ASecondSheetAnswersStopAndBeepsAndANullHandlerHearsNothing)
{
    ScopedLogPreferences logging({});
    QVWindow window(QRectF(100, 100, 400, 300));
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    std::vector<int> first, second;
    auto* sheet = new QDialog;
    qvr::qvr_safeBeginSheet(&window, sheet, [&](int response) { first.push_back(response); });
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return sheet->isVisible(); }, 5));
    EXPECT_EQ(qvr::attachedSheet(&window), sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    QDialog another;
    qvr::qvr_safeBeginSheet(&window, &another, [&](int response) { second.push_back(response); });
    EXPECT_EQ(second, std::vector<int>{qvr::kModalResponseStop});
    EXPECT_FALSE(another.isVisible());
    EXPECT_TRUE(TestSupport::LogLines().join('\n').contains(QStringLiteral("No available window for modal sheet")));

    const qsizetype linesBefore = TestSupport::LogLines().size();
    qvr::qvr_safeBeginSheet(&window, &another, nullptr);
    EXPECT_EQ(TestSupport::LogLines().size(), linesBefore);
    EXPECT_FALSE(another.isVisible());

    QMessageBox alert;
    alert.addButton(QStringLiteral("First"), QMessageBox::AcceptRole);
    std::vector<int> alerted;
    qvr::qvr_safeBeginSheetModalForWindow(&alert, &window, [&](int response) { alerted.push_back(response); });
    EXPECT_EQ(alerted, std::vector<int>{qvr::kModalResponseStop});
    EXPECT_TRUE(TestSupport::LogLines().join('\n').contains(QStringLiteral("No available window for modal sheet alert")));

    qvr::qvr_safeEndSheet(&window, sheet, qvr::kModalResponseAbort);
    EXPECT_EQ(first, std::vector<int>{qvr::kModalResponseAbort});
    EXPECT_EQ(qvr::attachedSheet(&window), nullptr);

    // With the sheet gone, an alert shows and answers by its button's position.
    alert.addButton(QStringLiteral("Second"), QMessageBox::RejectRole);
    alerted.clear();
    qvr::qvr_safeBeginSheetModalForWindow(&alert, &window, [&](int response) { alerted.push_back(response); });
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return alert.isVisible(); }, 5));
    alert.buttons().at(1)->click();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !alerted.empty(); }, 5));
    EXPECT_EQ(alerted, std::vector<int>{qvr::kAlertFirstButtonReturn + 1});
}

TEST_F(WindowExtensions, KeptAliveControllersAreFoundByTheirBaseClassAndGoWhenRemoved)
{
    QPointer<DerivedController> derived = new DerivedController(new QVWindow);
    QPointer<OtherController> other = new OtherController(new QVWindow);
    qvr::addWindowController(derived);
    qvr::addWindowController(other);
    qvr::addWindowController(derived);

    EXPECT_EQ(qvr::windowControllerWithClass<BaseController>(), derived.data());
    EXPECT_EQ(qvr::windowControllersWithClass(QVWindowController::staticMetaObject).size(), 2u);
    EXPECT_EQ(qvr::windowControllerWithClass<DerivedController>(), derived.data());
    EXPECT_EQ(qvr::panel(derived), derived->window());

    qvr::removeWindowController(derived);
    EXPECT_EQ(qvr::windowControllerWithClass<BaseController>(), nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Deleted(derived); }, 5));
    EXPECT_FALSE(other.isNull());

    // Any thread may use the set.
    std::vector<QPointer<OtherController>> made;
    for (int i = 0; i < 8; ++i)
        made.emplace_back(new OtherController);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                for (int i = t; i < 8; i += 4)
                {
                    qvr::addWindowController(made[size_t(i)]);
                    (void)qvr::windowControllersWithClass(OtherController::staticMetaObject);
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(qvr::windowControllersWithClass(OtherController::staticMetaObject).size(), 9u);
    qvr::removeAllWindowControllers();
    EXPECT_EQ(qvr::windowControllerWithClass<QVWindowController>(), nullptr);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Deleted(other); }, 5));
}

TEST_F(WindowExtensions, ABackgroundFloatingPanelShowsAsAKeyToolWindow)
{
    auto* controller = new QVWindowController(new QVWindow(QRectF(100, 100, 200, 100)));
    qvr::addWindowController(controller);
    qvr::openBackgroundFloatingPanel(controller);
    QVWindow* window = qvr::panel(controller);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return window->isVisible() && qvr::qvr_isKeyWindow(window); }, 5));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return !qvr::qvr_windowIsOccluded(window); }, 5));
    EXPECT_FALSE(qvr::isHiddenOrHasHiddenAncestorOrIsNotInWindow(window));
    window->hide();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return qvr::qvr_windowIsOccluded(window); }, 5));
}

TEST_F(WindowExtensions, AWindowUnderTheMouseIsCentredOnItAndKeptOnTheScreen)
{
    Screens({DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
    QVWindow window(QRectF(0, 0, 301, 200));
    // Top-down (500, 300) is bottom-up (500, 780); half of 301 rounds away from zero.
    mDesktop->SetMouseLocation(QPointF(500, 300));
    qvr::MoveWindowUnderMouse(&window);
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(350, 680, 301, 200)));
    mDesktop->SetMouseLocation(QPointF(1900, 10));
    qvr::MoveWindowUnderMouse(&window);
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(1619, 880, 301, 200)));
}

TEST_F(WindowExtensions, AWindowWithNoPlaceOpensAboveTheMiddleOfTheScreenTheUserWorksOn)
{
    // Top-down: the zero screen 1920 × 1080 with a 30-point panel on top, and on its right a
    // screen 1280 × 1024 without one.
    Screens({DesktopScreen{QRectF(0, 0, 1920, 1080), true, QRectF(0, 30, 1920, 1050)},
             DesktopScreen{QRectF(1920, 0, 1280, 1024), false}});
    const qint64 editor = mDesktop->LaunchInFront({.name = QStringLiteral("Editor")});
    Platform::DesktopWindow front;
    front.processIdentifier = editor;
    front.title = QStringLiteral("Notes");
    front.frame = QRectF(2000, 100, 600, 400);
    front.focused = true;
    mDesktop->SetWindows({front});
    mDesktop->SetMouseLocation(QPointF(100, 100));

    // On the screen of the front window, not the pointer's: centred across it, a third of the
    // free height above the window (bottom-up y = 1080 - 1024 + 2 / 3 of 874, rounded).
    QVWindow window(QRectF(0, 0, 420, 150));
    qvr::PlaceWindowAsDialog(&window);
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(2350, 639, 420, 150)));

    // Without a front window, the pointer's screen, within its visible frame: 30 + 900 / 3 from
    // the top.
    mDesktop->SetWindows({});
    qvr::PlaceWindowAsDialog(&window);
    EXPECT_EQ(DescribeInWindowExtensions(window.frame()), DescribeInWindowExtensions(QRectF(750, 600, 420, 150)));

    // A window taller than the visible frame keeps its top edge at the frame's top.
    QVWindow tall(QRectF(0, 0, 420, 1200));
    qvr::PlaceWindowAsDialog(&tall);
    EXPECT_EQ(DescribeInWindowExtensions(tall.frame()), DescribeInWindowExtensions(QRectF(750, -150, 420, 1200)));
}

TEST_F(WindowExtensions, ChildWindowsAndTheKeyResponderFollowTheirParent)
{
    QVWindow parent(QRectF(100, 100, 400, 300));
    auto* field = new QLineEdit(parent.contentView());
    ASSERT_TRUE(TestSupport::ActivateForTest(&parent));
    auto* child = new QVWindow(QRectF(150, 150, 100, 80));
    qvr::qvr_safeAddChildWindow(&parent, child, 1);
    EXPECT_EQ(child->parentWidget(), &parent);
    EXPECT_TRUE(child->isWindow());
    EXPECT_EQ(DescribeInWindowExtensions(child->frame()), DescribeInWindowExtensions(QRectF(150, 150, 100, 80)));
    qvr::qvr_safeRemoveChildWindow(&parent, child);
    EXPECT_EQ(child->parentWidget(), nullptr);
    std::unique_ptr<QVWindow> owned(child);
    qvr::qvr_safeAddChildWindow(&parent, nullptr, 1); // asserted, nothing else

    EXPECT_TRUE(qvr::makeFirstResponderAndKey(&parent, field));
    EXPECT_EQ(qvr::realFirstResponder(&parent), field);
    // Our text field edits in its own line edit, which stands for the field.
    auto* textField = new QVTextField(QRectF(10, 100, 200, 24));
    parent.contentView()->addSubview(textField);
    EXPECT_TRUE(qvr::makeFirstResponderAndKey(&parent, textField));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return textField->lineEdit()->hasFocus(); }, 5));
    EXPECT_EQ(qvr::realFirstResponder(&parent), textField);
    EXPECT_TRUE(qvr::qvr_isKeyWindow(&parent));
    EXPECT_EQ(qvr::ContentRect(&parent), parent.frame());
}

#include "WindowExtensionsTests.moc"
