// Display Image run by the executor: what it hands the window side, the window it records as the
// macro's last, and a missing window recorded without stopping the macro.
#include <gtest/gtest.h>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "DesktopTestSupport.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/ClipboardTarget.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"

class DisplayImageAction : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
        CSClipboardDomain::Start();
    }
    void TearDown() override
    {
        HEngineWindows::SetDisplayImageHook(nullptr);
        CSClipboardDomain::Stop();
        Platform::XPasteboard::Install(nullptr);
        VariableActionFixture::TearDown();
    }
    // The macro: Display Image, then the window it recorded.
    std::optional<QString> Display()
    {
        auto list = std::make_shared<HActionList>();
        QVariantMap display{{"MacroActionType", "DisplayImage"}, {"ActionUID", kActionUID}};
        list->AppendAction(Load(display));
        list->AppendAction(Load({{"MacroActionType", "SetVariableToText"}, {"Variable", "Shown"}, {"Text", "[%LastWindowID%]"}}));
        return RunLoaded(std::move(list));
    }
    std::optional<QString> RunLoaded(std::shared_ptr<HActionList> list)
    {
        ScopedLogPreferences logs({});
        Run(list);
        EXPECT_TRUE(TickUntil([] { return !HExecuteActionListManager::IsExecuting(); }));
        return FailureLogged();
    }
};

TEST_F(DisplayImageAction, ShowsTheClipboardAndRecordsItsWindow)
{
    std::vector<std::shared_ptr<XClipboardDataSet>> shown;
    HEngineWindows::SetDisplayImageHook(
        [&](const std::shared_ptr<XClipboardDataSet>& contents) -> QVResult<int64_t>
        {
            shown.push_back(contents);
            return contents->HasImage() || contents->PlainText() ? int64_t(4242) : int64_t(0);
        });
    const struct
    {
        const char* name;
        std::shared_ptr<XClipboardDataSet> contents;
        QString window;
    } cases[] = {
        {"a picture", XClipboardDataSet::MakeShared(ScreenPiece(0, 0, 20, 10)), "[4242]"},
        {"text only", XClipboardDataSet::MakeShared(QVStyledText::FromPlain("hello")), "[4242]"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ClipboardTarget().WriteClipboardDataSet(c.contents));
        Put("Shown", "none");
        EXPECT_EQ(Display(), std::nullopt);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back()->HasImage(), c.contents->HasImage());
        EXPECT_EQ(shown.back()->PlainText(), c.contents->PlainText());
        EXPECT_EQ(Get("Shown"), c.window);
    }
}

TEST_F(DisplayImageAction, WithoutWindowsTheFailureIsRecordedAndTheMacroGoesOn)
{
    ASSERT_TRUE(ClipboardTarget().WriteClipboardDataSet(XClipboardDataSet::MakeShared(ScreenPiece(0, 0, 20, 10))));
    Put("Shown", "none");
    EXPECT_EQ(Display(), "The image window is not available on this system");
    EXPECT_EQ(Get("Shown"), "[]");
}
