// The Macros window controller: its set-up from the layout, the four detail kinds, closing and
// freeing, the per-window settings with their fallbacks to the old preferences, the window and
// panel classes (key handover on a click, refused first responders, the scripting properties),
// the nested scroll wheel and the square toggle's colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "App/QVAppDelegate.h"
#include "Defines/QVAppearance.h"
#include "Defines/QVPreferences.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindowExtensions.h"
#include "HIFramework/ScrollContainerWithFocusRing.h"
#include "LogTestSupport.h"
#include "EditorKit/EditorAppearance.h"
#include "MacrosWindow/AnimatingSquareToggleCell.h"
#include "MacrosWindow/DetailWebView.h"
#include "MacrosWindow/IntegratedWindow.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowHTML.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Platform/SystemInfo.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Scheduling/PerformCoalesced.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
using QVPreferences::PreferenceID;

Platform::TestClock& MacrosWindowClock()
{
    return static_cast<Platform::TestClock&>(*Platform::Clock::Current());
}

struct MacrosWindowUptime : Platform::SystemInfo
{
    explicit MacrosWindowUptime(double seconds) : seconds(seconds) {}
    std::optional<double> Uptime() override { return seconds; }
    double seconds;
};

// A macro editor that counts what the window asks of it.
struct CountingMacroEditor : MacroEditDetailController
{
    using MacroEditDetailController::MacroEditDetailController;
    void viewWillShow() override { ++willShow; }
    void viewDidShow() override { ++didShow; }
    void viewWillHide() override { ++willHide; }
    void clearMacro() override { ++cleared; }
    int willShow = 0, didShow = 0, willHide = 0, cleared = 0;
};

class MacrosWindowControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        MacrosWindowController::InstallClasses();
        // The window reads the old single-window preferences as the editor does.
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        Platform::SystemInfo::Install(std::make_shared<MacrosWindowUptime>(3600));
        // One screen that holds the window with room to spare.
        auto desktop = std::make_shared<Platform::SimulatedDesktop>();
        desktop->SetScreens({Platform::DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
        Platform::XDesktop::Install(desktop);
    }
    void TearDown() override
    {
        for (MacrosWindowController* controller : mControllers)
            delete controller;
        Platform::SystemInfo::Install(nullptr);
        Platform::XDesktop::Install(nullptr);
        for (const char* key : {"SortMacrosBy", "MacroWindowEditState", "ShowDisabledMacroGroups",
                                "MacrosWindowPosition", "Main Window Split View"})
            QVPreferences::Remove(PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain), QString::fromLatin1(key)});
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    MacrosWindowController* Make(const QVariantMap& settings = {})
    {
        MacrosWindowController* controller = MacrosWindowController::Create(settings);
        if (controller)
            mControllers.push_back(controller);
        return controller;
    }
    void Forget(MacrosWindowController* controller) { std::erase(mControllers, controller); }

    static void SetEditorPreference(const char* key, const QVariant& value)
    {
        QVPreferences::Set(PreferenceID{QString::fromLatin1(QVPreferences::kEditorDomain), QString::fromLatin1(key)},
                           value);
    }

    std::vector<MacrosWindowController*> mControllers;
};

TEST_F(MacrosWindowControllerTest, TheLayoutPassesTheLintAndBuildsEveryPart)
{
    QFile file(u":/Editor/Layouts/MacrosWindow.json"_qs);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(u"MacrosWindow"_qs, file.readAll()).join('\n').toStdString(), "");

    MacrosWindowController* controller = Make();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->fullyCreated());
    EXPECT_EQ(controller->windowUID().size(), 36);
    EXPECT_NE(Make()->windowUID(), controller->windowUID());
    ASSERT_NE(controller->groupsViewList(), nullptr);
    ASSERT_NE(controller->macrosViewList(), nullptr);
    EXPECT_TRUE(controller->groupsViewList()->allowMultipleSelections());
    EXPECT_TRUE(controller->macrosViewList()->forceFullWidth());
    EXPECT_TRUE(qobject_cast<IntegratedWindow*>(controller->window()));
    EXPECT_FALSE(controller->window()->windowIcon().isNull());
    EXPECT_TRUE(controller->shareButton()->sendsActionOnMouseDown());
    EXPECT_EQ(controller->runSelectedMacro()->accessibilityDescriptionForSegment(0), u"Run Selected Macro"_qs);
    EXPECT_EQ(controller->recentMacrosControl()->accessibilityDescriptionForSegment(0), u"Recently Modified Macros"_qs);
    EXPECT_EQ(controller->recentUsedMacrosControl()->accessibilityDescriptionForSegment(0),
              u"Recently Used Macros"_qs);
    EXPECT_EQ(controller->historyControl()->segmentCount(), 2);
    EXPECT_FALSE(controller->historyControl()->imageForSegment(1).isNull());
    // After set-up every detail kind is hidden until the selection shows one.
    EXPECT_FALSE(controller->isGroupEditDetail() || controller->isSmartGroupEditDetail() ||
                 controller->isMacroEditDetail() || controller->isWebContentDetail());
}

TEST_F(MacrosWindowControllerTest, TheSecureInputWarningIsForcedOnlyAfterTwoMinutesUp)
{
    struct Case
    {
        double uptime;
        int requests;
    };
    for (const Case c : {Case{120, 0}, Case{30, 0}, Case{121, 1}, Case{86400, 1}})
    {
        Platform::SystemInfo::Install(std::make_shared<MacrosWindowUptime>(c.uptime));
        MacrosWindowController* controller = Make();
        ASSERT_NE(controller, nullptr);
        // Asked after set-up, never during it.
        EXPECT_EQ(controller->secureInputWarningRequests(), 0);
        bool marker = false;
        QMetaObject::invokeMethod(qApp, [&marker] { marker = true; }, Qt::QueuedConnection);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return marker; }));
        EXPECT_EQ(controller->secureInputWarningRequests(), c.requests) << c.uptime;
    }
}

TEST_F(MacrosWindowControllerTest, ClosingCancelsEveryPendingJobOfThatWindowOnly)
{
    MacrosWindowController* closed = Make();
    MacrosWindowController* open = Make();
    ASSERT_TRUE(closed && open);
    int closedRuns = 0, openRuns = 0;
    for (const char* key : {"deferredSelectionChanged", "needReload", "deferredSaveAllMacros"})
    {
        closed->performCoalesced(QString::fromLatin1(key), 1.0, [&closedRuns] { ++closedRuns; });
        open->performCoalesced(QString::fromLatin1(key), 1.0, [&openRuns] { ++openRuns; });
    }
    closed->window()->close();
    MacrosWindowClock().Advance(1.5);
    PerformCoalesced::WaitForQueue();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return openRuns == 3; }));
    EXPECT_EQ(closedRuns, 0);
}

TEST_F(MacrosWindowControllerTest, AWindowFreedWhileRecordingStillStopsTheRecording)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    int heard = 0;
    XNotificationCenter::AddCocoaObserver(&heard, [&heard](const XNotification&) { ++heard; }, u"QV_StopRecording"_qs);
    MacrosWindowController* quiet = Make();
    MacrosWindowController* recording = Make();
    ASSERT_TRUE(quiet && recording);
    recording->setRecordingForTesting(true);
    Forget(quiet);
    delete quiet;
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(heard, 0);
    Forget(recording);
    delete recording;
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(heard, 1);
    XNotificationCenter::RemoveEveryCocoaObserver(&heard);
}

TEST_F(MacrosWindowControllerTest, TheSamePageIsLoadedOnceAndTheMacroEditorShownOnce)
{
    MacrosWindowController* controller = Make();
    ASSERT_NE(controller, nullptr);
    DetailWebView* page = controller->detailWebView();
    const int before = page->loadCount();
    controller->displayDetailWebContent(MacrosWindowHTML::NoSelection());
    controller->displayDetailWebContent(MacrosWindowHTML::NoSelection());
    EXPECT_EQ(page->loadCount(), before + 1);
    EXPECT_TRUE(controller->isWebContentDetail());
    EXPECT_TRUE(page->toPlainText().contains(u"Nothing Selected"_qs));
    controller->displayDetailWebContent(MacrosWindowHTML::MultipleSelections());
    EXPECT_EQ(page->loadCount(), before + 2);
    EXPECT_TRUE(page->pageText().contains(u"class=\""_qs + QVAppearance::AppearanceClassName() + u'"'));

    auto editor = std::make_unique<CountingMacroEditor>(controller);
    CountingMacroEditor* counts = editor.get();
    controller->setMacroEditDetailController(std::move(editor));
    // Hidden already: still lets go of its macro, without the hide steps.
    controller->hideMacroEditDetail();
    EXPECT_EQ(counts->cleared, 1);
    EXPECT_EQ(counts->willHide, 0);
    controller->showMacroEditDetail();
    controller->showMacroEditDetail();
    EXPECT_EQ(counts->willShow, 1);
    EXPECT_EQ(counts->didShow, 1);
    EXPECT_TRUE(controller->isMacroEditDetail());
    EXPECT_FALSE(controller->isWebContentDetail());
    controller->showGroupEditDetail();
    EXPECT_EQ(counts->willHide, 1);
    EXPECT_EQ(counts->cleared, 2);
    EXPECT_TRUE(controller->isGroupEditDetail());
    EXPECT_FALSE(controller->isMacroEditDetail());
}

TEST(MacrosWindowFindSafeName, NumbersTheNameUntilItIsFree)
{
    const QString folder = TestSupport::TestRoot() + u"/SafeNames"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* taken : {"Macros.qvmacros", "Macros 2.qvmacros", "Plain", "Dots.tar.gz"})
        ASSERT_TRUE(TestSupport::WriteFile(folder + u'/' + QString::fromLatin1(taken), "x"));
    struct Case
    {
        const char* name;
        const char* extension;
        std::optional<QString> expect;
    };
    const Case cases[] = {
        {"Macros", "qvmacros", u"Macros 3.qvmacros"_qs},
        {"Other", "qvmacros", u"Other.qvmacros"_qs},
        {"Plain", "", u"Plain 2"_qs},
        {"Dots.tar", "gz", u"Dots.tar 2.gz"_qs},
        {"../Escape", "qvmacros", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSafeName(folder, QString::fromLatin1(c.name), QString::fromLatin1(c.extension)), c.expect)
            << c.name;
    EXPECT_EQ(AddExtension(u"Name"_qs, u""_qs), u"Name"_qs);
    EXPECT_EQ(AddExtension(u"Name"_qs, u"txt"_qs), u"Name.txt"_qs);
}

TEST_F(MacrosWindowControllerTest, DividersThroughTheControllerAndTheWindowsProperties)
{
    MacrosWindowController* controller = Make();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(TestSupport::ActivateForTest(controller->window()));
    controller->setDivider(0, 230);
    controller->setDivider(1, 600);
    EXPECT_EQ(controller->dividerPosition(0), 230);
    EXPECT_EQ(controller->dividerPosition(2), 0);
    controller->setDivider(2, 300);
    EXPECT_EQ(controller->splitView()->dividerPositionsSettings(), (QVariantList{230.0, 600.0}));
    QVWindow* window = controller->window();
    EXPECT_EQ(window->property("divider1").toInt(), 230);
    EXPECT_EQ(window->property("divider2").toInt(), 600);
    window->setProperty("divider2", 620);
    EXPECT_EQ(controller->dividerPosition(1), 620);
    window->setProperty("editing", true);
    EXPECT_TRUE(controller->editing());
    EXPECT_TRUE(window->property("editing").toBool());

    // The bars follow the columns: the macro bar spans the macro column, the detail bar and the
    // navigation buttons start at the detail column.
    EXPECT_EQ(controller->column1Buttons()->frame().x(), 231);
    EXPECT_EQ(controller->column1Buttons()->frame().width(), 621 - 231 - 1);
    EXPECT_EQ(controller->column2Buttons()->frame().x(), 621);
    EXPECT_EQ(controller->navigationButtons()->frame().x(), 621 - 99);
    EXPECT_EQ(controller->macroGroupStatusLine()->frame().width(), 231 - 5 - 5);
    // No rows yet: the ideal width of either list is nothing.
    EXPECT_EQ(controller->tzsplitViewIdealWidthOfSubviewAt(controller->splitView(), 0), 0);

    // Any other window reads nothing and takes nothing.
    IntegratedWindow plain;
    plain.setProperty("divider2", 500);
    plain.setProperty("editing", true);
    EXPECT_EQ(plain.property("divider2").toInt(), 0);
    EXPECT_FALSE(plain.property("editing").toBool());
}

TEST_F(MacrosWindowControllerTest, AFirstLaunchTakesTheOldPreferencesOrTheDefaults)
{
    // Absent: the defaults and the layout's frame.
    MacrosWindowController* plain = Make();
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->editState());
    EXPECT_EQ(plain->sortMacros(), 0);
    EXPECT_TRUE(plain->showDisabledMacroGroups());
    EXPECT_FALSE(plain->sortDisabledMacrosToBottom());
    EXPECT_EQ(plain->splitView()->dividerPositionsSettings(), (QVariantList{200.0, 501.0}));

    SetEditorPreference("SortMacrosBy", u"Trigger"_qs);
    SetEditorPreference("MacroWindowEditState", true);
    SetEditorPreference("ShowDisabledMacroGroups", false);
    SetEditorPreference("Main Window Split View", QVariantList{180.0, 520.0});
    const QRectF oldFrame(150, 90, 1000, 600);
    SetEditorPreference("MacrosWindowPosition", qvr::StoredPositionFromFrame(oldFrame, qvr::ScreenFrame(*qvr::qvr_bestOrMainScreenForFrame(oldFrame)).height()));
    MacrosWindowController* old = Make();
    ASSERT_NE(old, nullptr);
    EXPECT_TRUE(old->editState());
    EXPECT_EQ(old->sortMacros(), 1);
    EXPECT_FALSE(old->showDisabledMacroGroups());
    EXPECT_EQ(old->splitView()->dividerPositionsSettings(), (QVariantList{180.0, 520.0}));
    EXPECT_EQ(old->window()->frame().size(), oldFrame.size());
}

TEST_F(MacrosWindowControllerTest, EachKeyIsRestoredOrIgnoredByItself)
{
    struct Case
    {
        QVariantMap settings;
        bool editState;
        int64_t sort;
        bool showDisabled, toBottom;
    };
    const Case cases[] = {
        {{{u"SortMacros"_qs, u"Trigger"_qs}}, false, 1, true, false},
        {{{u"SortMacros"_qs, u"Bogus"_qs}}, false, 0, true, false},
        {{{u"SortMacros"_qs, u"trigger"_qs}}, false, 0, true, false}, // names match exactly
        {{{u"SortMacros"_qs, u"TimeSaved"_qs}, {u"SortDisabledMacrosToBottom"_qs, true}}, false, 8, true, true},
        {{{u"EditState"_qs, true}, {u"ShowDisabledMacroGroups"_qs, false}}, true, 0, false, false},
        // Values of the wrong kind: ignored one by one.
        {{{u"EditState"_qs, u"yes"_qs}, {u"SortMacros"_qs, qint64(3)}, {u"ShowDisabledMacroGroups"_qs, qint64(0)},
          {u"SortDisabledMacrosToBottom"_qs, u"true"_qs}},
         false, 0, true, false},
    };
    for (const Case& c : cases)
    {
        MacrosWindowController* controller = Make(c.settings);
        ASSERT_NE(controller, nullptr);
        const std::string label = QVariant(c.settings).toString().toStdString() + QStringList(c.settings.keys()).join(u',').toStdString();
        EXPECT_EQ(controller->editState(), c.editState) << label;
        EXPECT_EQ(controller->sortMacros(), c.sort) << label;
        EXPECT_EQ(controller->showDisabledMacroGroups(), c.showDisabled) << label;
        EXPECT_EQ(controller->sortDisabledMacrosToBottom(), c.toBottom) << label;
        const QVariantMap saved = controller->settings();
        EXPECT_EQ(saved.value(u"SortMacros"_qs).toString(), MacrosWindowController::kMacroSortArrayNames().at(c.sort));
        EXPECT_EQ(saved.size(), 8); // no action categories were given
    }
}

TEST_F(MacrosWindowControllerTest, FramesAndDividersOfTheWrongFormLeaveTheLayoutsOwn)
{
    MacrosWindowController* reference = Make();
    ASSERT_NE(reference, nullptr);
    const QRectF layoutFrame = reference->window()->frame();
    struct Case
    {
        QVariant frame, dividers;
    };
    const Case cases[] = {
        {qint64(5), u"200,600"_qs},
        {QVariantList{u"{{0, 0}, {1100, 640}}"_qs}, QVariantList{200.0}},
        {u"{{150, 100}, {300, 200}}"_qs, QVariantList{200.0, 900.0}}, // under the minimum; past W − 470
    };
    for (const Case& c : cases)
    {
        MacrosWindowController* controller =
            Make({{u"WindowPositionAndSize"_qs, c.frame}, {u"SplitView"_qs, c.dividers}});
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->window()->frame().size(), layoutFrame.size()) << c.frame.toString().toStdString();
        EXPECT_EQ(controller->dividerPosition(1), 501);
    }
    // A frame on no screen comes back onto one, at its own size.
    MacrosWindowController* far = Make({{u"WindowPositionAndSize"_qs, u"{{9000, 9000}, {1000, 600}}"_qs}});
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->window()->frame().size(), QSizeF(1000, 600));
    EXPECT_TRUE(qvr::qvr_bestScreenForFrame(far->window()->frame()).has_value());
}

TEST_F(MacrosWindowControllerTest, ANewWindowOpensBesideWithTheSameState)
{
    const QVariantMap selection{{u"SelectedMacroGroupUIDs"_qs, QVariantList{u"G-1"_qs}}};
    MacrosWindowController* front = Make({{u"SortMacros"_qs, u"Modification"_qs},
                                          {u"ShowDisabledMacroGroups"_qs, false},
                                          {u"SortDisabledMacrosToBottom"_qs, true},
                                          {u"EditState"_qs, true},
                                          {u"Selection"_qs, selection},
                                          {u"CategoriesSelection"_qs, QVariantList{u"Favorites"_qs}},
                                          {u"WindowPositionAndSize"_qs, u"{{200, 150}, {1000, 600}}"_qs},
                                          {u"SplitView"_qs, QVariantList{220.0, 500.0}}});
    ASSERT_NE(front, nullptr);
    const QRectF frontFrame = front->window()->frame();
    const QVariantMap settings = front->settingsForNewEditorWindow();
    MacrosWindowController* second = Make(settings);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->window()->frame(), frontFrame.translated(20, -20));
    EXPECT_EQ(second->sortMacros(), 3);
    EXPECT_FALSE(second->showDisabledMacroGroups());
    EXPECT_TRUE(second->sortDisabledMacrosToBottom());
    EXPECT_TRUE(second->editState());
    // The saved selection is restored, and what it names that no longer exists selects nothing in
    // either window.
    EXPECT_EQ(second->savedSelectionState(), front->savedSelectionState());
    EXPECT_EQ(second->savedSelectionState().value(u"SelectedMacroGroupUIDs"_qs), QVariant(QVariantList()));
    EXPECT_EQ(second->splitView()->dividerPositionsSettings(), (QVariantList{220.0, 500.0}));
    EXPECT_EQ(second->settings().value(u"CategoriesSelection"_qs), QVariant(QVariantList{u"Favorites"_qs}));
    // Quitting keeps the frame where it is.
    EXPECT_EQ(qvr::RectFromString(front->settings().value(u"WindowPositionAndSize"_qs).toString()), frontFrame);
}

TEST_F(MacrosWindowControllerTest, AClickIntoAPanelTakesTheKeyStatusFromTheEditorWindow)
{
    QVAppDelegate delegate;
    MacrosWindowController* controller = Make();
    ASSERT_NE(controller, nullptr);
    IntegratedPanel panel(QRectF(1300, 200, 200, 200));
    panel.awakeFromNib();
    ASSERT_TRUE(TestSupport::ActivateForTest(controller->window()));
    panel.show();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return panel.isVisible(); }));
    ASSERT_FALSE(qvr::qvr_isKeyWindow(&panel));
    QTest::mousePress(panel.contentView(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(panel.contentView(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(qvr::qvr_isKeyWindow(&panel));

    // A click into the editor window hands it back.
    QTest::mousePress(controller->window()->contentView(), Qt::LeftButton, {}, QPoint(600, 300));
    QTest::mouseRelease(controller->window()->contentView(), Qt::LeftButton, {}, QPoint(600, 300));
    EXPECT_TRUE(qvr::qvr_isKeyWindow(controller->window()));

    // With no registered window key, a click gets no extra handling.
    QVWindow other(QRectF(100, 500, 200, 200));
    ASSERT_TRUE(TestSupport::ActivateForTest(&other));
    QTest::mousePress(panel.contentView(), Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(panel.contentView(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_FALSE(qvr::qvr_isKeyWindow(&panel));
}

TEST_F(MacrosWindowControllerTest, AViewOfAnotherWindowIsRefusedAsFirstResponder)
{
    MacrosWindowController* controller = Make();
    ASSERT_NE(controller, nullptr);
    QVWindow other(QRectF(100, 500, 200, 200));
    const auto refusals = [] {
        return TestSupport::LogLines().filter(
                                           u"tried to set the first responder to a view that is not in the window"_qs)
            .size();
    };
    const qsizetype before = refusals();
    QVWindow* window = controller->window();
    window->makeFirstResponder(other.contentView());
    EXPECT_EQ(window->firstResponder(), window);
    EXPECT_EQ(refusals(), before + 1);
    // A view of its own is taken, and nothing is logged.
    window->makeFirstResponder(controller->groupsViewList());
    EXPECT_EQ(window->firstResponder(), controller->groupsViewList());
    EXPECT_EQ(refusals(), before + 1);
}

TEST_F(MacrosWindowControllerTest, AFocusChangeInsideTheWindowIsPostedOnTheMainLoop)
{
    MacrosWindowController* controller = Make();
    MacrosWindowController* other = Make();
    ASSERT_TRUE(controller && other);
    std::vector<QObject*> posted;
    XNotificationCenter::AddApplicationInternalObserver(
        &posted, [&posted](const XNotification& notification) { posted.push_back(notification.object.value<QObject*>()); },
        MacrosWindowController::kFirstResponderChangedNotification);
    ASSERT_TRUE(TestSupport::ActivateForTest(controller->window()));
    TestSupport::RunPendingEvents();
    posted.clear();
    // With no saved selection the group list became first responder; the macro list takes it.
    EXPECT_EQ(controller->window()->firstResponder(), controller->groupsViewList());
    controller->macrosViewList()->setFocus();
    // Posted later, not from inside the focus change.
    EXPECT_TRUE(posted.empty());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return !posted.empty(); }));
    EXPECT_EQ(posted, std::vector<QObject*>{controller->window()});
    // Once closed, the window posts nothing more.
    controller->window()->close();
    ASSERT_TRUE(TestSupport::ActivateForTest(other->window()));
    other->groupsViewList()->setFocus();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return posted.size() > 1; }));
    TestSupport::RunPendingEvents();
    for (size_t i = 1; i < posted.size(); ++i)
        EXPECT_EQ(posted[i], other->window());
    XNotificationCenter::RemoveApplicationInternalObserver(&posted);
}

// An editor area (a scroll view) holding a nested list (a scroll view inside a focus-ring
// container) that is already scrolled to its end.
struct NestedScrollWindow
{
    NestedScrollWindow(QVWindow* window, double listHeight) : window(window)
    {
        window->setFrame(QRectF(100, 100, 300, 300));
        outer = new QVScrollView(QRectF(0, 0, 300, 300));
        window->contentView()->addSubview(outer);
        auto* area = new QVView(QRectF(0, 0, 300, 1200));
        outer->setDocumentView(area);
        auto* container = new ScrollContainerWithFocusRing(QRectF(10, 800, 200, 100));
        area->addSubview(container);
        inner = new QVScrollView(QRectF(0, 0, 200, 100));
        container->addSubview(inner);
        inner->setDocumentView(new QVView(QRectF(0, 0, 200, listHeight)));
        inner->setHasVerticalScroller(true);
        outer->setHasVerticalScroller(true);
    }
    void Wheel()
    {
        QWidget* viewport = inner->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)->viewport();
        const QPointF at(50, 50);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }
    int OuterValue() const { return outer->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)->verticalScrollBar()->value(); }
    int InnerValue() const { return inner->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)->verticalScrollBar()->value(); }
    void InnerToEnd()
    {
        QScrollBar* bar = inner->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)->verticalScrollBar();
        bar->setValue(bar->maximum());
    }

    QVWindow* window;
    QVScrollView* outer;
    QVScrollView* inner;
};

TEST(MacrosWindowScrollWheel, ANestedListAtItsEndScrollsTheEditorArea)
{
    ScrollViewWithScrollWheel::Start();
    struct Case
    {
        bool editorWindow;
        double listHeight; // the list shows 100 points of it
        bool innerAtEnd;
        bool innerMoves, outerMoves;
    };
    const Case cases[] = {
        {true, 400, false, true, false},  // the list scrolls itself while it can
        {true, 400, true, false, true},   // at its end, the editor area scrolls instead
        {true, 60, false, false, true},   // a list shorter than its view always passes it on
        {false, 400, true, false, false}, // outside an editor window: as the platform's
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<QVWindow> window = c.editorWindow ? std::make_unique<IntegratedWindow>()
                                                          : std::make_unique<QVWindow>();
        NestedScrollWindow w(window.get(), c.listHeight);
        window->show();
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return window->isVisible(); }));
        if (c.innerAtEnd)
            w.InnerToEnd();
        const int inner = w.InnerValue(), outer = w.OuterValue();
        w.Wheel();
        EXPECT_EQ(w.InnerValue() != inner, c.innerMoves) << c.editorWindow << c.listHeight << c.innerAtEnd;
        EXPECT_EQ(w.OuterValue() != outer, c.outerMoves) << c.editorWindow << c.listHeight << c.innerAtEnd;
    }
    QVScrollView::SetScrollWheelHook(nullptr);
}

TEST(MacrosWindowSquareToggle, OffShowsTheStrikeOnFillsWithTheHighlight)
{
    const QColor accent = QColor::fromHsvF(0.6f, 0.8f, 0.9f);
    struct Case
    {
        bool dark, key;
        double state;
        double strikeAlpha;
        QColor fill;
    };
    const Case cases[] = {
        {false, true, 0, 1, QColor::fromHsvF(0.6f, 0, 1)},
        {false, true, 1, 0, accent},
        {false, false, 1, 0, QColor::fromHsvF(0, 0, 0.85f)},
        {true, false, 1, 0, QColor::fromHsvF(0, 0, 0.45f)},
        {true, true, 1, 0, QColor::fromHsvF(0.6f, 0.8f, 0.92f)}, // 0.2 + 0.8 × 0.9
        {false, true, 0.5, 0.5, QColor::fromHsvF(0.6f, 0.4f, 0.95f)},
    };
    for (const Case& c : cases)
    {
        const AnimatingSquareToggleCell::Colours colours =
            AnimatingSquareToggleCell::ColoursFor(c.dark, c.key, c.state, 0, accent);
        EXPECT_NEAR(colours.strike.alphaF(), c.strikeAlpha, 0.01) << c.dark << c.key << c.state;
        EXPECT_NEAR(colours.fill.redF(), c.fill.redF(), 0.01) << c.dark << c.key << c.state;
        EXPECT_NEAR(colours.fill.greenF(), c.fill.greenF(), 0.01) << c.dark << c.key << c.state;
        EXPECT_NEAR(colours.fill.blueF(), c.fill.blueF(), 0.01) << c.dark << c.key << c.state;
    }
    // Pressed, the frame takes some of a saturated accent's colour; of a pale one, none.
    EXPECT_NEAR(AnimatingSquareToggleCell::ColoursFor(false, true, 0, 1, accent).frame.hsvSaturationF(), 0.4, 0.01);
    EXPECT_NEAR(AnimatingSquareToggleCell::ColoursFor(false, true, 0, 1, QColor::fromHsvF(0.6f, 0.3f, 0.9f))
                    .frame.hsvSaturationF(),
                0, 0.01);
}
} // namespace
