// Cut, Copy and Paste, plain and through a named clipboard, on the test clock: the shortcut each
// presses, the waits (the Clipboard delay after a paste; the clipboard's change and then half the
// delay after a cut or copy; the 10-second time-out when nothing changes), and the named
// clipboard found by its UID, filled from the newest clipboard-history entry.
#include <gtest/gtest.h>

#include "Actions/ActionTestSupport.h"
#include "Actions/Clipboard/AClipboardSwitcherMacroAction.h"
#include "Actions/Clipboard/ACutCopyPaste.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Engine/QVInstallHooks.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/UCGRemoteControl.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/InputEventSink.h"
#include "Platform/KeyboardLayout.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "Platform/RecordingInputEventSink.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"

using namespace ExecutorTest;

namespace CutCopyPasteTests
{
const QString kNotesUID = QStringLiteral("6C2B7C1E-0000-4000-8000-00000000C0C1");

class CutCopyPasteRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        Platform::InputEventSink::Install(mSink);
        Platform::XPasteboard::Install(mPasteboard);
        auto layout = Platform::FixedKeyboardLayout::Compile(QStringLiteral("us"));
        ASSERT_TRUE(layout) << layout.error().toStdString();
        Platform::KeyboardLayout::Install(*layout);
        SystemDefinedKeys::ResetForTesting();
        CSClipboardDomain::Start();
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        CSClipboardDomain::Stop();
        UCGRemoteControl::ResetForTesting();
        Platform::InputEventSink::Install(nullptr);
        Platform::XPasteboard::Install(nullptr);
        Platform::KeyboardLayout::Install(nullptr);
        SystemDefinedKeys::ResetForTesting();
        InstallInputHooks();
    }

    // Runs `actions` after one that sets the group's Clipboard delay to `delay`. `onKeystroke`
    // runs once the shortcut has been posted (the front application's part). Answers the clock
    // time from the shortcut to the end of the run.
    double Run(std::vector<std::unique_ptr<HBaseAction>> actions, const char* delay,
               const std::function<void()>& onKeystroke = {})
    {
        auto list = std::make_shared<HActionList>();
        list->AppendAction(Load({{"MacroActionType", "SetActionDelay"},
                                 {"Preference", "Clipboard"},
                                 {"Value", delay},
                                 {"Reset", false},
                                 {"Permanent", false}}));
        for (auto& action : actions)
            list->AppendAction(std::move(action));
        mSink->Clear();
        ExecutorFixture::Run(list);
        EXPECT_TRUE(TickUntil([&] { return !mSink->Events().empty(); }));
        mPressed = Now();
        if (onKeystroke)
            onKeystroke();
        EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }, 100000));
        return Now() - mPressed;
    }

    QStringList KeyDowns() const { return mSink->Descriptions().filter(QStringLiteral("down ")); }
    void Copied(const char* text)
    {
        EXPECT_TRUE(mPasteboard->Write({{Platform::Utf8TextMimeType(), QByteArray(text)}}).ok());
    }

    double mPressed = 0;
    std::shared_ptr<Platform::RecordingInputEventSink> mSink =
        std::make_shared<Platform::RecordingInputEventSink>();
    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
};

std::vector<std::unique_ptr<HBaseAction>> One(std::unique_ptr<HBaseAction> action)
{
    std::vector<std::unique_ptr<HBaseAction>> list;
    list.push_back(std::move(action));
    return list;
}

std::unique_ptr<HBaseAction> CutCopyPaste(const char* kind)
{
    return Load({{"MacroActionType", "CutCopyPaste"}, {"Action", kind}});
}

std::unique_ptr<HBaseAction> Named(const char* kind, const QString& uid, const char* name)
{
    return Load({{"MacroActionType", "ClipboardSwitcherMacroAction"},
                 {"Action", kind},
                 {"Name", uid},
                 {"RedundandDisplayName", name}});
}

TEST(CutCopyPasteActions, KindsLoadAndSaveWithTheirDefaults)
{
    const struct
    {
        QVariantMap keys;
        const char* saved;
    } cases[] = {
        {{{"MacroActionType", "CutCopyPaste"}}, "Copy"},
        {{{"MacroActionType", "CutCopyPaste"}, {"Action", "paste"}}, "Copy"},
        {{{"MacroActionType", "CutCopyPaste"}, {"Action", "Cut"}}, "Cut"},
        {{{"MacroActionType", "ClipboardSwitcherMacroAction"}}, "Paste"},
        {{{"MacroActionType", "ClipboardSwitcherMacroAction"}, {"Action", "Copy"}}, "Copy"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.keys).toStdString());
        QVariantMap saved;
        Load(c.keys)->SaveToDictionary(saved);
        EXPECT_EQ(saved.value("Action"), QVariant(QString::fromLatin1(c.saved)));
        EXPECT_EQ(saved.contains("Name"), c.keys.value("MacroActionType") == "ClipboardSwitcherMacroAction");
    }
}

TEST_F(CutCopyPasteRun, PasteWaitsTheDelayAndCopyHalfOfItAfterTheChange)
{
    QV_REQUIRE_PRIVATE_BUS();
    EXPECT_NEAR(Run(One(CutCopyPaste("Paste")), "1"), 1.0, 0.01);
    EXPECT_EQ(KeyDowns(),
              (QStringList{QStringLiteral("down 55 [100000]"), QStringLiteral("down 9 [100000]")}));

    // The application takes 2 s to copy; the action ends half the delay after the change.
    double changed = 0;
    Run(One(CutCopyPaste("Copy")), "1",
        [&]
        {
            EXPECT_TRUE(TickUntil([&] { return Now() >= mPressed + 2; }));
            EXPECT_TRUE(HExecuteActionListManager::IsExecuting());
            changed = Now();
            Copied("copied");
        });
    EXPECT_NEAR(Now() - changed, 0.5, 0.01);
    EXPECT_EQ(KeyDowns().value(1), QStringLiteral("down 8 [100000]")) << "Command-C";

    // Cut presses Command-X.
    Run(One(CutCopyPaste("Cut")), "0.2", [&] { Copied("cut"); });
    EXPECT_EQ(KeyDowns().value(1), QStringLiteral("down 7 [100000]"));
    EXPECT_EQ(ACutCopyPaste::ClassClipboardDelay(), 0.2);
}

TEST_F(CutCopyPasteRun, CopyWithNothingSelectedEndsAtItsTimeOut)
{
    QV_REQUIRE_PRIVATE_BUS();
    const double took = Run(One(CutCopyPaste("Copy")), "0.2");
    EXPECT_NEAR(took, 10.0, 0.01);
}

TEST_F(CutCopyPasteRun, NamedClipboardsAreFoundByUIDAndFilledFromTheHistory)
{
    QV_REQUIRE_PRIVATE_BUS();
    auto notes = CSClipboardDataSet::MakeShared(QStringLiteral("Notes"), kNotesUID);
    notes->SetClipboardDataSet(XClipboardDataSet::MakeShared(QStringLiteral("kept text")));
    CSClipboardDomain::InsertClipDataSet(notes, QString());
    const int count = CSClipboardDomain::ClipListSize();

    // Saved before the clipboard was renamed to Notes: still found by its UID.
    EXPECT_NEAR(Run(One(Named("Paste", kNotesUID, "Old Name")), "0.2"), 0.2, 0.01);
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), QStringLiteral("kept text"));
    EXPECT_EQ(KeyDowns().value(1), QStringLiteral("down 9 [100000]"));
    EXPECT_EQ(CSClipboardDomain::ClipListSize(), count) << "no clipboard made for the old name";

    const double took = Run(One(Named("Copy", kNotesUID, "Notes")), "0.4", [&] { Copied("fresh copy"); });
    EXPECT_NEAR(took, 0.2, 0.01);
    EXPECT_EQ(notes->GetClipboardDataSet()->PlainText(), QStringLiteral("fresh copy"));
    EXPECT_EQ(notes->GetClipboardDataSet(), XClipboardHistory::Get(0)) << "the newest history entry itself";
}

} // namespace CutCopyPasteTests
