// The editor's banner in windows of the test's own: which calls show one (seen codes, "always",
// cancelling), its size with and without a button and with two lines, its place in the window
// (20/10 inset, top edge fixed), following the editor windows, and the logger's alerts. Then the
// editor's alerts: a sheet or an application-modal dialog that never blocks, and a notification
// instead when asked.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QMessageBox>
#include <QPushButton>

#include "EditorKit/ErrorAlert.h"
#include "App/QVEditorHooks.h"
#include "EditorKit/YellowAlert.h"
#include "EditorKit/YellowAlertController.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "SessionBusMock.h"
#include "TestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "UITestSupport.h"
#include "XCAF/XErrorHandler.h"

using TestSupport::RunMainLoopUntil;

namespace BannerTests
{
class BannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        YellowAlert::ResetForTesting();
        mFirst = std::make_unique<QVWindow>(QRectF(100, 100, 600, 400));
        mSecond = std::make_unique<QVWindow>(QRectF(150, 150, 500, 300));
        mFirst->show();
        mSecond->show();
        mFront = mFirst.get();
        YellowAlert::SetFrontmostEditorWindowHook([this] { return mFront; });
    }
    void TearDown() override
    {
        YellowAlert::ResetForTesting();
        YellowAlert::SetFrontmostEditorWindowHook({});
    }

    // The banner's frame in the content view's top-down coordinates.
    static QRectF TopDownFrame(const YellowAlertController* banner)
    {
        const QRectF frame = banner->view()->frame();
        const QVView* content = banner->view()->superview();
        return QRectF(frame.x(), content->bounds().height() - frame.y() - frame.height(), frame.width(),
                      frame.height());
    }

    std::unique_ptr<QVWindow> mFirst;
    std::unique_ptr<QVWindow> mSecond;
    QVWindow* mFront = nullptr;
};

QString ShownCode()
{
    return YellowAlert::Current() ? YellowAlert::Current()->code() : QString();
}

TEST_F(BannerTest, WhichCallsShowABanner)
{
    // Each step: the call, then which code shows afterwards.
    const struct
    {
        const char* code;
        bool evenIfSeen;
        bool cancelFirst;
        const char* text;
        const char* shownAfter;
    } steps[] = {
        {"Accessibility", false, false, "first", "Accessibility"},
        // Shown already: nothing changes, the first text stays.
        {"Accessibility", true, false, "second", "Accessibility"},
        // Cancelled, then asked again: seen, so nothing shows.
        {"Accessibility", false, true, "third", ""},
        // Unless asked even if seen.
        {"Accessibility", true, false, "fourth", "Accessibility"},
        // Another code replaces it.
        {"SecureInput", false, false, "fifth", "SecureInput"},
        {"always", false, false, "sixth", "always"},
        // "always" is never seen, but one already showing stays as it is.
        {"always", false, false, "seventh", "always"},
        {"always", false, true, "eighth", "always"},
        {"SecureInput", false, false, "ninth", "always"},
    };
    QString lastText;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.text);
        if (step.cancelFirst)
            YellowAlert::CancelAlert(QString::fromLatin1(step.code));
        YellowAlert::DisplayAlert(QString::fromLatin1(step.code), step.evenIfSeen, QString::fromLatin1(step.text),
                                  QString(), QString(), {});
        EXPECT_EQ(ShownCode(), QString::fromLatin1(step.shownAfter));
        if (YellowAlert::Current())
            lastText = YellowAlert::Current()->text()->stringValue();
        else
            lastText.clear();
        if (QLatin1String(step.text) == QLatin1String("second") || QLatin1String(step.text) == QLatin1String("seventh"))
        {
            EXPECT_NE(lastText, QString::fromLatin1(step.text)) << "a showing banner's text was replaced";
        }
    }
    EXPECT_TRUE(YellowAlert::Seen(QStringLiteral("Accessibility")));
    EXPECT_FALSE(YellowAlert::Seen(QStringLiteral("always")));
    EXPECT_FALSE(YellowAlert::Seen(QStringLiteral("Translocation")));
}

TEST_F(BannerTest, SizeAndPlaceInTheWindow)
{
    YellowAlert::DisplayAlert(QStringLiteral("WithButton"), false, QStringLiteral("One line"), QString(),
                              QStringLiteral("Open Settings"), [] {});
    ASSERT_TRUE(YellowAlert::Current());
    const double withButton = YellowAlert::Current()->view()->frame().height();
    ASSERT_TRUE(YellowAlert::Current()->button());
    EXPECT_EQ(YellowAlert::Current()->button()->title(), QStringLiteral("Open Settings"));
    EXPECT_TRUE(YellowAlert::Current()->helpButton()->isHidden()) << "a banner without help shows its help button";

    YellowAlert::DisplayAlert(QStringLiteral("NoButton"), false, QStringLiteral("One line"),
                              QStringLiteral("HelpKey"), QString(), {});
    YellowAlertController* banner = YellowAlert::Current();
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->button()) << "the action button stays without a button text";
    EXPECT_FALSE(banner->helpButton()->isHidden());
    // Shorter by the distance from the message's bottom to the button's, less 4 points.
    EXPECT_DOUBLE_EQ(withButton - banner->view()->frame().height(), 34);

    // Inset 20 points left and right and 10 from the top of the content view.
    const QRectF content = mFirst->contentView()->bounds();
    const QRectF oneLine = TopDownFrame(banner);
    EXPECT_EQ(banner->view()->superview(), mFirst->contentView());
    EXPECT_DOUBLE_EQ(oneLine.x(), 20);
    EXPECT_DOUBLE_EQ(oneLine.width(), content.width() - 40);
    EXPECT_DOUBLE_EQ(oneLine.y(), 10);

    // Two lines: taller by the second line, the top edge where it was.
    const double oneLineText = banner->text()->frame().height();
    YellowAlert::DisplayAlert(QStringLiteral("TwoLines"), false, QStringLiteral("One line\nand another"),
                              QStringLiteral("HelpKey"), QString(), {});
    banner = YellowAlert::Current();
    ASSERT_TRUE(banner);
    const QRectF twoLines = TopDownFrame(banner);
    const double twoLineText = banner->text()->frame().height();
    EXPECT_GT(twoLineText, oneLineText);
    EXPECT_DOUBLE_EQ(twoLines.height() - oneLine.height(), twoLineText - oneLineText);
    EXPECT_DOUBLE_EQ(twoLines.y(), 10);
    EXPECT_DOUBLE_EQ(banner->text()->frame().height(),
                     banner->text()->HeightForWidth(banner->text()->stringValue(), banner->text()->frame().width()));
}

TEST_F(BannerTest, TakesItsOwnRoomAtTheTopAndGivesItBack)
{
    // A window's content as the Macros window's is laid out (bottom-up): a bar held to the top,
    // an area that stretches with the window, a line held to the bottom.
    QVView* content = mFirst->contentView();
    const double height = content->bounds().height();
    auto* bar = new QVView(QRectF(0, height - 40, 600, 40));
    bar->setAutoresizingMask(QVView::WidthSizable | QVView::MinYMargin);
    auto* area = new QVView(QRectF(0, 30, 600, height - 70));
    area->setAutoresizingMask(QVView::WidthSizable | QVView::HeightSizable);
    auto* line = new QVView(QRectF(5, 5, 200, 20));
    for (QVView* view : {bar, area, line})
        content->addSubview(view);
    const QRectF barBefore = bar->frame(), areaBefore = area->frame(), lineBefore = line->frame();

    YellowAlert::DisplayAlert(QStringLiteral("Room"), false, QStringLiteral("One line"), QString(),
                              QStringLiteral("Open Settings"), [] {});
    YellowAlertController* banner = YellowAlert::Current();
    ASSERT_TRUE(banner);
    const QRectF shown = banner->view()->frame();
    // Nothing lies under the banner: the bar sits below it, the area gave up as much height.
    const double room = shown.height() + 2 * YellowAlertController::kInsetY;
    EXPECT_LE(bar->frame().bottom(), shown.y());
    EXPECT_DOUBLE_EQ(bar->frame().y(), barBefore.y() - room);
    EXPECT_DOUBLE_EQ(area->frame().y(), areaBefore.y());
    EXPECT_DOUBLE_EQ(area->frame().height(), areaBefore.height() - room);
    EXPECT_EQ(line->frame(), lineBefore);

    // Closed, or gone to another window, it gives the room back.
    mFront = mSecond.get();
    YellowAlert::EditorWindowActivated();
    ASSERT_EQ(YellowAlert::Current(), banner);
    EXPECT_EQ(bar->frame(), barBefore);
    EXPECT_EQ(area->frame(), areaBefore);
}

TEST_F(BannerTest, FollowsTheEditorWindowsAndGoesWithItsWindow)
{
    YellowAlert::DisplayAlert(QStringLiteral("FailedWritePreferences"), false, QStringLiteral("Could not save"),
                              QString(), QString(), {});
    ASSERT_TRUE(YellowAlert::Current());
    EXPECT_EQ(YellowAlert::Current()->currentWindow(), mFirst.get());

    mFront = mSecond.get();
    YellowAlert::EditorWindowActivated();
    ASSERT_TRUE(YellowAlert::Current());
    EXPECT_EQ(YellowAlert::Current()->currentWindow(), mSecond.get());
    EXPECT_EQ(YellowAlert::Current()->view()->superview(), mSecond->contentView());
    EXPECT_DOUBLE_EQ(TopDownFrame(YellowAlert::Current()).width(), mSecond->contentView()->bounds().width() - 40);

    // Its window closed, the next activation of an editor window ends it.
    mSecond->hide();
    mFront = mFirst.get();
    YellowAlert::EditorWindowActivated();
    EXPECT_FALSE(YellowAlert::Current());
    // Seen all the same.
    YellowAlert::DisplayAlert(QStringLiteral("FailedWritePreferences"), false, QStringLiteral("Could not save"),
                              QString(), QString(), {});
    EXPECT_FALSE(YellowAlert::Current());
}

TEST_F(BannerTest, WithNoEditorWindowItWaitsUnseenAndTheNextActivationEndsIt)
{
    mFront = nullptr;
    YellowAlert::DisplayAlert(QStringLiteral("Early"), false, QStringLiteral("Before any window"), QString(),
                              QString(), {});
    ASSERT_TRUE(YellowAlert::Current());
    EXPECT_FALSE(YellowAlert::Current()->view()->isVisible());
    mFront = mFirst.get();
    YellowAlert::EditorWindowActivated();
    EXPECT_FALSE(YellowAlert::Current());
}

TEST_F(BannerTest, ButtonsRunTheirBlockAndClose)
{
    int ran = 0;
    YellowAlert::DisplayAlert(QStringLiteral("Translocation"), false, QStringLiteral("Moved"), QString(),
                              YellowAlert::kTranslocation, QStringLiteral("Fix"), [&ran] { ++ran; });
    ASSERT_TRUE(YellowAlert::Current());
    QTest::mouseClick(YellowAlert::Current()->button()->button(), Qt::LeftButton);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(YellowAlert::Current());

    YellowAlert::DisplayAlert(QStringLiteral("Closable"), false, QStringLiteral("Close me"), QString(), QString(), {});
    ASSERT_TRUE(YellowAlert::Current());
    const QPointer<YellowAlertBackground> view = YellowAlert::Current()->view();
    // The close button is the first button of the view.
    QVButton* close = view->findChildren<QVButton*>().value(0);
    ASSERT_TRUE(close);
    QTest::mouseClick(close->button(), Qt::LeftButton);
    EXPECT_FALSE(YellowAlert::Current());
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(view->superview()) << "a closed banner stayed in its window";
    // The controller goes once the click that closed it has been handled, and its view with it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());
}

TEST_F(BannerTest, TheLoggersAlertsShowOncePerCode)
{
    InstallEditorHooks();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    XErrorHandler::Alert(QStringLiteral("No available window for modal sheet save dialog"));
    ASSERT_TRUE(RunMainLoopUntil([] { return YellowAlert::Current() != nullptr; }, 5));
    EXPECT_EQ(ShownCode(), QStringLiteral("No available window for modal sheet save dialog"));
    YellowAlert::Current()->Kill();
    XErrorHandler::Alert(QStringLiteral("No available window for modal sheet save dialog"));
    XErrorHandler::Alert(QStringLiteral("Marker"));
    ASSERT_TRUE(RunMainLoopUntil([] { return YellowAlert::Current() != nullptr; }, 5));
    EXPECT_EQ(ShownCode(), QStringLiteral("Marker"));
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
}

TEST_F(BannerTest, TheLayoutIsSound)
{
    YellowAlertController::InstallClasses();
    QFile file(QStringLiteral(":/Editor/Layouts/YellowAlertView.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(QStringLiteral("YellowAlertView"), file.readAll()), QStringList());
}

TEST(EditorAlerts, ASheetOrAnApplicationModalDialogThatNeverBlocks)
{
    QVWindow window(QRectF(100, 100, 500, 300));
    window.show();
    for (QVWindow* parent : {&window, static_cast<QVWindow*>(nullptr)})
    {
        SCOPED_TRACE(parent ? "sheet" : "application-modal");
        int done = 0;
        ErrorAlert::Error(parent, QStringLiteral("Could Not Save"), QStringLiteral("The folder is read-only."),
                          [&done] { ++done; });
        // The call has returned with the alert open.
        QMessageBox* alert = parent ? qobject_cast<QMessageBox*>(qvr::attachedSheet(parent))
                                    : ErrorAlert::CurrentApplicationModalAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(alert->windowModality(), parent ? Qt::WindowModal : Qt::ApplicationModal);
        EXPECT_EQ(alert->text(), QStringLiteral("Could Not Save"));
        EXPECT_EQ(alert->informativeText(), QStringLiteral("The folder is read-only."));
        EXPECT_EQ(alert->icon(), QMessageBox::Warning);
        ASSERT_EQ(alert->buttons().size(), 1);
        EXPECT_EQ(alert->buttons().front()->text(), QStringLiteral("OK"));
        alert->buttons().front()->click();
        EXPECT_TRUE(RunMainLoopUntil([&] { return done == 1; }, 5));
    }
    const struct
    {
        void (*show)(QVWindow*);
        QMessageBox::Icon icon;
    } kinds[] = {
        {[](QVWindow*) { ErrorAlert::Critical(nullptr, QStringLiteral("t"), QStringLiteral("x")); }, QMessageBox::Critical},
        {[](QVWindow*) { ErrorAlert::Message(nullptr, QStringLiteral("t"), QStringLiteral("x"), false); },
         QMessageBox::Information},
    };
    for (const auto& kind : kinds)
    {
        kind.show(nullptr);
        QMessageBox* alert = ErrorAlert::CurrentApplicationModalAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->icon(), kind.icon);
        alert->buttons().front()->click();
        EXPECT_TRUE(RunMainLoopUntil([] { return !ErrorAlert::CurrentApplicationModalAlert(); }, 5));
    }
}

TEST(EditorAlerts, AMessageWithNotifyPostsOneNotificationAndShowsNoAlert)
{
    QV_REQUIRE_PRIVATE_BUS();
    TestSupport::SessionBusMock server;
    ASSERT_TRUE(server.Start(QStringLiteral("notification_daemon"), QStringLiteral("org.freedesktop.Notifications"),
                             QStringLiteral("/org/freedesktop/Notifications")));
    ASSERT_TRUE(TestSupport::DrainBus());
    int done = 0;
    ErrorAlert::Message(nullptr, QStringLiteral("Saved"), QStringLiteral("Your macros were saved."), true,
                        [&done] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(ErrorAlert::CurrentApplicationModalAlert());
    ASSERT_TRUE(server.WaitForCalls(QStringLiteral("Notify"), 1));
    // A marker notification after it: once it has arrived, nothing else came before it.
    ErrorAlert::Message(nullptr, QStringLiteral("Marker"), QStringLiteral("end"), true);
    ASSERT_TRUE(server.WaitForCalls(QStringLiteral("Notify"), 2));
    const auto calls = server.Calls(QStringLiteral("Notify"));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].arguments.value(3).toString(), QStringLiteral("Saved"));
    EXPECT_EQ(calls[0].arguments.value(4).toString(), QStringLiteral("Your macros were saved."));
}

// Drawn as the user sees it: the yellow fill inside the 20/10 inset, the window's own background
// outside it.
TEST_F(BannerTest, TheFillAndTheInsetOnScreen)
{
    YellowAlert::DisplayAlert(QStringLiteral("Probe"), false, QStringLiteral("x"), QString(), QString(), {});
    YellowAlertController* banner = YellowAlert::Current();
    ASSERT_TRUE(banner);
    ASSERT_TRUE(TestSupport::ActivateForTest(mFirst.get()));
    const QImage shot = mFirst->grab().toImage();
    const QColor fill = NamedColors::ylBackground().Resolve();
    const QRectF frame = TopDownFrame(banner);
    // The right half of the banner holds no text; probe its middle row.
    const int y = int(frame.y() + frame.height() / 2);
    const auto at = [&](double x, double probeY) { return shot.pixelColor(QPoint(int(x), int(probeY))); };
    EXPECT_EQ(at(frame.right() - 40, y), fill);
    EXPECT_EQ(at(frame.x() + 3, y), fill);
    EXPECT_NE(at(frame.x() - 3, y), fill) << "the fill reaches into the 20-point inset";
    EXPECT_NE(at(frame.right() + 3, y), fill);
    EXPECT_NE(at(frame.right() - 40, frame.y() - 3), fill) << "the fill reaches into the 10-point inset";
    EXPECT_DOUBLE_EQ(frame.x(), 20);
    EXPECT_DOUBLE_EQ(frame.y(), 10);
}

} // namespace BannerTests
