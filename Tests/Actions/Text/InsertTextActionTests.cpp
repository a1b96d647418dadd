// Insert Text: its stored kinds, with the older keys that chose between pasting, typing and
// showing; the Left Arrow presses that put the cursor back at an insertion point, counted by
// composed characters; what is typed, pasted and shown (the typed-string trigger's letter case
// applied to the run's copy only); and recorded keystrokes folded into a typing action.
#include <gtest/gtest.h>

#include "Actions/ActionTestSupport.h"
#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "Actions/Text/AInsertText.h"
#include "Engine/QVInstallHooks.h"
#include "LogTestSupport.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/InputEventSink.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "Platform/RecordingInputEventSink.h"
#include "TestSupport.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XPropertyList.h"

namespace InsertTextActionTests
{
QVariantMap InsertTextKeys(QVariantMap keys)
{
    keys.insert(QStringLiteral("MacroActionType"), QStringLiteral("InsertText"));
    return keys;
}

// The executor as far as Insert Text asks it: the letter case of the typed-string trigger.
class TrippedCaseExecutor : public HExecutorInterface
{
public:
    explicit TrippedCaseExecutor(int32_t trippedCase) : mCase(trippedCase) {}
    int32_t GetTrippedCase() override { return mCase; }
    QUuid SafeGetThisExecutionGroup() override { return {}; }

private:
    int32_t mCase;
};

class ShownText : public HEngineWindows
{
public:
    QVResult<void> DisplayTextResults(const QString& title, const QVStyledText& text) override
    {
        shown.push_back({title, text});
        return {};
    }
    std::vector<std::pair<QString, QVStyledText>> shown;
};

// Keystrokes recorded into the sink, a memory clipboard and the U.S. layout, with no delays but
// the clipboard's; the executor answers `trippedCase`.
class InsertTextRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::InputEventSink::Install(mSink);
        Platform::XPasteboard::Install(mPasteboard);
        auto layout = Platform::FixedKeyboardLayout::Compile(QStringLiteral("us"));
        ASSERT_TRUE(layout) << layout.error().toStdString();
        Platform::KeyboardLayout::Install(*layout);
        SystemDefinedKeys::ResetForTesting();
        UCGRemoteControl::SetDelayHook([](int32_t kind, const QUuid&)
                                       { return kind == UCGRemoteControl::kDelayClipboard ? 0.2 : 0.0; });
        SetTrippedCase(0);
    }
    void TearDown() override
    {
        UCGRemoteControl::ResetForTesting();
        UCGRemoteControl::SetDelayHook({});
        Platform::InputEventSink::Install(nullptr);
        Platform::XPasteboard::Install(nullptr);
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
        HExecuteActionListManager::InstallExecutorInterface();
        InstallInputHooks();
    }

    void SetTrippedCase(int32_t trippedCase)
    {
        HExecutorInterface::Install(std::make_shared<TrippedCaseExecutor>(trippedCase));
    }

    // Runs the action to completion on the test clock; the number of polls it took.
    int Run(HBaseAction& action)
    {
        mSink->Clear();
        action.DoAction();
        for (int poll = 1; poll <= 2000; ++poll)
        {
            TestSupport::RunPendingEvents();
            if (action.IsActionCompleted())
                return poll;
            mClock.Advance(0.001);
        }
        ADD_FAILURE() << "the action did not complete";
        return 0;
    }

    QStringList KeyDowns() const { return mSink->Descriptions().filter(QStringLiteral("down ")); }
    QString Clipboard() const
    {
        const auto newest = XClipboardHistory::Get(0);
        return newest ? newest->PlainText().value_or(QString()) : QString();
    }

    TestSupport::ScopedTestClock mClock;
    std::shared_ptr<Platform::RecordingInputEventSink> mSink = std::make_shared<Platform::RecordingInputEventSink>();
    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
};

QVariantMap Keystroke(qint64 keyCode, qint64 modifiers, const char* press = nullptr)
{
    QVariantMap keys{{"MacroActionType", "SimulateKeystroke"},
                     {"KeyCode", keyCode},
                     {"Modifiers", modifiers},
                     {"TargetingType", "Front"},
                     {"TargetApplication", QVariantMap()}};
    if (press)
        keys.insert("Press", press);
    return keys;
}

TEST(InsertTextAction, KindsLoadFromCurrentAndOlderKeys)
{
    struct Case
    {
        QVariantMap keys;
        InsertTextActionType kind;
    };
    const Case cases[] = {
        {{}, kInsertTextByPasting},
        {{{"Action", "ByTyping"}}, kInsertTextByTyping},
        {{{"Action", "DisplayLarge"}}, kInsertTextDisplayLarge},
        // Keywords match exactly; otherwise the older keys decide.
        {{{"Action", "bytyping"}, {"Paste", false}}, kInsertTextByTyping},
        {{{"Paste", true}}, kInsertTextByPasting},
        {{{"Paste", false}, {"JustDisplay", true}}, kInsertTextDisplayWindow},
        {{{"Action", "ByPastingStyles"}, {"JustDisplay", true}}, kInsertTextByPastingStyles},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.keys).toStdString());
        const auto action = Load(InsertTextKeys(c.keys));
        const auto* insert = dynamic_cast<const AInsertText*>(action.get());
        ASSERT_NE(insert, nullptr);
        EXPECT_EQ(insert->GetAction(), c.kind);
        // Only typing saves its target.
        QVariantMap saved;
        insert->SaveToDictionary(saved);
        EXPECT_EQ(saved.value("Action"), QVariant(kInsertTextActions.StoredName(c.kind)));
        EXPECT_EQ(saved.contains("TargetingType"), c.kind == kInsertTextByTyping);
    }
}

TEST(InsertTextAction, TheInsertionPointStepsBackOverComposedCharacters)
{
    auto sink = std::make_shared<Platform::RecordingInputEventSink>();
    Platform::InputEventSink::Install(sink);
    UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
    TestSupport::ScopedTestClock clock;
    const struct
    {
        const char16_t* text;
        int leftArrows;
    } cases[] = {
        {u"ab%|%", 0},
        {u"ab%|%c", 1},
        // A letter with a combining accent and an emoji are one character each.
        {u"%|%xe\u0301😀", 3},
        // A family joined by zero-width joiners and a flag of two regional indicators, too.
        {u"%|%\U0001F469\u200D\U0001F469\u200D\U0001F467\U0001F1E9\U0001F1EA", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        sink->Clear();
        const auto action = Load(InsertTextKeys({{"Action", "ByTyping"}, {"Text", QString::fromUtf16(c.text)}}));
        action->DoAction();
        bool done = false;
        for (int tick = 0; tick < 100 && !done; ++tick)
        {
            TestSupport::RunPendingEvents();
            done = action->IsActionCompleted();
            clock.Advance(0.001);
        }
        ASSERT_TRUE(done);
        EXPECT_EQ(sink->Descriptions().filter(QStringLiteral("down 123 ")).size(), c.leftArrows);
    }
    UCGRemoteControl::ResetForTesting();
    UCGRemoteControl::SetDelayHook({});
    Platform::InputEventSink::Install(nullptr);
    InstallInputHooks();
}

TEST_F(InsertTextRun, EmptyTextsTypeNothingButStillPaste)
{
    QV_REQUIRE_PRIVATE_BUS();
    const auto typed = Load(InsertTextKeys({{"Action", "ByTyping"}, {"Text", ""}}));
    EXPECT_EQ(Run(*typed), 1) << "complete at the first poll";
    EXPECT_TRUE(mSink->Descriptions().isEmpty());

    const auto pasted = Load(InsertTextKeys({{"Action", "ByPasting"}, {"Text", ""}}));
    Run(*pasted);
    EXPECT_EQ(Clipboard(), QString());
    // Command (the Control key) with V.
    EXPECT_EQ(KeyDowns(), (QStringList{QStringLiteral("down 55 [100000]"), QStringLiteral("down 9 [100000]")}));
}

TEST_F(InsertTextRun, OnlyTheLengthOfATypedOrPastedTextIsLogged)
{
    QV_REQUIRE_PRIVATE_BUS();
    ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("all")}});
    // Characters off the keymap go out as Unicode events.
    Run(*Load(InsertTextKeys({{"Action", "ByTyping"}, {"Text", QString::fromUtf8("Zq7#Ωж")}})));
    Run(*Load(InsertTextKeys({{"Action", "ByPasting"}, {"Text", "Wv9!k"}})));
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("InsertText types 6 characters")));
    EXPECT_TRUE(lines.contains(QStringLiteral("InsertText pastes 5 characters")));
    for (const QString& line : lines)
    {
        // Neither the characters, nor the Unicode units, nor the keys that typed them.
        for (const char* secret : {"Zq", "q7", "Ω", "ж", "3A9", "436", "Wv", "9!", "down 12", "SimulateKeystroke 12"})
            EXPECT_FALSE(line.contains(QString::fromUtf8(secret))) << line.toStdString();
    }
    EXPECT_FALSE(lines.filter(QStringLiteral("key of a typed text")).isEmpty()) << "the keystrokes were logged, concealed";
}

TEST_F(InsertTextRun, TheTypedStringsCaseChangesOnlyTheRunsCopy)
{
    QV_REQUIRE_PRIVATE_BUS();
    const struct
    {
        int32_t trippedCase;
        const char* pasted;
    } cases[] = {{0, "hello world"}, {1, "Hello world"}, {2, "HELLO WORLD"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.trippedCase);
        SetTrippedCase(c.trippedCase);
        const auto action = Load(InsertTextKeys({{"Action", "ByPasting"}, {"Text", "hello world"}}));
        Run(*action);
        EXPECT_EQ(Clipboard(), QString::fromLatin1(c.pasted));
        EXPECT_EQ(dynamic_cast<const AInsertText&>(*action).GetText().GetString(), QStringLiteral("hello world"));
    }
}

TEST_F(InsertTextRun, StylesArePastedAndShownOnlyWhereTheTextHasThem)
{
    QV_REQUIRE_PRIVATE_BUS();
    auto windows = std::make_shared<ShownText>();
    HEngineWindows::Install(windows);
    const QByteArray rtf("{\\rtf1\\ansi {\\b bold} plain}");

    // Plain text pasted "with styles" offers no styled flavour.
    Run(*Load(InsertTextKeys({{"Action", "ByPastingStyles"}, {"Text", "plain"}})));
    EXPECT_EQ(Clipboard(), QStringLiteral("plain"));
    EXPECT_EQ(XClipboardHistory::Get(0)->GetFlavorData(QStringLiteral("public.rtf")), std::nullopt);
    Run(*Load(InsertTextKeys({{"Action", "ByPastingStyles"}, {"Text", "bold plain"}, {"StyledText", rtf}})));
    EXPECT_NE(XClipboardHistory::Get(0)->GetFlavorData(QStringLiteral("public.rtf")), std::nullopt);

    // Shown in a window: styled text keeps its runs.
    EXPECT_EQ(Run(*Load(InsertTextKeys({{"Action", "DisplayWindow"}, {"Text", "bold plain"}, {"StyledText", rtf}}))), 1);
    ASSERT_EQ(windows->shown.size(), 1u);
    EXPECT_EQ(windows->shown[0].first, QStringLiteral("Text"));
    EXPECT_EQ(windows->shown[0].second.String(), QStringLiteral("bold plain"));
    EXPECT_FALSE(windows->shown[0].second.Runs().empty() || windows->shown[0].second.Runs()[0].attributes.IsPlain());
    EXPECT_TRUE(mSink->Descriptions().isEmpty());
    HEngineWindows::Install(nullptr);
}

TEST_F(InsertTextRun, RecordedPrintableKeystrokesMergeIntoTheTypedText)
{
    constexpr qint64 kA = 0, kB = 11, kC = 8;
    AInsertText typing;
    typing.SetAction(kInsertTextByTyping);
    typing.SetProcessingMode(kNothing);
    typing.SetPlainText(QStringLiteral("a"));
    auto merged = typing.Merge(*Load(Keystroke(kB, 0)));
    ASSERT_TRUE(merged);
    merged = merged->Merge(*Load(Keystroke(kC, 0x200)));
    ASSERT_TRUE(merged);
    const auto& result = dynamic_cast<const AInsertText&>(*merged);
    EXPECT_EQ(result.GetText().GetString(), QStringLiteral("abC"));
    EXPECT_EQ(result.GetAction(), kInsertTextByTyping);
    EXPECT_EQ(result.GetProcessingMode(), kNothing);

    const struct
    {
        const char* what;
        QVariantMap keystroke;
    } refused[] = {
        {"Command", Keystroke(kC, 0x100)},
        {"Command-Shift", Keystroke(kC, 0x300)},
        {"held", Keystroke(kA, 0, "PressAndHold")},
        {"Return, not printable", Keystroke(36, 0)},
    };
    for (const auto& r : refused)
        EXPECT_FALSE(typing.Merge(*Load(r.keystroke))) << r.what;
    // Only a typing action with tokens off, into the front application, grows.
    AInsertText tokens = typing;
    tokens.SetProcessingMode(kNormal);
    EXPECT_FALSE(tokens.Merge(*Load(Keystroke(kB, 0))));
    AInsertText pasting = typing;
    pasting.SetAction(kInsertTextByPasting);
    EXPECT_FALSE(pasting.Merge(*Load(Keystroke(kB, 0))));
}

} // namespace InsertTextActionTests
