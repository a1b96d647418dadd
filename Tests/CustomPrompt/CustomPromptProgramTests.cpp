// The HTML prompt helper program, started as the engine starts it and driven over its socket,
// under a private X server with a window manager, on fixture pages: the injected library's field
// rules, the page's window settings, navigation, synchronous requests, panels, closing, and the
// pipe's refusal of bad input.
#include <gtest/gtest.h>

#include <signal.h>

#include <map>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>

#include "Actions/Sources/AsyncNSTask.h"
#include "Actions/Sources/WebBrowserAction.h"
#include "Defines/QVVariables.h"
#include "FreshVariableStoreTest.h"
#include "HTMLPromptDriver.h"
#include "PrivateXServer.h"
#include "TestSupport.h"
#include "QVBuiltPaths.h"

using TestSupport::HTMLPromptDriver;
using json = nlohmann::json;

namespace
{
// What the engine sends at document start: the variables prelude, then the library.
std::string DocumentStartScript()
{
    QFile library(QStringLiteral(":/CustomPrompt/QVCustomPromptLibrary.js"));
    EXPECT_TRUE(library.open(QIODevice::ReadOnly));
    const QString prelude = WebBrowserAction::JavaScriptWithVariables(0, AsyncNSTask::IncludeAllVariables(), QString());
    return (prelude + QLatin1Char('\n') + QString::fromUtf8(library.readAll())).toStdString();
}

json OpenMessage(int64_t id, const QString& page)
{
    return {{"type", "Open"},
            {"id", id},
            {"path", TestSupport::Fixture(QStringLiteral("CustomPrompt/") + page).toStdString()},
            {"floating", false},
            {"transparent", false},
            {"resizable", false},
            {"hasTitle", true},
            {"script", DocumentStartScript()},
            {"reloadName", "Reload"},
            {"developerTools", false}};
}

// Opens the page and answers its first size request as the engine does: a frame, then Show.
// The Shown message, or nothing.
std::optional<json> OpenAndShow(HTMLPromptDriver& driver, int64_t id, const QString& page,
                                const json& frame = json::array({100, 100, 400, 300}))
{
    driver.Send(OpenMessage(id, page));
    if (!driver.WaitForPageMessage("InitialResizeWindow", id))
        return std::nullopt;
    driver.Send({{"type", "SetFrame"}, {"id", id}, {"frame", frame}});
    driver.Send({{"type", "Show"}, {"id", id}});
    return driver.WaitForType("Shown", id);
}

class CustomPromptProgramTest : public FreshVariableStoreTest
{
};

#define START_PROGRAM(driver, display)                                                                    \
    HTMLPromptDriver driver;                                                                              \
    ASSERT_TRUE(driver.Start(display)) << driver.Problem().toStdString()

TEST_F(CustomPromptProgramTest, FillsFieldsFromVariablesAndReadsThemForSubmitting)
{
    QV_PRIVATE_X_SERVER(display, true);
    const VariableInstanceInformation globals;
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
             {"My Field", "x"}, {"Ticked", "1"}, {"Unticked", "0"}, {"Multi", "a,b"}, {"Ignored", "y"},
             {"Notes", "long text"}})
        ASSERT_TRUE(QVVariables::Set(globals, QString::fromUtf8(name), QString::fromUtf8(value),
                                     QVVariables::kFromEngineUnitTest));
    START_PROGRAM(driver, display);
    ASSERT_TRUE(OpenAndShow(driver, 1, QStringLiteral("Fields.html")));

    const std::optional<json> submitted = driver.Evaluate(1, "QVPrivateReadAllFields()");
    ASSERT_TRUE(submitted);
    const json fields = (*submitted)["value"];
    ASSERT_TRUE(fields.is_object()) << submitted->dump();
    struct Case
    {
        const char* field;
        // What the field shows after filling (nullptr: not looked at).
        const char* shown;
        // What submitting reads (nullptr: the member is absent).
        const char* read;
    };
    const Case cases[] = {
        {"My_Field", "x", "x"},
        {"Ticked", nullptr, "1"},
        {"Unticked", nullptr, "0"},
        {"Group", nullptr, nullptr},
        {"Multi", nullptr, "a,b"},
        {"KeptEmptyIgnore", "kept", "kept"},
        {"SkippedIgnore", "skipped", nullptr},
        {"Ignored", "original", nullptr},
        {"Notes", "long text", "long text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        if (c.shown)
        {
            const std::optional<json> shown =
                driver.Evaluate(1, std::string("document.getElementsByName('") + c.field + "')[0].value");
            ASSERT_TRUE(shown);
            EXPECT_EQ((*shown)["text"], c.shown);
        }
        if (c.read)
            EXPECT_EQ(fields.value(c.field, json()), c.read);
        else
            EXPECT_FALSE(fields.contains(c.field));
    }
    // Nothing the page does not know becomes a field.
    for (const auto& [name, value] : fields.items())
        EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](const Case& c) { return name == c.field; }))
            << name;

    // A page's submit reaches the engine as its message, the button text with it.
    ASSERT_TRUE(driver.Evaluate(1, "Quavrel.Submit('Save')"));
    const std::optional<json> submit = driver.WaitForPageMessage("Submit", 1);
    ASSERT_TRUE(submit);
    EXPECT_EQ((*submit)["body"], json::array({"Submit", "Save"}));
}

TEST_F(CustomPromptProgramTest, PostsTheWindowSettingsOfThePage)
{
    QV_PRIVATE_X_SERVER(display, true);
    START_PROGRAM(driver, display);
    struct Case
    {
        const char* page;
        std::vector<json> bodies;
    };
    const Case cases[] = {
        {"Width.html", {json::array({"InitialResizeWindow", "WINDOW(Left),WINDOW(Top),500,WINDOW(Height)"})}},
        {"WindowID.html",
         {json::array({"InitialWindowID", "main"}), json::array({"InitialSetAllowedSchemes", "http, https"}),
          json::array({"InitialResizeWindow", nullptr})}},
        {"Plain.html", {json::array({"InitialResizeWindow", nullptr})}},
        {"NoTitle.html", {json::array({"InitialResizeWindow", "320,200"})}},
    };
    int64_t id = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.page);
        ++id;
        const size_t from = driver.Received().size();
        driver.Send(OpenMessage(id, QString::fromUtf8(c.page)));
        size_t at = 0;
        ASSERT_TRUE(driver.WaitForPageMessage("InitialResizeWindow", id, from, &at));
        std::vector<json> bodies;
        for (size_t i = from; i <= at; ++i)
        {
            const json& m = driver.Received()[i];
            if (m["type"] == "Message" && m["id"] == id)
            {
                bodies.push_back(m["body"]);
                // Each message says where the window is, for WINDOW(…) in the engine's sizing.
                EXPECT_TRUE(m["frame"].is_array() && m["frame"].size() == 4) << m.dump();
            }
        }
        EXPECT_EQ(bodies, c.bodies);
        // The window title follows the page's, "Untitled" for a page without one.
        const std::optional<json> title = driver.Evaluate(id, "document.title");
        ASSERT_TRUE(title);
        const std::string expected = (*title)["text"] == "" ? "Untitled" : (*title)["text"].get<std::string>();
        EXPECT_TRUE(driver.WaitFor([&](const json& m) { return m["type"] == "Title" && m["id"] == id; }, from));
        const auto last = std::find_if(driver.Received().rbegin(), driver.Received().rend(),
                                       [&](const json& m) { return m["type"] == "Title" && m["id"] == id; });
        ASSERT_NE(last, driver.Received().rend());
        EXPECT_EQ((*last)["title"], expected);
    }
    // None was shown: that waits for the engine's Show.
    for (const json& m : driver.Received())
        EXPECT_NE(m["type"], "Shown");
}

TEST_F(CustomPromptProgramTest, LinksOutsideTheAllowedSchemesGoToTheEngine)
{
    QV_PRIVATE_X_SERVER(display, true);
    START_PROGRAM(driver, display);
    ASSERT_TRUE(OpenAndShow(driver, 1, QStringLiteral("Plain.html")));
    const std::string web = "https://example.invalid/page?q=1";
    const auto follow = [&](const std::string& url)
    {
        return driver.Evaluate(1, "var a = document.createElement('a'); a.href = '" + url +
                                      "'; document.body.appendChild(a); a.click(); 1");
    };

    // https is not allowed yet: the engine is asked to open it, and the page stays.
    size_t from = driver.Received().size();
    ASSERT_TRUE(follow(web));
    const std::optional<json> open = driver.WaitForType("OpenURL", 1, from);
    ASSERT_TRUE(open);
    EXPECT_EQ((*open)["url"], web);
    std::optional<json> location = driver.Evaluate(1, "location.href");
    ASSERT_TRUE(location);
    // The page is served from its own folder, under the prompt's own name.
    EXPECT_EQ((*location)["text"], "qvprompt://p1/Plain.html");
    // It reads no file by a file address (it could read any before), nor outside its folder.
    for (const std::string& outside :
         {std::string("file:///etc/hostname"), std::string("../Engine/macro_file.py"),
          QUrl::fromLocalFile(TestSupport::Fixture(QStringLiteral("CustomPrompt/Width.html"))).toString().toStdString()})
    {
        const std::optional<json> refused = driver.Evaluate(
            1, "var x = new XMLHttpRequest(); try { x.open('GET', '" + outside +
                   "', false); x.send(); 'read ' + x.responseText.length } catch (e) { 'refused ' + e }");
        ASSERT_TRUE(refused);
        EXPECT_TRUE((*refused)["text"].get<std::string>().starts_with("refused")) << outside << ": " << (*refused)["text"];
    }

    // A file link is always followed; the new page sizes its window again and takes the title,
    // but the window is not shown a second time.
    from = driver.Received().size();
    ASSERT_TRUE(follow(QUrl::fromLocalFile(TestSupport::Fixture(QStringLiteral("CustomPrompt/Width.html"))).toString().toStdString()));
    const std::optional<json> resize = driver.WaitForPageMessage("InitialResizeWindow", 1, from);
    ASSERT_TRUE(resize);
    EXPECT_EQ((*resize)["body"][1], "WINDOW(Left),WINDOW(Top),500,WINDOW(Height)");
    EXPECT_TRUE(driver.WaitFor([](const json& m) { return m["type"] == "Title" && m["title"] == "Width"; }, from));
    driver.Send({{"type", "Show"}, {"id", 1}});

    // Once https is allowed, the view follows the link itself (to the address's error page, as
    // there is no network here) and the engine is not asked.
    driver.Send({{"type", "AllowedSchemes"}, {"id", 1}, {"schemes", {"HTTPS"}}});
    from = driver.Received().size();
    ASSERT_TRUE(follow(web));
    ASSERT_TRUE(driver.WaitForPageMessage("InitialResizeWindow", 1, from));
    location = driver.Evaluate(1, "location.protocol");
    ASSERT_TRUE(location);
    EXPECT_NE((*location)["text"], "file:");
    EXPECT_EQ(std::count_if(driver.Received().begin(), driver.Received().end(),
                            [](const json& m) { return m["type"] == "Shown"; }),
              1);
    EXPECT_EQ(std::count_if(driver.Received().begin(), driver.Received().end(),
                            [](const json& m) { return m["type"] == "OpenURL"; }),
              1);
}

TEST_F(CustomPromptProgramTest, RequestsWaitForTheEngineAndPanelsAnswerAtOnce)
{
    QV_PRIVATE_X_SERVER(display, true);
    START_PROGRAM(driver, display);
    ASSERT_TRUE(OpenAndShow(driver, 1, QStringLiteral("Plain.html")));

    // The page's call returns the engine's reply, synchronously, within the same script.
    driver.Send({{"type", "Evaluate"}, {"id", 1}, {"token", "get"}, {"script", "'got ' + Quavrel.GetVariable('A')"}});
    const std::optional<json> request = driver.WaitForType("Request", 1);
    ASSERT_TRUE(request);
    const json payload = json::parse((*request)["prompt"].get<std::string>());
    EXPECT_EQ(payload, (json{{"QVPAYLOADQV", 1}, {"command", "GetVariable"}, {"variable", "A"}}));
    EXPECT_EQ((*request)["frame"], json::array({100, 100, 400, 300}));
    driver.Send({{"type", "Reply"}, {"id", 1}, {"request", (*request)["request"]}, {"value", "the value"}});
    const std::optional<json> result =
        driver.WaitFor([](const json& m) { return m["type"] == "ScriptResult" && m["token"] == "get"; });
    ASSERT_TRUE(result);
    EXPECT_EQ((*result)["text"], "got the value");

    struct Case
    {
        const char* script;
        const char* logged;
        const char* result;
    };
    const Case cases[] = {
        {"String(alert('hello'))", "Custom HTML Prompt Alert: hello", "undefined"},
        {"String(confirm('sure?'))", "Custom HTML Prompt Confirm: sure?", "false"},
        {"String(prompt('plain'))", "Custom HTML Prompt Prompt: plain", "null"},
        {"String(Quavrel.SetVariable('A', 'b'))", nullptr, "undefined"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        const size_t from = driver.Received().size();
        driver.Send({{"type", "Evaluate"}, {"id", 1}, {"token", c.script}, {"script", c.script}});
        if (!c.logged)
        {
            const std::optional<json> set = driver.WaitForType("Request", 1, from);
            ASSERT_TRUE(set);
            driver.Send({{"type", "Reply"}, {"id", 1}, {"request", (*set)["request"]}, {"value", nullptr}});
        }
        const std::optional<json> answer =
            driver.WaitFor([&](const json& m) { return m["type"] == "ScriptResult" && m["token"] == c.script; }, from);
        ASSERT_TRUE(answer);
        EXPECT_EQ((*answer)["text"], c.result);
        if (c.logged)
        {
            EXPECT_TRUE(driver.WaitFor([&](const json& m) { return m["type"] == "Log" && m["text"] == c.logged; }, from));
        }
    }
}

TEST_F(CustomPromptProgramTest, ClosesWhenThePageAsksOrItsRendererDies)
{
    QV_PRIVATE_X_SERVER(display, true);
    START_PROGRAM(driver, display);
    ASSERT_TRUE(OpenAndShow(driver, 1, QStringLiteral("Plain.html")));

    // window.close: the program tells the engine the close began and when it ended.
    size_t closing = 0, closed = 0;
    ASSERT_TRUE(driver.Evaluate(1, "window.close(); 1"));
    ASSERT_TRUE(driver.WaitForType("Closing", 1, 0, &closing));
    ASSERT_TRUE(driver.WaitForType("Closed", 1, 0, &closed));
    EXPECT_LT(closing, closed);

    // A renderer that dies ends its prompt; the program stays for the next one.
    ASSERT_TRUE(OpenAndShow(driver, 2, QStringLiteral("Plain.html")));
    ASSERT_TRUE(driver.Evaluate(2, "1"));
    // The renderer is a descendant of the program (under the web engine's zygote); the only one
    // left, as the first prompt's page has gone.
    std::map<pid_t, pid_t> parents;
    std::map<pid_t, QByteArray> commands;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
    {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        const QByteArray stat = TestSupport::ReadFile(QStringLiteral("/proc/%1/stat").arg(entry));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents[pid] = pid_t(fields[1].toInt());
        commands[pid] = TestSupport::ReadFile(QStringLiteral("/proc/%1/cmdline").arg(entry));
    }
    const auto descends = [&](pid_t pid)
    {
        for (int depth = 0; depth < 8 && pid > 1; ++depth)
        {
            pid = parents.count(pid) ? parents[pid] : 0;
            if (pid == driver.Pid())
                return true;
        }
        return false;
    };
    std::vector<pid_t> renderers;
    for (const auto& [pid, command] : commands)
    {
        if (command.contains("--type=renderer") && descends(pid))
            renderers.push_back(pid);
    }
    ASSERT_FALSE(renderers.empty());
    const size_t from = driver.Received().size();
    for (pid_t renderer : renderers)
        ::kill(renderer, SIGKILL);
    EXPECT_TRUE(driver.WaitForType("Closed", 2, from));
    EXPECT_FALSE(driver.AtEnd());
}

TEST_F(CustomPromptProgramTest, BadPipeInputClosesThePipeAndEndsTheProgram)
{
    QV_PRIVATE_X_SERVER(display, true);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    const uint32_t tooLong = 70u * 1024 * 1024;
    const Case cases[] = {
        {"70 MiB announced",
         std::string{char(tooLong >> 24), char((tooLong >> 16) & 0xFF), char((tooLong >> 8) & 0xFF), char(tooLong & 0xFF)} +
             std::string(1024, 'x')},
        {"invalid JSON", std::string{0, 0, 0, 5} + "{nope"},
        {"not an object", std::string{0, 0, 0, 2} + "[]"},
        {"an unknown type", *JSONMessageFramer::Frame({{"type", "Explode"}, {"id", 1}})},
    };
    bool first = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        START_PROGRAM(driver, display);
        // With a page open the first time; the web engine starts only for a page, so the other
        // cases skip it.
        if (std::exchange(first, false))
        {
            driver.Send(OpenMessage(1, QStringLiteral("Plain.html")));
            ASSERT_TRUE(driver.WaitForPageMessage("InitialResizeWindow", 1));
        }
        driver.SendBytes(c.bytes);
        EXPECT_EQ(driver.WaitForExit(), 0);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return driver.AtEnd(); }));
    }
}

TEST_F(CustomPromptProgramTest, EngineClosingItsEndEndsTheProgram)
{
    QV_PRIVATE_X_SERVER(display, true);
    START_PROGRAM(driver, display);
    ASSERT_TRUE(OpenAndShow(driver, 1, QStringLiteral("Plain.html")));
    ::shutdown(driver.Socket(), SHUT_WR);
    EXPECT_EQ(driver.WaitForExit(), 0);
}

// An X tool run against the private display, as another client of it; its output.
QString RunX(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The real run: the program started as the engine starts it, its window found by the id it
// reports, typed into and submitted from outside with XTEST, and pictured as the X server has it.
TEST_F(CustomPromptProgramTest, TypedIntoFromOutsideAndSubmitted)
{
    QV_PRIVATE_X_SERVER(display, true);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    START_PROGRAM(driver, display);
    driver.Send(OpenMessage(1, QStringLiteral("Form.html")));
    const std::optional<json> resize = driver.WaitForPageMessage("InitialResizeWindow", 1);
    ASSERT_TRUE(resize);
    EXPECT_EQ((*resize)["body"][1], "300,120");
    driver.Send({{"type", "SetFrame"}, {"id", 1}, {"frame", {200, 150, 300, 120}}});
    driver.Send({{"type", "Show"}, {"id", 1}});
    const std::optional<json> shown = driver.WaitForType("Shown", 1);
    ASSERT_TRUE(shown);
    const QString window = QString::number((*shown)["window"].get<uint64_t>());
    EXPECT_TRUE(driver.WaitFor([](const json& m) { return m["type"] == "Title" && m["title"] == "Your Name"; }));

    // The window manager has made it the active window, and the page's autofocus field has the
    // keyboard.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return RunX(display, QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}) == window; }, 20));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            const std::optional<json> focused = driver.Evaluate(1, "document.activeElement.name");
            return focused && (*focused)["text"] == "Name";
        },
        20));
    const QString geometry =
        RunX(display, QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
    EXPECT_TRUE(geometry.contains(QLatin1String("Geometry: 300x120"))) << geometry.toStdString();

    RunX(display, QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                              QStringLiteral("Ada")});
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            const std::optional<json> typed = driver.Evaluate(1, "document.getElementsByName('Name')[0].value");
            return typed && (*typed)["text"] == "Ada";
        },
        20));
    QDir().mkpath(QString::fromUtf8(QV_SCREENS_DIR));
    RunX(display, QStringLiteral("import"),
         {QStringLiteral("-window"), window, QString::fromUtf8(QV_SCREENS_DIR) + QStringLiteral("/CustomPromptWindow.png")});
    EXPECT_TRUE(QFileInfo::exists(QString::fromUtf8(QV_SCREENS_DIR) + QStringLiteral("/CustomPromptWindow.png")));

    RunX(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    const std::optional<json> submit = driver.WaitForPageMessage("Submit", 1);
    ASSERT_TRUE(submit);
    EXPECT_EQ((*submit)["body"], json::array({"Submit", nullptr}));
    const std::optional<json> fields = driver.Evaluate(1, "QVPrivateReadAllFields()");
    ASSERT_TRUE(fields);
    EXPECT_EQ((*fields)["value"], (json{{"Name", "Ada"}}));

    // The engine closes it after storing the fields; the program stays for the next prompt.
    driver.Send({{"type", "Close"}, {"id", 1}});
    EXPECT_TRUE(driver.WaitForType("Closed", 1));
    // Unmapped or destroyed: either way no longer viewable.
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return !RunX(display, QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).contains(QLatin1String("IsViewable")); },
        20));
    EXPECT_FALSE(driver.AtEnd());
}

// The page's context menu, opened by a right click from another client and chosen from by keys:
// the first item that can be chosen reloads the page unless it is the one titled as the
// engine's reload name, and the last opens the developer tools only when the engine asked for
// them (otherwise it is the page source, which opens nothing here).
TEST_F(CustomPromptProgramTest, ContextMenuLeavesOutReloadAndOffersTheInspectorOnlyWhenAsked)
{
    QV_PRIVATE_X_SERVER(display, true);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    struct Case
    {
        bool developerTools;
        const char* reloadName;
        const char* key; // "Down": the first item; "Up": the last
        bool reloads;
        bool inspects;
    };
    const Case cases[] = {
        {false, "Reload", "Down", false, false},
        // A name no item has leaves the menu whole.
        {false, "Refresh", "Down", true, false},
        {false, "Reload", "Up", false, false},
        {true, "Reload", "Up", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.developerTools ? "developer tools, " : "") + c.reloadName + ", " + c.key);
        START_PROGRAM(driver, display);
        json open = OpenMessage(1, QStringLiteral("Plain.html"));
        open["developerTools"] = c.developerTools;
        open["reloadName"] = c.reloadName;
        driver.Send(open);
        size_t first = 0;
        ASSERT_TRUE(driver.WaitForPageMessage("InitialResizeWindow", 1, 0, &first));
        driver.Send({{"type", "SetFrame"}, {"id", 1}, {"frame", {200, 150, 400, 300}}});
        driver.Send({{"type", "Show"}, {"id", 1}});
        const std::optional<json> shown = driver.WaitForType("Shown", 1);
        ASSERT_TRUE(shown);
        const QString window = QString::number((*shown)["window"].get<uint64_t>());
        ASSERT_TRUE(TestSupport::RunMainLoopUntil(
            [&] { return RunX(display, QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}) == window; },
            20));
        const auto programWindows = [&]
        {
            return RunX(display, QStringLiteral("xdotool"),
                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                         QString::number(driver.Pid()), QStringLiteral("--name"), QStringLiteral(".")})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .size();
        };
        const int before = programWindows();
        RunX(display, QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("200"),
              QStringLiteral("200"), QStringLiteral("click"), QStringLiteral("3")});
        // The menu is up (a window more of the program's) before the keys go to it.
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return programWindows() > before; }, 20));
        RunX(display, QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromUtf8(c.key), QStringLiteral("Return")});
        if (!c.inspects)
            ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return programWindows() == before; }, 20))
                << "the menu stayed";
        else
            EXPECT_TRUE(TestSupport::RunMainLoopUntil(
                [&]
                {
                    return !RunX(display, QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                  QStringLiteral("^Developer Tools$")})
                                .isEmpty();
                },
                30));
        if (c.reloads)
        {
            EXPECT_TRUE(driver.WaitForPageMessage("InitialResizeWindow", 1, first + 1));
        }
        // Whatever was chosen has happened by the time the page answers again.
        ASSERT_TRUE(driver.Evaluate(1, "document.title"));
        if (!c.reloads)
        {
            const auto again = std::find_if(driver.Received().begin() + std::ptrdiff_t(first + 1), driver.Received().end(),
                                            [](const json& m) { return m["type"] == "Message" && m["body"][0] == "InitialResizeWindow"; });
            EXPECT_TRUE(again == driver.Received().end()) << "the page was reloaded";
        }
    }
}

// The engine never carries the web engine: only the helper links it.
TEST(CustomPromptProgram, OnlyTheHelperLinksTheWebEngine)
{
    struct Case
    {
        QString program;
        bool links;
    };
    const Case cases[] = {{TestSupport::EngineProgram(), false}, {QString::fromUtf8(QV_HTMLPROMPT_PROGRAM), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.program.toStdString());
        QProcess ldd;
        ldd.start(QStringLiteral("ldd"), {c.program});
        ASSERT_TRUE(ldd.waitForFinished(30000));
        const QByteArray libraries = ldd.readAllStandardOutput();
        ASSERT_FALSE(libraries.isEmpty());
        EXPECT_EQ(libraries.contains("libQt6WebEngine"), c.links);
    }
}
} // namespace
