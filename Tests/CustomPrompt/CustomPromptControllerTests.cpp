// The engine's side of a custom HTML prompt, against the real helper program under a private X
// server: the page's messages and synchronous requests answered in the prompt's scope, its
// window sized as the page asks, scripts run in the prompts that match, and a prompt whose
// program died completing instead of hanging.
#include <gtest/gtest.h>

#include <signal.h>

#include <QRegularExpression>

#include "Actions/Sources/TempScriptHolder.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "FreshVariableStoreTest.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "Prompts/CustomPromptWindowController.h"
#include "Prompts/HTMLPromptProcess.h"
#include "RealRunSupport.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "QVBuiltPaths.h"

using Controller = std::shared_ptr<CustomPromptWindowController>;

namespace CustomPromptControllerTests
{
class CustomPromptControllerTest : public FreshVariableStoreTest
{
protected:
    void SetUp() override
    {
        FreshVariableStoreTest::SetUp();
        HTMLPromptProcess::SetProgramForTesting(QString::fromUtf8(QV_HTMLPROMPT_PROGRAM));
    }
    void TearDown() override
    {
        for (const Controller& controller : CustomPromptWindowController::LiveControllers())
            controller->Kill();
        TestSupport::RunMainLoopUntil([] { return CustomPromptWindowController::LiveControllers().empty(); },
                                      20);
        FreshVariableStoreTest::TearDown();
    }

    // Opens the fixture page and waits until the program shows its window.
    Controller Open(const QString& display, const QString& page)
    {
        qputenv("DISPLAY", display.toLocal8Bit());
        QVResult<Controller> made = CustomPromptWindowController::New(
            TempScriptHolder::WithPath(TestSupport::Fixture(QStringLiteral("CustomPrompt/") + page)), {});
        EXPECT_TRUE(made) << made.error().toStdString();
        if (!made)
            return nullptr;
        Controller controller = *made;
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return controller->WindowNumber() != 0; }, 30))
            << "the prompt was never shown";
        return controller;
    }

    // Runs the script in the prompts that match and waits for every result.
    static std::vector<QString> Run(const QString& script, const QString& windowId = QString())
    {
        std::vector<ThreadDataHolder> tokens;
        CustomPromptWindowController::ExecuteJavaScript(script, windowId, tokens);
        TestSupport::RunMainLoopUntil(
            [&]
            {
                return std::all_of(tokens.begin(), tokens.end(),
                                   [](const ThreadDataHolder& t) { return t.IsFinished().isValid(); });
            },
            20);
        std::vector<QString> results;
        for (const ThreadDataHolder& token : tokens)
            results.push_back(token.IsFinished().isValid() ? token.IsFinished().toString()
                                                           : QStringLiteral("(none)"));
        return results;
    }
    static QString RunOne(const QString& script)
    {
        const std::vector<QString> results = Run(script);
        return results.size() == 1 ? results[0] : QStringLiteral("(%1 results)").arg(results.size());
    }
};

#define OPEN(controller, display, page)                                                                      \
    const Controller controller = Open(display, QStringLiteral(page));                                       \
    ASSERT_TRUE(controller && controller->WindowNumber() != 0)

TEST(CustomPromptResize, WindowValues)
{
    const QRectF current(50, 60, 640, 480);
    const QRectF screen(0, 0, 1000, 800);
    struct Case
    {
        std::optional<QString> value;
        QRectF expected;
    };
    const Case cases[] = {
        {std::nullopt, QRectF(350, 300, 300, 200)},
        {QStringLiteral("400,300"), QRectF(300, 250, 400, 300)},
        {QStringLiteral("abc"), QRectF(350, 300, 300, 200)},
        {QStringLiteral("10,20,400,300"), QRectF(10, 20, 400, 300)},
        // Only the width named: the rest comes from the window as it is, and nothing is centred.
        {QStringLiteral("WINDOW(Left),WINDOW(Top),500,WINDOW(Height)"), QRectF(50, 60, 500, 480)},
        {QStringLiteral("WINDOW(Width)/2,100"), QRectF(340, 350, 320, 100)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(CustomPromptWindowController::ResizedFrame(c.value, current, screen), c.expected);
    }
}

TEST_F(CustomPromptControllerTest, AnswersThePageInThePromptsScope)
{
    QV_PRIVATE_X_SERVER(display, true);
    const VariableInstanceInformation globals;
    ASSERT_TRUE(QVVariables::Set(globals, QStringLiteral("Secret PW"), QStringLiteral("hunter2"),
                                 QVVariables::kFromEngineUnitTest));
    ASSERT_TRUE(QVVariables::Set(globals, QStringLiteral("Plain"), QStringLiteral("p"),
                                 QVVariables::kFromEngineUnitTest));
    OPEN(prompt, display, "Bridge.html");
    EXPECT_EQ(prompt->WindowId(), QStringLiteral("Bridge"));
    EXPECT_EQ(prompt->AllowedSchemes(),
              (QSet<QString>{QStringLiteral("mailto"), QStringLiteral("ftp"), QStringLiteral("gopher")}));
    EXPECT_EQ(prompt->Frame(), QRectF(10, 20, 400, 300));

    struct Case
    {
        const char* script;
        QString expected;
    };
    const Case cases[] = {
        {"Quavrel.GetVariable('Secret PW')", QStringLiteral("hunter2")},
        {"document.qvvar.Secret_PW === undefined ? 'absent' : 'present'", QStringLiteral("absent")},
        {"document.qvvar.Plain", QStringLiteral("p")},
        {"Quavrel.SetVariable('Written', 'w'); Quavrel.GetVariable('Written')", QStringLiteral("w")},
        {"Quavrel.SetVariable('1bad', 'w'); Quavrel.GetVariable('1bad')", QString()},
        {"Quavrel.GetVariable(17)", QString()},
        {"Quavrel.GetDictionary('9 no', 'k')", QString()},
        {"Quavrel.ProcessTokens('<%Variable%Plain%>')", QStringLiteral("<p>")},
        {"Quavrel.Calculate('WINDOW(Width)+WINDOW(Top)')", QStringLiteral("420")},
        {"Quavrel.Calculate('1/')", QString()},
        {"Quavrel.Log('from the page')", QString()},
        {"QVPrivatePrompt('NoSuchCommand', {})", QString()},
        {"prompt('QVPAYLOADQV but no object')", QString()},
        {"({b: 1, a: 2})", QStringLiteral("{\"a\":2,\"b\":1}")},
        {"throw new Error('no')", QString()},
        {"6 * 7", QStringLiteral("42")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(RunOne(QString::fromUtf8(c.script)), c.expected);
    }
    EXPECT_EQ(QVVariables::GetConcealPassword(globals, QStringLiteral("Written")), QStringLiteral("w"));
    // The page waits for the compile filter's answer; the engine goes on meanwhile.
    EXPECT_TRUE(RunOne(QStringLiteral("Quavrel.ProcessAppleScript('return 1')"))
                    .contains(QStringLiteral("AppleScript is not available on this system")));
}

TEST_F(CustomPromptControllerTest, ButtonsGiveTheirResultsAndSubmitStoresTheFields)
{
    QV_PRIVATE_X_SERVER(display, true);
    const VariableInstanceInformation globals;
    struct Case
    {
        const char* script;
        QString result;
        bool stores;
    };
    const Case cases[] = {
        {"Quavrel.Submit('')", QStringLiteral("OK"), true},
        {"Quavrel.Submit('Save')", QStringLiteral("Save"), true},
        {"Quavrel.Cancel()", QStringLiteral("Cancel"), false},
        {"Quavrel.Cancel('Later')", QStringLiteral("Later"), false},
        // The page's own close, as the close box does: no button.
        {"window.close()", QString(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        ASSERT_TRUE(QVVariables::Set(globals, QStringLiteral("Emptied"), QStringLiteral("before"),
                                     QVVariables::kFromEngineUnitTest));
        ASSERT_TRUE(
            QVVariables::Remove(globals, QStringLiteral("My Field"), QVVariables::kFromEngineUnitTest));
        OPEN(prompt, display, "Bridge.html");
        EXPECT_FALSE(prompt->IsComplete());
        // The page filled the field from the variable; the user empties it before the button.
        EXPECT_EQ(RunOne(QStringLiteral("document.getElementsByName('Emptied')[0].value")),
                  QStringLiteral("before"));
        Run(QStringLiteral("document.getElementsByName('Emptied')[0].value = ''; ") +
            QString::fromUtf8(c.script));
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return prompt->IsComplete(); }, 20));
        EXPECT_EQ(prompt->Result(), c.result);
        const auto lives = CustomPromptWindowController::LiveControllers();
        EXPECT_TRUE(std::find(lives.begin(), lives.end(), prompt) == lives.end());
        const QString field = QVVariables::GetConcealPassword(globals, QStringLiteral("My Field"));
        const QString emptied = QVVariables::GetConcealPassword(globals, QStringLiteral("Emptied"));
        EXPECT_EQ(field, c.stores ? QStringLiteral("typed") : QString());
        EXPECT_EQ(emptied, c.stores ? QString() : QStringLiteral("before"));
        // A field whose name is no variable name is never stored.
        EXPECT_TRUE(QVVariables::List(globals, QVVariables::IncludeLocalVariables::Yes)
                        .filter(QRegularExpression(QStringLiteral("^1st")))
                        .isEmpty());
    }
}

TEST_F(CustomPromptControllerTest, ScriptsRunInThePromptsThatMatch)
{
    QV_PRIVATE_X_SERVER(display, true);
    OPEN(bridge, display, "Bridge.html");
    OPEN(main, display, "WindowID.html");
    ASSERT_EQ(main->WindowId(), QStringLiteral("main"));
    struct Case
    {
        QString windowId;
        std::vector<QString> titles;
    };
    const Case cases[] = {
        {QString(), {QStringLiteral("Bridge"), QStringLiteral("Window ID")}},
        {QStringLiteral("MAIN"), {QStringLiteral("Window ID")}},
        {QStringLiteral("bridge"), {QStringLiteral("Bridge")}},
        {QStringLiteral("nobody"), {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.windowId.toStdString());
        EXPECT_EQ(Run(QStringLiteral("document.title"), c.windowId), c.titles);
    }
    // A closing prompt is no longer searched.
    main->Close();
    EXPECT_EQ(Run(QStringLiteral("document.title")), std::vector<QString>{QStringLiteral("Bridge")});
}

TEST_F(CustomPromptControllerTest, APromptWhoseProgramDiedCompletesAndTheNextStartsItAgain)
{
    QV_PRIVATE_X_SERVER(display, true);
    OPEN(prompt, display, "Bridge.html");
    const pid_t first = HTMLPromptProcess::Get().Pid();
    ASSERT_GT(first, 0);
    // A script still running when the program goes gets an empty value, not none.
    std::vector<ThreadDataHolder> tokens;
    CustomPromptWindowController::ExecuteJavaScript(QStringLiteral("for (;;) {}"), QString(), tokens);
    ASSERT_EQ(tokens.size(), 1u);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return prompt->IsComplete(); }, 20));
    EXPECT_EQ(prompt->Result(), QString());
    EXPECT_FALSE(HTMLPromptProcess::Get().IsRunning());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return tokens[0].IsFinished().isValid(); }, 5));
    EXPECT_EQ(tokens[0].IsFinished().toString(), QString());

    OPEN(again, display, "Plain.html");
    EXPECT_NE(HTMLPromptProcess::Get().Pid(), first);
    EXPECT_EQ(RunOne(QStringLiteral("document.title")), QStringLiteral("Plain"));
}

TEST_F(CustomPromptControllerTest, PreferencesShapeEachPromptAndTheProgramsStay)
{
    QV_PRIVATE_X_SERVER(display, true);
    qputenv("DISPLAY", display.toLocal8Bit());
    struct Restore
    {
        ~Restore()
        {
            QVPreferences::Remove(QVPreferences::kWebKitOpenWindowImmediatelyID);
            QVPreferences::Remove(QVPreferences::kHTMLPromptIdleSecondsID);
        }
    } restore;
    // A page whose ready script stops never asks for its size; only the preference shows it.
    for (const bool immediately : {false, true})
    {
        SCOPED_TRACE(immediately ? "open immediately" : "shown when sized");
        QVPreferences::SetBoolean(QVPreferences::kWebKitOpenWindowImmediatelyID, immediately);
        QVResult<Controller> made = CustomPromptWindowController::New(
            TempScriptHolder::WithPath(TestSupport::Fixture(QStringLiteral("CustomPrompt/NeverSized.html"))), {});
        ASSERT_TRUE(made) << made.error().toStdString();
        const Controller prompt = *made;
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&] { return prompt->Title() == QStringLiteral("Never Sized"); }, 30));
        // Loaded and past its ready script.
        QString state;
        for (int tries = 0; tries < 200 && state != QStringLiteral("complete"); ++tries)
            state = RunOne(QStringLiteral("document.readyState"));
        ASSERT_EQ(state, QStringLiteral("complete"));
        if (immediately)
            EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return prompt->WindowNumber() != 0; }, 30));
        else
            EXPECT_EQ(prompt->WindowNumber(), 0u);
        prompt->Kill();
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return prompt->IsComplete(); }, 20));
    }

    // The program leaves by itself once its last prompt has been closed for the time the latest
    // prompt brought (the default, 30 s, would outlast the wait).
    QVPreferences::Set(QVPreferences::kHTMLPromptIdleSecondsID, 1.0);
    OPEN(prompt, display, "Plain.html");
    ASSERT_TRUE(HTMLPromptProcess::Get().IsRunning());
    prompt->Kill();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return prompt->IsComplete(); }, 20));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return !HTMLPromptProcess::Get().IsRunning(); }, 20));
}

// The engine's developer-extras preference reaches the page: its context menu, opened by a right
// click from another client, ends with the inspector, which opens the developer tools.
TEST_F(CustomPromptControllerTest, DeveloperExtrasOfferTheInspector)
{
    QV_PRIVATE_X_SERVER(display, true);
    QVPreferences::SetBoolean(QVPreferences::kWebKitDeveloperExtrasID, true);
    struct Restore
    {
        ~Restore() { QVPreferences::Remove(QVPreferences::kWebKitDeveloperExtrasID); }
    } restore;
    OPEN(prompt, display, "Plain.html");
    const QString window = QString::number(prompt->WindowNumber());
    const auto xdotool = [&](const QStringList& arguments)
    { return TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xdotool"), arguments).output.trimmed(); };
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return xdotool({QStringLiteral("getactivewindow")}) == window; }, 20));
    const pid_t program = HTMLPromptProcess::Get().Pid();
    const auto windows = [&]
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(program), QStringLiteral("--name"), QStringLiteral(".")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
            .size();
    };
    const int before = windows();
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("100"),
             QStringLiteral("150"), QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return windows() > before; }, 20)) << "no menu";
    xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")});
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            return !xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             QStringLiteral("^Developer Tools$")})
                        .isEmpty();
        },
        30));
}

} // namespace CustomPromptControllerTests
