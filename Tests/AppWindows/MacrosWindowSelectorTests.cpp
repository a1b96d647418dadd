// Selectors name the editor window without keeping it alive, resolving it at each call; the
// facade's SelectObject selects by UID and leaves everything alone for a UID that names nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <QMessageBox>
#include <QPushButton>

#include "EditorKit/YellowAlert.h"
#include "EditorKit/YellowAlertController.h"
#include "Defines/QVPreferences.h"
#include "EditorFields/Recording/HotKeyView.h"
#include "EditorFields/Displays/ConditionDisplay.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "EditorKit/MacrosWindowSelector.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/Platform.h"
#include "Platform/Clock.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Views/ViewList.h"
#include "Views/ViewListItem.h"
#include "Views/ViewListProtocol.h"
#include "XCAF/XNotificationCenter.h"
#include "UITestSupport.h"
#include "LogTestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kSelectorGroupUID = QStringLiteral("0E1D7A11-0000-4000-8000-000000000201");
const QString kSelectorMacroUID = QStringLiteral("0E1D7A11-0000-4000-8000-0000000002B1");

class MacrosWindowSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        auto desktop = std::make_shared<Platform::SimulatedDesktop>();
        desktop->SetScreens({Platform::DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
        Platform::XDesktop::Install(desktop);
        TTriggerManagerDomain::CreateTriggerManagers();
        mDomain = std::make_unique<MMacroDomain>();
        const QVariantMap macro{{QStringLiteral("UID"), kSelectorMacroUID},
                                {QStringLiteral("Name"), QStringLiteral("Selected Macro")},
                                {QStringLiteral("Actions"), QVariantList()},
                                {QStringLiteral("Triggers"), QVariantList()}};
        const QVariantMap group{{QStringLiteral("UID"), kSelectorGroupUID},
                                {QStringLiteral("Name"), QStringLiteral("Selector Group")},
                                {QStringLiteral("Macros"), QVariantList{macro}}};
        mDomain->LoadFromPropertyList(QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{group}}}, std::nullopt);
        // Each test starts with one new window.
        QVPreferences::Remove(QVPreferences::kMacrosWindowControllerSettingsID);
        MacrosWindowInterface::Start();
        ASSERT_NE(MacrosWindowInterface::Window(), nullptr);
    }
    void TearDown() override
    {
        MacrosWindowInterface::ApplicationWillTerminate();
        QVPreferences::Remove(QVPreferences::kMacrosWindowControllerSettingsID);
        mDomain.reset();
        TTriggerManagerDomain::Terminate();
        Platform::XDesktop::Install(nullptr);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }
    std::unique_ptr<MMacroDomain> mDomain;
};

TEST_F(MacrosWindowSelectorTest, SelectorsResolveAtEachCallAndGoEmptyWithTheWindow)
{
    MacrosWindowController* window = MacrosWindowInterface::Window();
    const MacrosWindowSelector bound = MacrosWindowSelector::FromWeakController(window);
    const MacrosWindowSelector front = MacrosWindowSelector::AlwaysFrontmost();
    const MacrosWindowSelector byWindow = MacrosWindowSelector::FromWeakWindow(window->window());
    for (const MacrosWindowSelector* selector : {&bound, &front, &byWindow})
    {
        EXPECT_TRUE(selector->valid());
        EXPECT_EQ(selector->window(), window->window());
    }
    EXPECT_TRUE(bound.selectMacroObject(kSelectorMacroUID));
    EXPECT_EQ(front.singleSelectionUID(), kSelectorMacroUID);
    EXPECT_FALSE(bound.selectMacroObject(QStringLiteral("no such object")));

    // The window goes; nothing the selectors held keeps it, and every call does nothing.
    MacrosWindowInterface::ApplicationWillTerminate();
    for (const MacrosWindowSelector* selector : {&bound, &front, &byWindow})
    {
        EXPECT_FALSE(selector->valid());
        EXPECT_EQ(selector->window(), nullptr);
        EXPECT_FALSE(selector->selectMacroObject(kSelectorMacroUID));
        EXPECT_EQ(selector->singleSelectionUID(), QString());
        selector->makeKeyed();
    }
    // The frontmost selector follows the next window; the bound one stays with the old.
    MacrosWindowInterface::Start();
    ASSERT_NE(MacrosWindowInterface::Window(), nullptr);
    EXPECT_TRUE(front.valid());
    EXPECT_EQ(front.window(), MacrosWindowInterface::Window()->window());
    EXPECT_FALSE(bound.valid());
}

// Qt gives a quit up when a top-level window is left that it cannot close, even after it has
// closed the Macros windows: the quit is carried through, and every window closed by it keeps
// its settings for the next launch.
TEST_F(MacrosWindowSelectorTest, AQuitGivenUpAfterTheWindowsClosedStillEndsTheLoopAndSavesEveryWindow)
{
    // A window that closes every other window, as the quit would, and then refuses to close
    // itself, whichever of them the quit asks first.
    class Stubborn : public QWidget
    {
    protected:
        void closeEvent(QCloseEvent* event) override
        {
            for (QWindow* window : QGuiApplication::topLevelWindows())
                if (window->isVisible() && window != windowHandle())
                    window->close();
            event->ignore();
        }
    };
    MacrosWindowInterface::Window()->window()->makeKeyAndOrderFront(nullptr);
    ASSERT_NE(MacrosWindowInterface::NewEditorWindow(), nullptr);
    ASSERT_NE(MacrosWindowInterface::NewEditorWindow(), nullptr);
    Stubborn stubborn;
    stubborn.setGeometry(0, 0, 50, 50);
    stubborn.show();
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    // Only a guard: the loop ends at once unless the quit is lost.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(2); });
    guard.start(10000);
    // The tests' clock moves on while the loop runs.
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout,
                     [] { static_cast<Platform::TestClock&>(*Platform::Clock::Current()).Advance(0.001); });
    ticks.start(1);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    guard.stop();
    ticks.stop();
    MacrosWindowInterface::ApplicationWillTerminate();
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kMacrosWindowControllerSettingsID).size(), 3);
    stubborn.hide();
    TestSupport::RunPendingEvents();
    // The fixture ends with a window of its own.
    MacrosWindowInterface::Start();
}

TEST_F(MacrosWindowSelectorTest, SelectObjectByUIDOrNothingForAnUnknownOne)
{
    QVWindow* shown = MacrosWindowInterface::Window()->window();
    QVWindow other(QRectF(50, 50, 300, 200));
    ASSERT_TRUE(TestSupport::ActivateForTest(&other));
    ASSERT_EQ(QVApplication::shared()->keyWindow(), &other);

    // A new window has its first group chosen; a UID that names nothing leaves that alone.
    const QString first = MacrosWindowInterface::Window()->selectedObjectUID();
    ASSERT_NE(first, kSelectorGroupUID);
    MacrosWindowInterface::SelectObject(QStringLiteral("no such object"));
    EXPECT_EQ(QVApplication::shared()->keyWindow(), &other);
    EXPECT_EQ(MacrosWindowInterface::Window()->selectedObjectUID(), first);

    MacrosWindowInterface::SelectObject(kSelectorGroupUID);
    EXPECT_EQ(QVApplication::shared()->keyWindow(), shown);
    EXPECT_EQ(MacrosWindowInterface::Window()->selectedObjectUID(), kSelectorGroupUID);
}
} // namespace

namespace
{
// The names the window's rows show, the group list's before the macro list's, each in order.
QStringList SelectorTestRowNames()
{
    QStringList names;
    MacrosWindowController* window = MacrosWindowInterface::Window();
    for (ViewList* list : {window->groupsViewList(), window->macrosViewList()})
        for (ViewListItem* row : list->visibleSubviews())
            if (const auto controller = row->controller())
                names << controller->viewListItemAccessibilityString().value_or(QString());
    return names;
}
} // namespace

TEST_F(MacrosWindowSelectorTest, RecordsReachTheWindowAsTheirTypeSays)
{
    int deletedPosts = 0;
    const int observer = 0;
    XNotificationCenter::AddApplicationInternalObserver(
        &observer, [&](const XNotification&) { ++deletedPosts; }, QStringLiteral("MacrosDeleted"));
    MMacroSerializedObject* macro = MMacroSerializedObject::FindObjectByUID(kSelectorMacroUID);
    ASSERT_NE(macro, nullptr);
    // The group chosen lists its macro.
    MacrosWindowInterface::SelectObject(kSelectorGroupUID);
    const QStringList before = {QStringLiteral("Global Macro Group"), QStringLiteral("Selector Group"),
                                QStringLiteral("Selected Macro")};
    ASSERT_EQ(SelectorTestRowNames(), before);
    macro->SetName(QStringLiteral("Renamed Macro"));
    const QStringList renamed = {QStringLiteral("Global Macro Group"), QStringLiteral("Selector Group"),
                                 QStringLiteral("Renamed Macro")};
    const MacrosWindowChange::ObjectSet set{macro};
    struct Case
    {
        const char* name;
        MacrosWindowChange change;
        QStringList rows;
        int deletedPosts;
    };
    const Case cases[] = {
        // A select-form record carries no content objects: a content receiver refreshes nothing.
        {"select form of a content type", MacrosWindowChange(kMacrosWindowChangeMacrosChanged, nullptr,
                                                             kMacrosWindowChangeSelect, set),
         before, 0},
        {"content change naming the macro", MacrosWindowChange(kMacrosWindowChangeMacrosChanged, macro), renamed, 0},
        {"deletion rebuilds and announces once", MacrosWindowChange(kMacrosWindowChangeMacrosDeleted, nullptr,
                                                                    kMacrosWindowChangeSelect, {}),
         renamed, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        deletedPosts = 0;
        // Untitled: the windows refresh, nothing is saved.
        MacrosWindowInterface::NoteChange(QString(), c.change);
        TestSupport::RunPendingEvents();
        EXPECT_EQ(SelectorTestRowNames(), c.rows);
        EXPECT_EQ(deletedPosts, c.deletedPosts);
    }
    XNotificationCenter::RemoveApplicationInternalObserver(&observer);
}

// A hot-key field of the window asks at its first focus whether the editor and the engine may
// read other programs; when not, the window shows its accessibility banner. A field asks only
// once, whatever the answer; a field outside every Macros window has no banner to show.
TEST_F(MacrosWindowSelectorTest, AHotKeyFieldWarnsAtItsFirstFocusWhileAccessibilityIsOff)
{
    const std::shared_ptr<Platform::Accessibility> installed = Platform::Accessibility::CurrentShared();
    auto accessibility = std::make_shared<Platform::SimulatedAccessibility>();
    Platform::Accessibility::Install(accessibility);
    YellowAlert::ResetForTesting();
    QVWindow* window = MacrosWindowInterface::Window()->window();
    YellowAlert::SetFrontmostEditorWindowHook([window] { return window; });
    QVWindow panel(QRectF(50, 50, 300, 200));
    auto* first = new HotKeyView(QRectF(20, 20, 200, 24));
    auto* second = new HotKeyView(QRectF(20, 60, 200, 24));
    auto* outside = new HotKeyView(QRectF(20, 20, 200, 24));
    window->contentView()->addSubview(first);
    window->contentView()->addSubview(second);
    panel.contentView()->addSubview(outside);
    const qsizetype assertions = TestSupport::LogLines().filter(u"Assertion Failed"_qs).size();
    // Makes `field` first responder (the window stays hidden: a shown window would leave its
    // frame to the later tests) and reports the banner that brings, removed again. Whether a
    // field warns is decided as it becomes first responder, so a field that does not warn has
    // nothing scheduled; one that does shows the banner once the clock has passed its delay.
    const auto focus = [](QVWindow* in, HotKeyView* field, bool warns) {
        in->makeFirstResponder(field);
        EXPECT_EQ(in->firstResponder(), field);
        static_cast<Platform::TestClock&>(*Platform::Clock::Current()).Advance(0.01);
        if (warns)
            EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return YellowAlert::Current() != nullptr; }, 10));
        TestSupport::RunPendingEvents();
        const QString code = YellowAlert::Current() ? YellowAlert::Current()->code() : QString();
        YellowAlert::CancelAlert(code);
        in->makeFirstResponder(nullptr);
        return code;
    };

    // Trusted, and the engine said so: nothing to warn of.
    accessibility->SetEnabled(true);
    QVPreferences::SetBoolean(QVPreferences::kEngineHasAssistiveDevicesID, true);
    EXPECT_EQ(focus(window, first, false), QString());
    // Turned off: the field that has asked already stays quiet, a new one warns, then no more.
    accessibility->SetEnabled(false);
    EXPECT_EQ(focus(window, first, false), QString());
    EXPECT_EQ(focus(window, second, true), u"Accessibility"_qs);
    const QString line = u"Banner Accessibility: "_qs + qvr::localized(u"UniversalAccessWarningMessage"_qs);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return TestSupport::LogLines().filter(line).size() == 1; }, 10));
    EXPECT_EQ(focus(window, second, false), QString());
    EXPECT_EQ(focus(&panel, outside, false), QString());
    EXPECT_EQ(TestSupport::LogLines().filter(u"Assertion Failed"_qs).size(), assertions);

    YellowAlert::SetFrontmostEditorWindowHook({});
    YellowAlert::ResetForTesting();
    QVPreferences::Remove(QVPreferences::kEngineHasAssistiveDevicesID);
    Platform::Accessibility::Install(installed);
}

namespace
{
class EvaluateConditionSheetTest : public MacrosWindowSelectorTest
{
protected:
    void TearDown() override
    {
        for (const QVPreferences::PreferenceID* id :
             {static_cast<const QVPreferences::PreferenceID*>(&QVPreferences::kEvaluateConditionResultsID),
              static_cast<const QVPreferences::PreferenceID*>(&QVPreferences::kToggleEvaluationConditionDontAskID)})
            QVPreferences::Remove(*id);
        MacrosWindowSelectorTest::TearDown();
    }
    static bool Evaluating() { return QVPreferences::Get(QVPreferences::kEvaluateConditionResultsID); }
    static bool DontAsk() { return QVPreferences::Get(QVPreferences::kToggleEvaluationConditionDontAskID); }
    static void Start(bool evaluating, bool dontAsk)
    {
        QVPreferences::SetBoolean(QVPreferences::kEvaluateConditionResultsID, evaluating);
        QVPreferences::SetBoolean(QVPreferences::kToggleEvaluationConditionDontAskID, dontAsk);
    }
    static QPushButton* SheetButton(QMessageBox* sheet, const char* name)
    {
        return sheet->findChild<QPushButton*>(QString::fromLatin1(name));
    }
};
} // namespace

TEST_F(EvaluateConditionSheetTest, TheSheetAsksUnlessTheUserSaidNotToAndOptionAloneReversesThat)
{
    struct Case
    {
        const char* name;
        bool evaluating;
        bool dontAsk;
        uint64_t modifiers;
        QString sheet; // empty: switched at once
    };
    const Case cases[] = {
        {"asked when on", true, false, 0, "TurnOffEvaluateConditionResults"},
        {"asked when off", false, false, 0, "TurnOnEvaluateConditionResults"},
        {"option alone skips the question", true, false, kCocoaOption, ""},
        {"option with shift is not option alone", false, false, kCocoaOption | kCocoaShift,
         "TurnOnEvaluateConditionResults"},
        {"not asked once the user said so", false, true, 0, ""},
        {"option alone asks all the same", true, true, kCocoaOption, "TurnOffEvaluateConditionResults"},
    };
    MacrosWindowController* controller = MacrosWindowInterface::Window();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(c.evaluating, c.dontAsk);
        controller->toggleEvaluateConditionResultsWithSheet(c.modifiers);
        QMessageBox* sheet = controller->evaluateConditionResultsSheet();
        if (c.sheet.isEmpty())
        {
            EXPECT_EQ(sheet, nullptr);
            EXPECT_EQ(Evaluating(), !c.evaluating);
            continue;
        }
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->objectName(), c.sheet);
        // A sheet: modal to the Macros window alone, nothing stored until a button ends it.
        EXPECT_EQ(sheet->parentWidget(), controller->window());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return sheet->isVisible(); }));
        ASSERT_NE(sheet->checkBox(), nullptr);
        EXPECT_EQ(sheet->checkBox()->isChecked(), c.dontAsk);
        EXPECT_EQ(Evaluating(), c.evaluating);
        // Asking again while it shows opens no second sheet.
        controller->toggleEvaluateConditionResultsWithSheet(c.modifiers);
        EXPECT_EQ(controller->evaluateConditionResultsSheet(), sheet);
        SheetButton(sheet, "cancelEvaluateConditionResults")->click();
        EXPECT_EQ(controller->evaluateConditionResultsSheet(), nullptr);
        EXPECT_EQ(Evaluating(), c.evaluating);
    }
}

TEST_F(EvaluateConditionSheetTest, EachButtonEndsTheSheetAndTheCheckBoxIsKeptWhicheverEndedIt)
{
    struct Case
    {
        const char* button;
        bool evaluating;
        bool checkDontAsk;
        bool evaluatingAfter;
    };
    const Case cases[] = {
        {"toggleOffEvaluateConditionResults", true, false, false},
        {"toggleOnEvaluateConditionResults", true, true, true},
        {"cancelEvaluateConditionResults", true, true, true},
        {"toggleOnEvaluateConditionResults", false, false, true},
        {"toggleOffEvaluateConditionResults", false, true, false},
        {"cancelEvaluateConditionResults", false, false, false},
    };
    MacrosWindowController* controller = MacrosWindowInterface::Window();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + (c.evaluating ? " from on" : " from off"));
        Start(c.evaluating, false);
        controller->toggleEvaluateConditionResultsWithSheet(0);
        QPointer<QMessageBox> sheet = controller->evaluateConditionResultsSheet();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return sheet->isVisible(); }));
        sheet->checkBox()->setChecked(c.checkDontAsk);
        QPushButton* button = SheetButton(sheet, c.button);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(Evaluating(), c.evaluatingAfter);
        EXPECT_EQ(DontAsk(), c.checkDontAsk);
        EXPECT_EQ(controller->evaluateConditionResultsSheet(), nullptr);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return sheet.isNull(); }));
    }
    // An action reached by something other than a button stores nothing.
    Start(true, false);
    controller->toggleOffEvaluateConditionResults(controller);
    EXPECT_TRUE(Evaluating());
}

TEST_F(EvaluateConditionSheetTest, TheConditionDisplayAsksTheMacrosWindowItLiesIn)
{
    MacrosWindowController* controller = MacrosWindowInterface::Window();
    auto* field = new QVTextField(QRectF(10, 10, 200, 22));
    controller->window()->contentView()->addSubview(field);
    ConditionDisplay display;
    display.setDisplay(field);
    Start(true, false);
    display.toggleEvaluateConditionResultsWithSheet(field);
    QMessageBox* sheet = controller->evaluateConditionResultsSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->objectName(), "TurnOffEvaluateConditionResults");
    SheetButton(sheet, "toggleOffEvaluateConditionResults")->click();
    EXPECT_FALSE(Evaluating());
    // A sender that is no view asks nothing.
    display.toggleEvaluateConditionResultsWithSheet(nullptr);
    EXPECT_EQ(controller->evaluateConditionResultsSheet(), nullptr);
    delete field;
}
