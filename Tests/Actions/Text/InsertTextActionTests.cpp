// Insert Text: its stored kinds, with the older keys that chose between pasting, typing and
// showing, and the Left Arrow presses that put the cursor back at an insertion point, counted by
// composed characters.
#include <gtest/gtest.h>

#include "Actions/ActionTestSupport.h"
#include "Actions/Text/AInsertText.h"
#include "Engine/QVInstallHooks.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/InputEventSink.h"
#include "Platform/RecordingInputEventSink.h"
#include "TestSupport.h"
#include "XCAF/XPropertyList.h"

namespace
{
QVariantMap InsertTextKeys(QVariantMap keys)
{
    keys.insert(QStringLiteral("MacroActionType"), QStringLiteral("InsertText"));
    return keys;
}
} // namespace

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
