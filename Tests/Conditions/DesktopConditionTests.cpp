// The conditions that read the desktop: applications, front and any windows, menus, buttons,
// keys and modifiers, against the simulated desktop; and each of them on a desktop that cannot
// be read, where they are false and say why instead of answering "absent".
#include <gtest/gtest.h>

#include "Conditions/CAnyWindowCondition.h"
#include "Conditions/CApplicationCondition.h"
#include "Conditions/CButtonCondition.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Conditions/CFrontWindowCondition.h"
#include "Conditions/CKeyCondition.h"
#include "Conditions/CMenuCondition.h"
#include "Conditions/CModifiersCondition.h"
#include "LogTestSupport.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "MFramework/XApplicationIdentifier.h"

using namespace Platform;

namespace
{

const DesktopApplication kEditor{0, "org.example.editor", "/usr/bin/editor", "Editor"};
const DesktopApplication kViewer{0, "org.example.viewer", "/usr/bin/viewer", "Viewer"};

class DesktopConditions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDesktop = std::make_shared<SimulatedDesktop>();
        XDesktop::Install(mDesktop);
    }
    void TearDown() override { XDesktop::Install(nullptr); }

    static DesktopWindow Window(qint64 pid, std::optional<QString> title,
                                QString subrole = QStringLiteral("AXStandardWindow"))
    {
        DesktopWindow window;
        window.processIdentifier = pid;
        window.title = std::move(title);
        window.subrole = std::move(subrole);
        window.frame = QRectF(10, 10, 400, 300);
        return window;
    }
    static XApplicationIdentifier Identity(const DesktopApplication& application)
    {
        return XApplicationIdentifier(
            QVariant(QVariantMap{{QStringLiteral("BundleIdentifier"), application.bundleIdentifier},
                                 {QStringLiteral("Name"), application.name}}));
    }

    std::shared_ptr<SimulatedDesktop> mDesktop;
};

// ---- Application

TEST(ApplicationConditionKinds, AnswerEveryStateByTheTable)
{
    using C = CApplicationCondition;
    struct State
    {
        bool running, active, hidden;
    };
    const State states[] = {
        {false, false, false}, {true, true, false}, {true, false, false}, {true, false, true}};
    // One row per kind: the answer in each state above.
    const bool expected[C::kKindCount][4] = {
        {false, true, true, true},   // Running
        {true, false, false, false}, // NotRunning
        {false, true, false, false}, // Active
        {true, false, true, true},   // NotActive
        {false, false, true, true},  // RunningButNotActive
        {true, false, false, true},  // Hidden
        {false, false, false, true}, // RunningButHidden
        {false, true, true, false},  // NotHidden
    };
    for (int kind = 0; kind < C::kKindCount; ++kind)
        for (int s = 0; s < 4; ++s)
        {
            SCOPED_TRACE(
                QStringLiteral("%1 in state %2").arg(C::kAppConditionNames[kind]).arg(s).toStdString());
            EXPECT_EQ(C::Answer(C::Kind(kind), states[s].running, states[s].active, states[s].hidden),
                      expected[kind][s]);
        }
}

TEST_F(DesktopConditions, ApplicationConditionReadsTheRunningApplications)
{
    auto is = [&](CApplicationCondition::Kind kind)
    {
        CApplicationCondition condition;
        condition.mApplication = Identity(kEditor);
        condition.mKind = kind;
        return condition.ConditionTrue();
    };
    EXPECT_TRUE(is(CApplicationCondition::kNotRunning));
    EXPECT_TRUE(is(CApplicationCondition::kHidden));
    EXPECT_FALSE(is(CApplicationCondition::kNotHidden));
    EXPECT_TRUE(is(CApplicationCondition::kNotActive));

    const qint64 editor = mDesktop->LaunchInFront(kEditor);
    EXPECT_TRUE(is(CApplicationCondition::kActive));
    mDesktop->LaunchInFront(kViewer);
    EXPECT_TRUE(is(CApplicationCondition::kRunningButNotActive));
    ASSERT_TRUE(mDesktop->SetApplicationHidden(editor, true));
    EXPECT_TRUE(is(CApplicationCondition::kRunningButHidden));
}

TEST_F(DesktopConditions, ApplicationConditionCountsABackgroundApplicationAsRunning)
{
    DesktopApplication daemon = kEditor;
    daemon.background = true;
    mDesktop->Launch(daemon);
    CApplicationCondition condition;
    condition.mApplication = Identity(kEditor);
    condition.mKind = CApplicationCondition::kRunning;
    EXPECT_TRUE(condition.ConditionTrue());
}

// ---- Front window

TEST_F(DesktopConditions, FrontWindowKindsByTheTable)
{
    struct Case
    {
        const char* label;
        std::optional<std::optional<QString>> window; // outer: a window; inner: its title
        bool fullScreen;
        const char* answers; // one digit per kind, in kind order
    };
    const Case cases[] = {
        {"no window", std::nullopt, false, "101010010010010"},
        {"titled", std::optional<QString>(QStringLiteral("Report")), false, "110100100100011"},
        // Only TitleIs and TitleMatches see through the browser suffix.
        {"browser, full screen", std::optional<QString>(QStringLiteral("REPORT - Google Chrome")), true,
         "110111100111100"},
        {"other title", std::optional<QString>(QStringLiteral("Notes")), false, "110011011011011"},
        // A window without a title exists and has the empty title.
        {"untitled", std::optional<QString>(), false, "110011011011011"},
    };
    const qint64 pid = mDesktop->LaunchInFront(kEditor);
    for (const Case& c : cases)
    {
        std::vector<DesktopWindow> windows;
        if (c.window)
        {
            windows.push_back(Window(pid, *c.window));
            windows.back().focused = true;
            windows.back().fullScreen = c.fullScreen;
        }
        mDesktop->SetWindows(windows);
        for (int kind = 0; kind < MFrontWindowCondition::kTypeCount; ++kind)
        {
            SCOPED_TRACE(
                QStringLiteral("%1: %2").arg(c.label, MFrontWindowCondition::kTypeNames[kind]).toStdString());
            CFrontWindowCondition condition;
            condition.mWindowCondition = FrontWindowConditionType(kind);
            condition.mWindowCondition.SetTitle(kind >= kFrontWindowTitleMatches ? QStringLiteral("^Report$")
                                                : kind >= kFrontWindowTitleContains
                                                    ? QStringLiteral("port")
                                                    : QStringLiteral("report"));
            EXPECT_EQ(condition.ConditionTrue(), c.answers[kind] == '1');
        }
    }
}

TEST_F(DesktopConditions, WindowConditionsOnAChosenApplicationThatIsNotRunningSeeNoWindow)
{
    // The front application has a window; the chosen one does not run.
    const qint64 viewer = mDesktop->LaunchInFront(kViewer);
    DesktopWindow window = Window(viewer, QStringLiteral("Report"));
    window.focused = true;
    mDesktop->SetWindows({window});

    CFrontWindowCondition front;
    front.SetIsFrontApplication(false);
    front.SetApplication(Identity(kEditor));
    front.mWindowCondition = kFrontWindowDoesNotExist;
    EXPECT_TRUE(front.ConditionTrue());
    front.mWindowCondition = kFrontWindowExists;
    EXPECT_FALSE(front.ConditionTrue());

    CAnyWindowCondition any;
    any.SetIsFrontApplication(false);
    any.SetApplication(Identity(kEditor));
    any.mOperator.SetType(kGenericConditionContains);
    any.mTitle = QStringLiteral("Report");
    EXPECT_FALSE(any.ConditionTrue());

    // Once it runs in the background, its own window is the one tested.
    const qint64 editor = mDesktop->Launch(kEditor);
    DesktopWindow own = Window(editor, QStringLiteral("Draft"));
    own.focused = true;
    mDesktop->SetWindows({window, own});
    front.mWindowCondition = kFrontWindowTitleIs;
    front.mWindowCondition.SetTitle(QStringLiteral("draft"));
    EXPECT_TRUE(front.ConditionTrue());
    any.mTitle = QStringLiteral("Draft");
    EXPECT_TRUE(any.ConditionTrue());
}

TEST_F(DesktopConditions, WindowConditionsLoadAChosenApplicationOnlyWithAValue)
{
    const QVariantMap noApplication{{QStringLiteral("IsFrontApplication"), false}};
    CFrontWindowCondition front;
    front.LoadSubclassFromDictionary(noApplication);
    EXPECT_TRUE(front.IsFrontApplication());
    CAnyWindowCondition any;
    any.LoadSubclassFromDictionary(noApplication);
    EXPECT_TRUE(any.IsFrontApplication());

    const QVariantMap chosen{{QStringLiteral("IsFrontApplication"), false},
                             {QStringLiteral("Application"), Identity(kEditor).CopyToPropertyList()},
                             {QStringLiteral("FrontWindowConditionType"), QStringLiteral("TitleContains")},
                             {QStringLiteral("FrontWindowTitle"), QStringLiteral("port")}};
    front.LoadSubclassFromDictionary(chosen);
    EXPECT_FALSE(front.IsFrontApplication());
    EXPECT_EQ(front.GetApplication().GetBundleIdentifier(), kEditor.bundleIdentifier);
    QVariantMap saved;
    front.SaveSubclassToDictionary(saved);
    EXPECT_TRUE(PlistEqual(saved, chosen));
}

// ---- Any window

TEST_F(DesktopConditions, AnyWindowOperatorsOverTheGoodWindows)
{
    const qint64 pid = mDesktop->LaunchInFront(kEditor);
    mDesktop->SetWindows({Window(pid, QStringLiteral("Inbox")),
                          Window(pid, QStringLiteral("Draft - Google Chrome"), QStringLiteral("AXDialog")),
                          Window(pid, std::nullopt),
                          Window(pid, QStringLiteral("Palette"), QStringLiteral("AXFloatingWindow"))});
    const struct
    {
        GenericConditionType op;
        const char* title;
        bool expected;
    } cases[] = {
        {kGenericConditionContains, "inbox", true},
        // One window without the text is enough.
        {kGenericConditionDoesNotContain, "inbox", true},
        {kGenericConditionIs, "draft", true},
        {kGenericConditionMatches, "^Dr", true},
        // Floating panels are not looked at, nor are windows without a title.
        {kGenericConditionIs, "palette", false},
        {kGenericConditionIsEmpty, "", false},
        {kGenericConditionIs, "nothing", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(kGenericConditionNames[c.op], c.title).toStdString());
        CAnyWindowCondition condition;
        condition.mOperator.SetType(c.op);
        condition.mTitle = QString::fromUtf8(c.title);
        EXPECT_EQ(condition.ConditionTrue(), c.expected);
    }

    mDesktop->SetWindows({});
    CAnyWindowCondition none;
    none.mOperator.SetType(kGenericConditionDoesNotContain);
    none.mTitle = QStringLiteral("x");
    EXPECT_FALSE(none.ConditionTrue());
}

// ---- Menus

std::vector<DesktopMenuItem> SampleMenuBar()
{
    auto item = [](const char* title, std::vector<DesktopMenuItem> items = {})
    {
        DesktopMenuItem made;
        made.title = QString::fromUtf8(title);
        made.keyEquivalent.clear();
        made.items = std::move(items);
        return made;
    };
    DesktopMenuItem open = item("Open…");
    open.enabled = false;
    DesktopMenuItem copy = item("Copy");
    copy.keyEquivalent = QStringLiteral("C");
    copy.keyModifiers = 256;
    DesktopMenuItem paste = item("Paste");
    paste.hidden = true;
    DesktopMenuItem toolbar = item("Show Toolbar");
    toolbar.mark = QStringLiteral("✓");
    return {item("File", {item("New"), open}),
            item("Edit", {copy, paste, item("Transform", {item("Upper Case")})}), item("View", {toolbar})};
}

TEST(MenuConditionPaths, SeparatorsAreEquivalent)
{
    const QStringList expected{QStringLiteral("Edit"), QStringLiteral("Transform"),
                               QStringLiteral("Upper Case")};
    for (const char* path :
         {"Edit > Transform > Upper Case", "Edit->Transform->Upper Case", "Edit ➤ Transform➤Upper Case",
          "Edit=>Transform  =>  Upper Case", "Edit -> Transform>Upper Case"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(CMenuCondition::SplitPath(QString::fromUtf8(path)), expected);
    }
    EXPECT_TRUE(CMenuCondition::SplitPath(QStringLiteral("  ")).isEmpty());
}

TEST_F(DesktopConditions, MenuConditionFindsItemsAndAnswersByTheTable)
{
    const qint64 pid = mDesktop->LaunchInFront(kEditor);
    mDesktop->SetMenuBar(pid, SampleMenuBar());
    // The condition reads the menus as elements, which the simulated layer makes from the desktop.
    Platform::Accessibility::Install(std::make_shared<Platform::SimulatedAccessibility>());
    using M = CMenuCondition;
    const struct
    {
        M::Selection selection;
        const char* text;
        uint32_t modifiers;
        M::Kind kind;
        bool expected;
    } cases[] = {
        {M::kPath, "Edit > Transform > Upper Case", 256, M::kExists, true},
        {M::kPath, "Edit->Transform->Upper Case", 256, M::kExists, true},
        {M::kPath, "Edit ➤ Transform ➤ Upper Case", 256, M::kExists, true},
        {M::kPath, "Edit => Transform => Upper Case", 256, M::kExists, true},
        {M::kPath, "Edit > Upper Case", 256, M::kExists, false},
        {M::kIs, "Upper Case", 256, M::kIsEnabled, true},
        {M::kIs, "Open...", 256, M::kExistsButIsNotEnabled, true},
        {M::kIs, "Open...", 256, M::kIsNotEnabled, true},
        // An item that does not exist is not enabled, and does not "exist but".
        {M::kIs, "Quit", 256, M::kIsNotEnabled, true},
        {M::kIs, "Quit", 256, M::kExistsButIsNotEnabled, false},
        {M::kIs, "", 256, M::kDoesNotExist, true},
        // Hidden counts as not existing, while its enabled state still answers.
        {M::kIs, "Paste", 256, M::kExists, false},
        {M::kIs, "Paste", 256, M::kIsEnabled, true},
        {M::kIs, "Show Toolbar", 256, M::kIsMarked, true},
        {M::kIs, "Copy", 256, M::kIsNotMarked, true},
        {M::kIs, "Copy", 256, M::kExistsButIsNotMarked, true},
        {M::kIs, "Quit", 256, M::kExistsButIsNotMarked, false},
        {M::kContains, "Tool", 256, M::kExists, true},
        {M::kMatches, "^Upper", 256, M::kExists, true},
        {M::kMatches, "^Edit$", 256, M::kExists, false}, // menu titles are not items
        {M::kShortcut, "C", 256, M::kExists, true},
        {M::kShortcut, "C", 768, M::kExists, false},
        {M::kShortcut, "", 256, M::kDoesNotExist, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(int(c.selection)).arg(QString::fromUtf8(c.text)).toStdString());
        CMenuCondition condition;
        condition.mSelection = c.selection;
        condition.mKind = c.kind;
        if (c.selection == M::kShortcut)
            condition.mShortcut = QString::fromUtf8(c.text);
        else
            condition.mMenuTitle = QString::fromUtf8(c.text);
        condition.mModifiers = c.modifiers;
        EXPECT_EQ(condition.ConditionTrue(), c.expected);
    }
    Platform::Accessibility::Install(nullptr);
}

TEST(MenuConditionLoad, ModifiersThatDoNotFitGiveCommand)
{
    CMenuCondition condition;
    condition.LoadSubclassFromDictionary({{QStringLiteral("MenuModifiers"), qint64(1) << 33}});
    EXPECT_EQ(condition.mModifiers, 256u);
    condition.LoadSubclassFromDictionary({{QStringLiteral("MenuModifiers"), qint64(2304)}});
    EXPECT_EQ(condition.mModifiers, 2304u);
}

// ---- Buttons

class ButtonConditions : public DesktopConditions
{
protected:
    // The front application's front window holds the controls, as its accessibility elements.
    void SetUp() override
    {
        DesktopConditions::SetUp();
        mElements = std::make_shared<Platform::SimulatedAccessibility>();
        Platform::Accessibility::Install(mElements);
        const qint64 pid = mDesktop->LaunchInFront(kEditor);
        const auto application = mElements->AddApplication(pid, {});
        const auto window = mElements->AddElement(application, {{QStringLiteral("AXRole"), QStringLiteral("AXWindow")},
                                                                {QStringLiteral("AXFocused"), true}});
        auto control = [&](const char* role, const char* name, QVariantMap more = {})
        {
            more.insert(QStringLiteral("AXRole"), QString::fromUtf8(role));
            more.insert(QStringLiteral("AXTitle"), QString::fromUtf8(name));
            mElements->AddElement(window, more);
        };
        control("AXButton", "OK");
        control("AXCheckBox", "Remember me", {{QStringLiteral("AXValue"), qint64(0)}});
        control("AXCheckBox", "Bold", {{QStringLiteral("AXValue"), qint64(1)}});
        control("AXCheckBox", "Mixed", {{QStringLiteral("AXValue"), qint64(2)}});
        control("AXButton", "Cancel", {{QStringLiteral("AXEnabled"), false}});
        control("AXButton", "Secret", {{QStringLiteral("AXHidden"), true}});
    }
    void TearDown() override
    {
        Platform::Accessibility::Install(nullptr);
        DesktopConditions::TearDown();
    }
    std::shared_ptr<Platform::SimulatedAccessibility> mElements;

    static bool Run(CButtonCondition& condition)
    {
        condition.ConditionTestStart();
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return condition.ConditionTestCompleted(); }));
        return condition.ConditionTrue();
    }
};

TEST_F(ButtonConditions, KindsAndSelectionsByTheTable)
{
    using B = CButtonCondition;
    const struct
    {
        FindButton::Selection selection;
        const char* name;
        B::Kind kind;
        bool expected;
    } cases[] = {
        {FindButton::kIs, "Remember me", B::kIsOff, true},
        // A push button has no numeric value: neither off nor mixed.
        {FindButton::kIs, "OK", B::kIsOff, false},
        {FindButton::kIs, "OK", B::kIsMixed, false},
        {FindButton::kIs, "Bold", B::kIsOn, true},
        {FindButton::kIs, "Mixed", B::kIsMixed, true},
        {FindButton::kIs, "Cancel", B::kIsNotEnabled, true},
        {FindButton::kIs, "Cancel", B::kExistsButIsNotEnabled, true},
        {FindButton::kIs, "Secret", B::kExists, false},
        {FindButton::kIs, "Secret", B::kIsEnabled, true},
        {FindButton::kIs, "Nothing", B::kDoesNotExist, true},
        {FindButton::kIs, "Nothing", B::kExistsButIsNotEnabled, false},
        {FindButton::kContains, "ememb", B::kExists, true},
        {FindButton::kMatches, "^Bo", B::kIsOn, true},
        {FindButton::kVaguelyEqual, "Forget me|Remember me", B::kIsOff, true},
        {FindButton::kVaguelyEqual, "Mixed[1]", B::kIsMixed, true},
        {FindButton::kVaguelyEqual, "OK[2]", B::kDoesNotExist, true},
        // The all-controls search never selects one.
        {FindButton::kPrivateAll, "OK", B::kDoesNotExist, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(
            QStringLiteral("%1 %2").arg(int(c.selection)).arg(QString::fromUtf8(c.name)).toStdString());
        CButtonCondition condition;
        condition.mSelection = c.selection;
        condition.mButtonName = QString::fromUtf8(c.name);
        condition.mKind = c.kind;
        EXPECT_EQ(Run(condition), c.expected);
    }
    EXPECT_EQ(FindButton::PendingCount(), 0u);
}

TEST_F(ButtonConditions, AnAbortedSearchLeavesNothingWaitingAndItsResultIsIgnored)
{
    CButtonCondition aborted;
    aborted.mKind = CButtonCondition::kExists; // "OK" exists: a delivered result would make it true
    aborted.ConditionTestStart();
    EXPECT_FALSE(aborted.ConditionTestCompleted());
    aborted.ConditionTestAbort();
    EXPECT_TRUE(aborted.ConditionTestCompleted());
    EXPECT_EQ(FindButton::PendingCount(), 0u);

    {
        // A condition that goes away with its search running is never called back.
        CButtonCondition discarded;
        discarded.ConditionTestStart();
    }
    EXPECT_EQ(FindButton::PendingCount(), 0u);

    // Results arrive in the order the searches started: once this one is in, the others'
    // results have come back and been dropped.
    CButtonCondition later;
    later.mKind = CButtonCondition::kExists;
    EXPECT_TRUE(Run(later));
    EXPECT_FALSE(aborted.ConditionTrue());
}

TEST_F(ButtonConditions, CopiesCarryTheSettingsAndNoSearch)
{
    CButtonCondition condition;
    condition.mButtonName = QStringLiteral("Bold");
    condition.mKind = CButtonCondition::kIsOn;
    const std::unique_ptr<CBaseCondition> copy = condition.Clone();
    EXPECT_EQ(copy->Compare(condition), 0);
    EXPECT_TRUE(copy->ConditionTestCompleted());
    EXPECT_TRUE(Run(static_cast<CButtonCondition&>(*copy)));
}

// ---- Keys and modifiers

TEST_F(DesktopConditions, KeyConditionReadsTheHeldKeys)
{
    auto is = [&](uint32_t code, CKeyCondition::Kind kind)
    {
        CKeyCondition condition;
        condition.mKeyCode = code;
        condition.mKind = kind;
        return condition.ConditionTrue();
    };
    // No key (32767) is never down.
    EXPECT_FALSE(is(kNoKeyCode, CKeyCondition::kDown));
    EXPECT_TRUE(is(kNoKeyCode, CKeyCondition::kUp));
    mDesktop->SetKeysDown({0, kNoKeyCode});
    EXPECT_TRUE(is(0, CKeyCondition::kDown));
    EXPECT_FALSE(is(0, CKeyCondition::kUp));
    EXPECT_TRUE(is(1, CKeyCondition::kUp));
    EXPECT_FALSE(is(kNoKeyCode, CKeyCondition::kDown));
    // Key codes are 16 bits wide.
    EXPECT_TRUE(is(0x10000, CKeyCondition::kDown));
}

TEST_F(DesktopConditions, ModifiersConditionTestsDownAndUpMasks)
{
    const struct
    {
        uint32_t down, up;
        uint64_t held; // Cocoa flags
        bool expected;
    } cases[] = {
        {0, 0, 0, true},
        {0, 0, kCocoaCommand | kCocoaShift, true},
        {kCarbonCommand, 0, kCocoaCommand | kCocoaShift, true},
        {kCarbonCommand, kCarbonShift, kCocoaCommand | kCocoaShift, false},
        {kCarbonCommand, kCarbonShift, kCocoaCommand, true},
        {kCarbonCommand, 0, kCocoaOption, false},
        // Masks that share a modifier are never true.
        {kCarbonCommand, kCarbonCommand, kCocoaCommand, false},
        {kCarbonCommand, kCarbonCommand, 0, false},
        // Caps lock counts as a modifier.
        {kCarbonCapsLock, 0, kCocoaCapsLock, true},
        {kCarbonCapsLock, 0, 0, false},
        {kCarbonOption | kCarbonControl, 0, kCocoaOption | kCocoaControl | kCocoaFunction, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QStringLiteral("down %1 up %2 held %3").arg(c.down).arg(c.up).arg(c.held).toStdString());
        mDesktop->SetModifierFlags(c.held);
        CModifiersCondition condition;
        condition.mModifiersDown = c.down;
        condition.mModifiersUp = c.up;
        EXPECT_EQ(condition.ConditionTrue(), c.expected);
    }
}

TEST(KeyAndModifierLoad, MasksAreCutAndMissingValuesRefused)
{
    CModifiersCondition modifiers;
    modifiers.LoadSubclassFromDictionary(
        {{QStringLiteral("ModifiersDown"), qint64(65535)}, {QStringLiteral("ModifiersUp"), qint64(0x10200)}});
    EXPECT_EQ(modifiers.mModifiersDown, 7936u);
    EXPECT_EQ(modifiers.mModifiersUp, kCarbonShift);

    CKeyCondition key;
    key.LoadSubclassFromDictionary({{QStringLiteral("KeyCode"), qint64(12)},
                                    {QStringLiteral("KeyConditionType"), QStringLiteral("Up")}});
    EXPECT_EQ(key.mKeyCode, 12u);
    EXPECT_EQ(key.mKind, CKeyCondition::kUp);

    const struct
    {
        QVariantMap dictionary;
        bool key;
        QString message;
    } refusals[] = {
        {{}, true, QStringLiteral("dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )")},
        {{{QStringLiteral("KeyCode"), qint64(-1)}},
         true,
         QStringLiteral("dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )")},
        {{{QStringLiteral("KeyCode"), QStringLiteral("12")}},
         true,
         QStringLiteral("dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )")},
        {{{QStringLiteral("ModifiersUp"), qint64(0)}},
         false,
         QStringLiteral("dictionary->Get( CFSTR(\"ModifiersDown\"), mModifiersDown )")},
        {{{QStringLiteral("ModifiersDown"), qint64(256)}},
         false,
         QStringLiteral("dictionary->Get( CFSTR(\"ModifiersUp\"), mModifiersUp )")},
        {{{QStringLiteral("ModifiersDown"), qint64(1) << 32}, {QStringLiteral("ModifiersUp"), qint64(0)}},
         false,
         QStringLiteral("dictionary->Get( CFSTR(\"ModifiersDown\"), mModifiersDown )")},
    };
    for (const auto& r : refusals)
    {
        SCOPED_TRACE(r.message.toStdString());
        try
        {
            if (r.key)
                CKeyCondition().LoadSubclassFromDictionary(r.dictionary);
            else
                CModifiersCondition().LoadSubclassFromDictionary(r.dictionary);
            ADD_FAILURE() << "loaded";
        }
        catch (const XException& e)
        {
            EXPECT_EQ(e.Message(), r.message);
        }
    }
}

TEST(ApplicationConditionLoad, RefusesADictionaryWithoutAnApplication)
{
    try
    {
        CApplicationCondition().LoadSubclassFromDictionary(
            {{QStringLiteral("ApplicationConditionType"), QStringLiteral("Running")}});
        ADD_FAILURE() << "loaded";
    }
    catch (const XException& e)
    {
        EXPECT_EQ(e.Message(), QStringLiteral("app"));
    }
}

// ---- A desktop that cannot be read

TEST(UnreadableDesktop, EveryDesktopConditionIsFalseAndSaysWhy)
{
    XDesktop::Install(XDesktop::Create(QStringLiteral("none")));
    std::vector<std::pair<const char*, std::unique_ptr<CBaseCondition>>> conditions;
    auto add = [&](const char* label, std::unique_ptr<CBaseCondition> condition)
    { conditions.emplace_back(label, std::move(condition)); };
    {
        auto c = std::make_unique<CApplicationCondition>();
        c->mApplication = XApplicationIdentifier(QVariant(
            QVariantMap{{QStringLiteral("BundleIdentifier"), QStringLiteral("org.example.editor")}}));
        c->mKind = CApplicationCondition::kNotRunning;
        add("Application NotRunning", std::move(c));
    }
    {
        auto c = std::make_unique<CFrontWindowCondition>();
        c->mWindowCondition = kFrontWindowDoesNotExist;
        add("FrontWindow DoesNotExist", std::move(c));
    }
    {
        auto c = std::make_unique<CAnyWindowCondition>();
        c->mOperator.SetType(kGenericConditionDoesNotContain);
        add("AnyWindow DoesNotContain", std::move(c));
    }
    {
        auto c = std::make_unique<CMenuCondition>();
        c->mKind = CMenuCondition::kDoesNotExist;
        add("Menu DoesNotExist", std::move(c));
    }
    {
        auto c = std::make_unique<CKeyCondition>();
        c->mKind = CKeyCondition::kUp;
        add("Key Up", std::move(c));
    }
    {
        auto c = std::make_unique<CModifiersCondition>();
        c->mModifiersDown = 0;
        add("Modifiers always", std::move(c));
    }
    for (auto& [label, condition] : conditions)
    {
        SCOPED_TRACE(label);
        ScopedLogPreferences log({});
        EXPECT_FALSE(condition->ConditionTrue());
        EXPECT_EQ(log.Lines().filter(QStringLiteral("is not available on this system")).size(), 1);
    }

    // The asynchronous button condition answers as for a control not found once its search is
    // in, and the missing accessibility layer says why.
    ScopedLogPreferences log({});
    CButtonCondition button;
    button.mKind = CButtonCondition::kDoesNotExist;
    button.ConditionTestStart();
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return button.ConditionTestCompleted(); }));
    EXPECT_TRUE(button.ConditionTrue());
    EXPECT_EQ(log.Lines().filter(QStringLiteral("is not available on this system")).size(), 1);
    XDesktop::Install(nullptr);
}

TEST_F(DesktopConditions, WithoutPermissionWindowAndMenuConditionsAreFalseAndSayWhy)
{
    const qint64 pid = mDesktop->LaunchInFront(kEditor);
    mDesktop->SetMenuBar(pid, SampleMenuBar());
    mDesktop->SetPermissions(false, true);
    CFrontWindowCondition front;
    front.mWindowCondition = kFrontWindowDoesNotExist;
    CMenuCondition menu;
    menu.mKind = CMenuCondition::kDoesNotExist;
    menu.mMenuTitle = QStringLiteral("Quit");
    for (CBaseCondition* condition : std::initializer_list<CBaseCondition*>{&front, &menu})
    {
        ScopedLogPreferences log({});
        EXPECT_FALSE(condition->ConditionTrue());
        EXPECT_EQ(log.Lines().filter(QStringLiteral("needs the accessibility permission")).size(), 1);
    }
}

} // namespace
