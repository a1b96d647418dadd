// The browser interfaces, the page operations and the browser control action against a headless
// Chromium of the test's own, started with a DevTools port on loopback and a temporary profile,
// on pages written to the test's folder: tabs and their wrapping, URLs with awkward characters,
// link matching, XPaths into frames, fields, check boxes and radio groups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "Actions/ActionTestSupport.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Web/ASetSafariCheckbox.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Web/ASafariControl.h"
#include "Actions/Sources/WebBrowserAction.h"
#include "Actions/Sources/WebBrowserInterface.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVUserNotifications.h"
#include "OutsidePrograms.h"
#include "Platform/BrowserDevTools.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "DesktopTestSupport.h"
#include "TestSupport.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "XCAF/XErrorHandler.h"

using TestSupport::OutsideProgram;

namespace BrowserTests
{
const QString kFormPage = QStringLiteral(R"(<html><head><title>Form Page</title></head><body>
<a id="Alpha" href="#alpha">First link</a>
<a href="#beta">Second   link</a>
<form action="done.html" method="get">
<textarea name="who">start</textarea>
<input type="checkbox" name="box" checked>
<input type="radio" name="it's &quot;odd&quot;" value="a">
<input type="radio" name="it's &quot;odd&quot;" value="b" checked>
<input type="radio" name="lone" value="only">
</form>
<iframe srcdoc="<p id=x>zero</p>"></iframe><iframe srcdoc="<input id=deep value='in frame one'>"></iframe>
</body></html>)");

// A headless Chromium for the whole suite; tests skip with the reason when it cannot start.
class Browser
{
public:
    static Browser& Get()
    {
        static Browser* browser = new Browser;
        return *browser;
    }
    bool Running() const { return !mEndpoint.isEmpty(); }
    const QString& Reason() const { return mReason; }
    QString PageURL(const QString& name) const { return QUrl::fromLocalFile(mPages.filePath(name)).toString(); }

    void Stop()
    {
        if (mProcess.state() != QProcess::NotRunning)
        {
            mProcess.kill();
            mProcess.waitForFinished(5000);
        }
    }

private:
    Browser()
    {
        const QString program = QStandardPaths::findExecutable(OutsideProgram("chromium"));
        if (program.isEmpty())
        {
            mReason = QStringLiteral("chromium is not installed");
            return;
        }
        Write(QStringLiteral("form.html"), kFormPage);
        Write(QStringLiteral("frame.html"), QStringLiteral("<html><body><p id=\"x\">zero</p></body></html>"));
        Write(QStringLiteral("frame2.html"),
              QStringLiteral("<html><body><input id=\"deep\" value=\"in frame one\"></body></html>"));
        Write(QStringLiteral("done.html"), QStringLiteral("<html><head><title>Done</title></head></html>"));
        mProcess.setProgram(program);
        mProcess.setArguments({QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                               QStringLiteral("--disable-gpu"), QStringLiteral("--password-store=basic"),
                               QStringLiteral("--remote-debugging-port=0"),
                               QStringLiteral("--remote-debugging-address=127.0.0.1"),
                               QStringLiteral("--user-data-dir=") + mProfile.path(), QStringLiteral("about:blank")});
        mProcess.start();
        // The suite's browser lives until the process ends; it must not outlive it.
        std::atexit([] { Browser::Get().Stop(); });
        QString seen;
        const QRegularExpression listening(QStringLiteral("DevTools listening on ws://127\\.0\\.0\\.1:(\\d+)/"));
        TestSupport::RunMainLoopUntil(
            [&]
            {
                seen += QString::fromUtf8(mProcess.readAllStandardError());
                return listening.match(seen).hasMatch() || mProcess.state() == QProcess::NotRunning;
            },
            30);
        const QRegularExpressionMatch match = listening.match(seen);
        if (!match.hasMatch())
        {
            mReason = QStringLiteral("chromium did not open its DevTools port");
            return;
        }
        mEndpoint = QStringLiteral("127.0.0.1:") + match.captured(1);
    }
    void Write(const QString& name, const QString& text)
    {
        QFile file(mPages.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
    }

public:
    QString mEndpoint;

private:
    QString mReason;
    QTemporaryDir mProfile;
    QTemporaryDir mPages;
    QProcess mProcess;
};

class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Browser& browser = Browser::Get();
        if (!browser.Running())
        {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << browser.Reason().toStdString();
            GTEST_SKIP() << browser.Reason().toStdString();
        }
        QVPreferences::Set(QVPreferences::kBrowserDevToolsEndpointID, browser.mEndpoint);
        // Evaluations after a cold start, or on a busy machine, take longer than the engine's
        // default wait. The setting is a number: stored as text it would read as that default.
        QVPreferences::Set(QVPreferences::kTokenTimeoutID, 10.0f);
    }

    // Starts a change and waits for its reply.
    static QString Change(const std::function<void(WebBrowserAction&, unsigned long long)>& start,
                          std::optional<QString>* error = nullptr)
    {
        WebBrowserAction browser(WebBrowserInterface::GoogleChrome());
        ThreadDataHolder holder;
        start(browser, holder.Start());
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return holder.IsFinished().isValid(); }, 20));
        if (error)
            *error = holder.GetError();
        return holder.IsFinished().toString();
    }

    static WebBrowserAction Chrome() { return WebBrowserAction(WebBrowserInterface::GoogleChrome()); }

    // Opens the form page in a new tab and waits until it has loaded.
    static void OpenForm()
    {
        ASSERT_EQ(Change([](WebBrowserAction& b, auto t) { b.NewTab(t, Browser::Get().PageURL("form.html")); }),
                  "GOOD");
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return Chrome().Title() == "Form Page" && Chrome().IsComplete(); }, 20));
    }
};

TEST(BrowserInterfaces, NamesBundleIdentifiersAndTheMissingFamily)
{
    QVariantMap stored{{"WebBrowser", "Google Chrome"}};
    EXPECT_EQ(WebBrowserInterface::InitializeFromDictionary(stored), WebBrowserInterface::GoogleChrome());
    QVPreferences::Set(QVPreferences::kBrowserGoogleChromeNameID, QStringLiteral("Chromium"));
    EXPECT_EQ(WebBrowserInterface::InitializeFromDictionary(stored), WebBrowserInterface::Safari());
    QVPreferences::Remove(QVPreferences::kBrowserGoogleChromeNameID);
    EXPECT_EQ(WebBrowserInterface::InitializeFromDictionary({}), WebBrowserInterface::Safari());
    EXPECT_EQ(WebBrowserInterface::FromName("Front Browser"), WebBrowserInterface::FrontBrowser());

    const qsizetype builtIn = FrontBrowserInterface::BundleIDs().size();
    QVPreferences::Set(QVPreferences::kAdditionalWebBrowserBundleIDsID, QStringLiteral("  one, two ,three  "));
    const QStringList ids = FrontBrowserInterface::BundleIDs();
    EXPECT_EQ(ids.mid(builtIn), (QStringList{"one", "two", "three"}));
    QVPreferences::Set(QVPreferences::kAdditionalWebBrowserBundleIDsID, QStringLiteral(" \t "));
    EXPECT_EQ(FrontBrowserInterface::BundleIDs().size(), builtIn);
    EXPECT_TRUE(FrontBrowserInterface::BundleIDisSafari("com.apple.SafariTechnologyPreview"));
    EXPECT_FALSE(FrontBrowserInterface::BundleIDisSafari("chromium"));

    // The Safari family has nothing to drive here: every operation says so.
    WebBrowserAction safari(WebBrowserInterface::Safari());
    EXPECT_EQ(safari.StringByExecutingWithSource(WebBrowserInterface::Safari()->GetDoTabCount()),
              "QVERROR:Safari is not available on this system");
    EXPECT_EQ(safari.JavascriptValue("1+1"), "");
}

TEST(BrowserInterfaces, OnlyLoopbackEndpointsAreContacted)
{
    struct Case
    {
        const char* endpoint;
        bool accepted;
    } cases[] = {{"127.0.0.1:9222", true}, {"localhost:9222", true}, {"[::1]:9", true}, {"127.8.0.1:80", true},
                 {"10.0.0.1:9222", false}, {"example.com:9222", false}, {"127.0.0.1", false},
                 {"127.0.0.1:0", false},   {"127.0.0.1:70000", false}, {"", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.endpoint);
        EXPECT_EQ(Platform::BrowserDevTools::LoopbackEndpoint(c.endpoint).ok(), c.accepted);
    }
    QVPreferences::Set(QVPreferences::kBrowserDevToolsEndpointID, QStringLiteral("192.168.1.1:9222"));
    WebBrowserAction chrome(WebBrowserInterface::GoogleChrome());
    EXPECT_FALSE(chrome.IsRunning());
    EXPECT_EQ(chrome.JavascriptValue("1"), "Not Running");
    EXPECT_EQ(chrome.DocumentURL(), "Not Running");
}

TEST(BrowserInterfaces, DevToolsMessagesAreReadStrictly)
{
    struct Case
    {
        const char* text;
        bool ok;
        qint64 id;
    } cases[] = {{R"({"id":3,"result":{"a":1}})", true, 3},
                 {R"({"id":4,"error":{"message":"nope"}})", true, 4},
                 {R"({"method":"Target.targetDestroyed","params":{}})", true, 0},
                 {R"({"id":0,"result":{}})", false, 0},
                 {R"({"id":1.5,"result":{}})", false, 0},
                 {R"({"id":2})", false, 0},
                 {R"([1,2])", false, 0},
                 {R"({"params":{}})", false, 0},
                 {"not json", false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        QVResult<Platform::BrowserDevTools::Message> message = Platform::BrowserDevTools::ParseMessage(c.text);
        ASSERT_EQ(message.ok(), c.ok);
        if (c.ok)
        {
            EXPECT_EQ(message.value().id, c.id);
        }
    }
}

// A command's text is exactly the JSON object of its parts, whatever a session id or a method
// holds: nothing the browser hands back can add members to the next command.
TEST(BrowserInterfaces, CommandsAreWrittenAsTheirOwnJSONObject)
{
    const QJsonObject params{{QStringLiteral("expression"), QStringLiteral("a \"b\" \\ \n\u00e9")},
                             {QStringLiteral("returnByValue"), true}};
    struct Case
    {
        const char* name;
        qint64 id;
        QString method;
        QString sessionId;
    } cases[] = {
        {"plain", 1, QStringLiteral("Runtime.evaluate"), QStringLiteral("5A1B2C")},
        {"no session", 9007199254740991, QStringLiteral("Target.getTargets"), QString()},
        {"a quote that would close the text", 2, QStringLiteral("Page.navigate"),
         QStringLiteral("x\",\"method\":\"Browser.close")},
        {"backslashes and control characters", 3, QStringLiteral("M\\\"\t\u0001"), QStringLiteral("\r\n\u001f\\")},
        {"beyond ASCII", 4, QStringLiteral("Runtime.evaluate"), QStringLiteral("\u00e9\u4e2d\U0001F600")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString text = Platform::BrowserDevTools::CommandText(c.id, c.method, params, c.sessionId);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
        QJsonObject expected{{QStringLiteral("id"), double(c.id)},
                             {QStringLiteral("method"), c.method},
                             {QStringLiteral("params"), params}};
        if (!c.sessionId.isEmpty())
            expected.insert(QStringLiteral("sessionId"), c.sessionId);
        EXPECT_EQ(document.object(), expected) << text.toStdString();
    }
}

TEST_F(BrowserTest, TabsOpenWrapAndAnswerTheirURL)
{
    ASSERT_EQ(Change([](WebBrowserAction& b, auto t) { b.NewWindow(t, QString()); }), "GOOD");
    const QString awkward = Browser::Get().PageURL("done.html") + QStringLiteral("?q=\"a\\b\nc");
    ASSERT_EQ(Change([&](WebBrowserAction& b, auto t) { b.NewTab(t, awkward); }), "GOOD");
    // The quote and backslash reach the browser as the URL's own characters (its parser drops
    // the line feed, as it does for a typed URL).
    EXPECT_EQ(QUrl(Chrome().DocumentURL()).query(QUrl::FullyDecoded), QStringLiteral("q=\"a\\bc"))
        << Chrome().DocumentURL().toStdString();
    ASSERT_EQ(Change([](WebBrowserAction& b, auto t) { b.NewTab(t, Browser::Get().PageURL("done.html")); }), "GOOD");
    EXPECT_EQ(Chrome().TabCount(), 3);
    // Tabs keep the order DevTools lists them in; stepping past either end wraps.
    struct Step
    {
        int select;
        int direction;
        int expected;
    } steps[] = {{3, 1, 1}, {1, -1, 3}, {1, 1, 2}, {2, -1, 1}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.select);
        ASSERT_EQ(Change([&](WebBrowserAction& b, auto t) { b.SelectTab(t, step.select); }), "GOOD");
        EXPECT_EQ(Chrome().SelectedTab(), step.select);
        ASSERT_EQ(Change([&](WebBrowserAction& b, auto t) { step.direction > 0 ? b.NextTab(t) : b.PreviousTab(t); }),
                  "GOOD");
        EXPECT_EQ(Chrome().SelectedTab(), step.expected);
    }
    ASSERT_EQ(Change([](WebBrowserAction& b, auto t) { b.SelectTab(t, 2); }), "GOOD");

    std::optional<QString> error;
    Change([](WebBrowserAction& b, auto t) { b.SelectTab(t, 0); }, &error);
    EXPECT_TRUE(error.has_value());
    EXPECT_EQ(Chrome().SelectedTab(), 2);
}

// A caller waits for its reply at most its own time-out, whatever that time-out holds, and a
// reply that never comes leaves the connection answering the next caller.
TEST_F(BrowserTest, CallsWaitAtMostTheirTimeOut)
{
    OpenForm();
    QVResult<QString> page = DevToolsBrowser(Browser::Get().mEndpoint, 10).FrontTab();
    ASSERT_TRUE(page.ok());
    Platform::BrowserDevTools& devTools = Platform::BrowserDevTools::Get();
    const QString endpoint = Browser::Get().mEndpoint;
    const QString evaluate = QStringLiteral("Runtime.evaluate");
    auto params = [](const QString& expression)
    {
        return QJsonObject{{QStringLiteral("expression"), expression},
                           {QStringLiteral("awaitPromise"), true},
                           {QStringLiteral("returnByValue"), true}};
    };
    const QString late = QStringLiteral("The browser did not answer Runtime.evaluate in time");
    struct Case
    {
        const char* name;
        QString expression;
        double timeout;
        std::optional<QString> error;
    } cases[] = {
        {"never answered", QStringLiteral("new Promise(function(){})"), 0.3, late},
        {"answered after the time-out", QStringLiteral("new Promise(function(r){ setTimeout(r, 1500, 7); })"), 0.2, late},
        {"no time at all", QStringLiteral("new Promise(function(){})"), 0, late},
        {"a negative time-out", QStringLiteral("new Promise(function(){})"), -5, late},
        {"not a number", QStringLiteral("new Promise(function(){})"), std::nan(""), late},
        {"longer than any wait", QStringLiteral("document.title"), 1e300, std::nullopt},
        {"answered after the caller stopped watching", QStringLiteral("new Promise(function(r){ setTimeout(r, 50, 7); })"),
         10, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVResult<QJsonObject> reply = devTools.Call(endpoint, evaluate, params(c.expression), page.value(), c.timeout);
        if (c.error)
        {
            ASSERT_FALSE(reply.ok());
            EXPECT_EQ(reply.error(), *c.error);
        }
        else
            ASSERT_TRUE(reply.ok()) << reply.error().toStdString();
        reply = devTools.Call(endpoint, evaluate, params(QStringLiteral("document.title")), page.value(), 10);
        ASSERT_TRUE(reply.ok()) << reply.error().toStdString();
        EXPECT_EQ(reply.value().value("result").toObject().value("value").toString(), "Form Page");
    }
}

TEST_F(BrowserTest, TheFrontBrowserFollowsTheFrontmostSupportedApplication)
{
    OpenForm();
    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    ScopedDesktop scoped(desktop);
    const qint64 safari =
        desktop->LaunchInFront({.bundleIdentifier = "com.apple.Safari", .path = "/usr/bin/true", .name = "Safari"});
    desktop->LaunchInFront({.bundleIdentifier = "Brave-Browser", .path = "/usr/bin/true", .name = "Brave"});
    WebBrowserAction front(WebBrowserInterface::FrontBrowser());
    EXPECT_EQ(WebBrowserInterface::FrontBrowser()->BundleID(), "Brave-Browser");
    EXPECT_EQ(front.Title(), "Form Page");

    // An application that is no browser in front changes nothing; Safari in front does.
    desktop->LaunchInFront({.bundleIdentifier = "org.example.Editor", .path = "/usr/bin/true", .name = "Editor"});
    EXPECT_EQ(WebBrowserInterface::FrontBrowser()->BundleID(), "Brave-Browser");
    desktop->BringToFront(safari);
    EXPECT_EQ(WebBrowserInterface::FrontBrowser()->BundleID(), "com.apple.Safari");
    EXPECT_EQ(front.StringByExecutingWithSource(WebBrowserInterface::FrontBrowser()->GetDoTabCount()),
              "QVERROR:Safari is not available on this system");
}

TEST_F(BrowserTest, LinksAreFoundByXPathTextAndId)
{
    OpenForm();
    struct Case
    {
        const char* link;
        const char* reply;
        const char* hash;
    } cases[] = {
        {"//a[@id='Alpha']", "GOOD", "#alpha"},
        {"//a[@id='Nothing']", "Link Not Found", nullptr},
        {"second link", "GOOD", "#beta"},
        {"#Alpha", "GOOD", "#alpha"},
        {"#alpha", "Link Not Found", nullptr},
        {"alpha", "GOOD", "#alpha"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.link);
        Chrome().JavascriptValue("location.hash = ''");
        EXPECT_EQ(Change([&](WebBrowserAction& b, auto t) { b.ClickLink(t, c.link); }), c.reply);
        if (c.hash)
        {
            EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return Chrome().JavascriptValue("location.hash") == c.hash; }));
        }
    }
}

TEST_F(BrowserTest, FieldsCheckboxesAndRadioGroups)
{
    OpenForm();
    WebBrowserAction chrome = Chrome();
    EXPECT_EQ(chrome.FieldValue("document.forms[0][0]"), "start");
    EXPECT_EQ(chrome.FieldValue("//FRAME1//input[@id=\"deep\"]"), "in frame one");
    EXPECT_EQ(chrome.FieldValue("//input[@name='missing']"), std::nullopt);

    const QString text = QStringLiteral("It's \"quoted\" \\ back\nline caf\u00e9 \u2603 %@");
    EXPECT_EQ(Change([&](WebBrowserAction& b, auto t) { b.SetFieldValue(t, "//textarea[@name='who']", text); }), "GOOD");
    EXPECT_EQ(chrome.FieldValue("//textarea[@name='who']"), text);
    EXPECT_EQ(Change([&](WebBrowserAction& b, auto t) { b.SetFieldValue(t, "//input[@name='gone']", "x"); }), "");

    bool checked = false;
    EXPECT_TRUE(chrome.CheckboxValue("//input[@name='box']", checked));
    EXPECT_TRUE(checked);
    EXPECT_EQ(Change([](WebBrowserAction& b, auto t) { b.SetCheckboxValue(t, "//input[@name='box']", false); }), "GOOD");
    EXPECT_TRUE(chrome.CheckboxValue("//input[@name='box']", checked));
    EXPECT_FALSE(checked);
    // What the checked property reads as decides, whatever its letter case.
    struct Reply
    {
        const char* field;
        bool checked;
    } replies[] = {{"({checked: 'FaLsE'})", false}, {"({checked: 0})", false}, {"({checked: 'true'})", true},
                   {"({checked: 1})", true}, {"({checked: 'yes'})", true}};
    for (const Reply& reply : replies)
    {
        SCOPED_TRACE(reply.field);
        checked = !reply.checked;
        EXPECT_TRUE(chrome.CheckboxValue(reply.field, checked));
        EXPECT_EQ(checked, reply.checked);
    }
    checked = true;
    EXPECT_FALSE(chrome.CheckboxValue("//input[@name='nothing']", checked));
    EXPECT_TRUE(checked); // left unchanged

    // The page's own XPath of a radio group whose name holds both quotes.
    const QString group = chrome.JavascriptValue(
        QStringLiteral("(function(){ %1 return getRadioXPath(document.forms[0][2]); })()")
            .arg(WebBrowserAction::SharedFunctions()));
    EXPECT_TRUE(group.contains("concat('it',\"'\",'s \"odd\"')")) << group.toStdString();
    EXPECT_EQ(chrome.RadioValue(group), "b");
    EXPECT_EQ(Change([&](WebBrowserAction& b, auto t) { b.SetRadioValue(t, group, "a"); }), "GOOD");
    EXPECT_EQ(chrome.RadioValue(group), "a");
    EXPECT_EQ(Change([&](WebBrowserAction& b, auto t) { b.SetRadioValue(t, group, "zz"); }), "BAD");
    EXPECT_EQ(chrome.RadioValue(group), std::nullopt);
    EXPECT_EQ(Change([](WebBrowserAction& b, auto t) { b.SetRadioValue(t, "//input[@name='lone']", "only"); }), "GOOD");
    // The editor's menus: one entry per group, link and field, with the page's own XPaths.
    QStringList radios;
    for (const WebBrowserActionMenuItems& item : chrome.GetRadioTitles())
        radios << item.xpath;
    EXPECT_EQ(radios.size(), 2);
    EXPECT_TRUE(radios.contains(group)) << radios.join(" | ").toStdString();
    QStringList links;
    for (const WebBrowserActionMenuItems& item : chrome.GetLinkTitles(true))
        links << item.name;
    EXPECT_EQ(links, (QStringList{"First link (//A[@id=\"Alpha\"])", "Second link (/HTML/BODY/A[2])"}));
    EXPECT_EQ(chrome.GetFormTitles().size(), 1);
    EXPECT_EQ(chrome.GetCheckboxTitles().size(), 1);
    EXPECT_EQ(chrome.GetValueFieldTitles().size(), 1); // the text area only
    EXPECT_EQ(Change([](WebBrowserAction& b, auto t) { b.SetRadioValue(t, "//input[@name='lone']", "other"); }), "BAD");
}

// Runs one control action as the executor would: DoAction, then polls until it completes.
struct ControlRun
{
    float saved = 0;
    bool failed = false;
};
ControlRun RunControl(ASafariControl& action)
{
    ControlRun run;
    run.saved = action.DoAction();
    if (!action.ThisActionHasFailed())
    {
        EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return action.IsActionCompleted(); }, 20));
    }
    run.failed = action.ThisActionHasFailed();
    return run;
}

std::unique_ptr<ASafariControl> Control(const char* command, const QString& argument)
{
    std::unique_ptr<HBaseAction> loaded = Load(QVariantMap{{"MacroActionType", "SafariControl"},
                                                           {"Command", command},
                                                           {"Argument", argument},
                                                           {"WebBrowser", "Google Chrome"}});
    return std::unique_ptr<ASafariControl>(dynamic_cast<ASafariControl*>(loaded.release()));
}

TEST_F(BrowserTest, ControlActionRoundsTabsAndWaitsForCompletePages)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Change([](WebBrowserAction& b, auto t) { b.NewTab(t, Browser::Get().PageURL("done.html")); }), "GOOD");
    auto select = Control("SelectTab", "2.5");
    ASSERT_TRUE(select);
    EXPECT_FALSE(RunControl(*select).failed);
    EXPECT_EQ(Chrome().SelectedTab(), 3);
    select->SetArgument("-2.5");
    EXPECT_TRUE(RunControl(*select).failed); // tab -3 does not exist
    select->SetArgument("two");
    EXPECT_TRUE(RunControl(*select).failed);

    auto open = Control("SetDocumentURL", Browser::Get().PageURL("form.html"));
    EXPECT_FALSE(RunControl(*open).failed);
    auto wait = Control("WaitForComplete", "0");
    EXPECT_FALSE(RunControl(*wait).failed);
    EXPECT_EQ(Chrome().Title(), "Form Page");

    auto click = Control("ClickLink", "no such link");
    EXPECT_TRUE(RunControl(*click).failed);
    auto submit = Control("SubmitForm", "document.forms[0]");
    EXPECT_FALSE(RunControl(*submit).failed);
    EXPECT_TRUE(RunControl(*wait).failed == false);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([] { return Chrome().Title() == "Done"; }, 20));

    // A command that is not in the table cannot be loaded.
    EXPECT_THROW(Control("OpenEverything", ""), XException);
    QVariantMap saved;
    select->SaveToDictionary(saved);
    EXPECT_EQ(saved.value("Command"), "SelectTab");
    EXPECT_EQ(saved.value("WebBrowser"), "Google Chrome");
    EXPECT_FALSE(saved.contains("ProcessingMode"));
}

// The form-field actions run by the executor, one list per action, on the form page.
class BrowserFormRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVVariables::Start();
        if (!Browser::Get().Running())
            GTEST_SKIP() << Browser::Get().Reason().toStdString();
        QVPreferences::Set(QVPreferences::kBrowserDevToolsEndpointID, Browser::Get().mEndpoint);
        QVPreferences::Set(QVPreferences::kTokenTimeoutID, 10.0f);
        WebBrowserAction chrome(WebBrowserInterface::GoogleChrome());
        ThreadDataHolder holder;
        chrome.NewTab(holder.Start(), Browser::Get().PageURL("form.html"));
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return holder.IsFinished().isValid(); }, 20));
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return chrome.Title() == "Form Page" && chrome.IsComplete(); }, 20));
    }

    void TearDown() override
    {
        ExecutorFixture::TearDown();
        QVVariables::Finish();
    }

    // Runs one action; the failure text, or the empty text when it succeeded.
    QString Run(QVariantMap dictionary)
    {
        dictionary.insert("WebBrowser", "Google Chrome");
        QString result = QStringLiteral("(not reached)");
        auto after = ExecutorTest::NewProbe();
        after->onDo = [&] { result = HExecuteActionListManager::ExecutingActionResult(); };
        auto list = std::make_shared<HActionList>();
        list->AppendAction(Load(dictionary));
        list->AppendAction(std::make_unique<ExecutorTest::ScriptedAction>(after, ExecutorTest::Settings{}));
        ExecutorFixture::Run(list);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [this]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            20));
        return result == QLatin1String("OK") ? QString() : result;
    }

    static QString Variable(const QString& name)
    {
        return QVVariables::GetConcealPassword(VariableInstanceInformation::FromCurrent(), name);
    }
};

TEST_F(BrowserFormRun, FieldsAreReadAndWrittenByTheFormActions)
{
    const auto scope = VariableInstanceInformation::FromCurrent();
    QVVariables::Set(scope, "Field Name", "who", QVVariables::kFromEngineAction);
    QVVariables::Set(scope, "Name Start", "7", QVVariables::kFromEngineAction);
    QVVariables::Set(scope, "Kept", "unchanged", QVVariables::kFromEngineAction);

    EXPECT_EQ(Run({{"MacroActionType", "SetVariableToSafariField"}, {"Variable", "Kept"},
                   {"Field", "//textarea[@name='%Variable%Field Name%']"}}), "");
    EXPECT_EQ(Variable("Kept"), "start");
    QVVariables::Set(scope, "Kept", "unchanged", QVVariables::kFromEngineAction);
    EXPECT_EQ(Run({{"MacroActionType", "SetVariableToSafariField"}, {"Variable", "Kept"},
                   {"Field", "//input[@name='absent']"}}),
              "Set Variable to Google Chrome Field failed to get value of field //input[@name='absent']");
    EXPECT_EQ(Variable("Kept"), "unchanged");
    EXPECT_EQ(Run({{"MacroActionType", "SetVariableToSafariField"}, {"Variable", "%Variable%Name Start%x"},
                   {"Field", "document.forms[0][0]"}}),
              "Set Variable to Google Chrome Field failed to set variable “7x” (from “%Variable%Name Start%x”)");

    const QString text = QStringLiteral("say \"hi\" it's \\ there\nnext line \u00e9\u4e2d");
    EXPECT_EQ(Run({{"MacroActionType", "SetSafariFieldToText"}, {"Text", text},
                   {"Field", "//textarea[@name='who']"}}), "");
    EXPECT_EQ(WebBrowserAction(WebBrowserInterface::GoogleChrome()).FieldValue("document.forms[0][0]"), text);
    EXPECT_EQ(Run({{"MacroActionType", "SetSafariFieldToText"}, {"Text", "x"}, {"Field", "//textarea[@name='nope']"}}),
              "Invalid result “”");

    const QString box = "//input[@name='box']";
    struct Check
    {
        const char* value;
        const char* state; // after the action; nullptr: the action fails without touching the page
    } checks[] = {{"0", "0"}, {"1", "1"}, {"0.00000001", "0"}, {"2", "1"}, {"-1", "1"}, {"0", "0"}, {"nonsense(", nullptr}};
    for (const Check& check : checks)
    {
        SCOPED_TRACE(check.value);
        const QString before = ASetSafariCheckbox().GetVariableValue();
        const QString failure = Run({{"MacroActionType", "SetSafariCheckbox"}, {"Value", check.value}, {"Field", box}});
        bool checked = false;
        ASSERT_TRUE(WebBrowserAction(WebBrowserInterface::GoogleChrome()).CheckboxValue(box, checked));
        if (check.state)
        {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(checked, QLatin1String(check.state) == "1");
        }
        else
        {
            EXPECT_EQ(failure, QStringLiteral("Set Google Chrome Checkbox failed to evaluate %1").arg(check.value));
            EXPECT_FALSE(checked); // left as the previous row set it
        }
    }

    const QString group = "//input[@type='radio' and @value!='only']";
    EXPECT_EQ(Run({{"MacroActionType", "SetSafariRadio"}, {"Value", "a"}, {"Field", group}}), "");
    EXPECT_EQ(WebBrowserAction(WebBrowserInterface::GoogleChrome()).RadioValue(group), "a");
    EXPECT_EQ(Run({{"MacroActionType", "SetSafariRadio"}, {"Value", "zz"}, {"Field", group}}), "Invalid result “BAD”");
    EXPECT_EQ(WebBrowserAction(WebBrowserInterface::GoogleChrome()).RadioValue(group), std::nullopt);
    EXPECT_EQ(Run({{"MacroActionType", "SetSafariRadio"}, {"Value", "only"}, {"Field", "//input[@name='lone']"}}), "");
    EXPECT_EQ(Run({{"MacroActionType", "SetSafariRadio"}, {"Value", "else"}, {"Field", "//input[@name='lone']"}}),
              "Invalid result “BAD”");
}

TEST(BrowserFormActions, CheckboxZeroTolerance)
{
    struct Case
    {
        double value;
        bool zero;
    } cases[] = {{0, true}, {1e-8, true}, {-1e-8, true}, {1.1920928955078125e-7, false}, {1, false}, {-1, false}, {2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ASetSafariCheckbox::IsZero(c.value), c.zero);
    }
}

TEST_F(BrowserFormRun, ExecuteJavaScriptRunsInThePageWithEitherSyntax)
{
    const auto scope = VariableInstanceInformation::FromCurrent();
    QVVariables::Set(scope, "Who", "it's \"me\"", QVVariables::kFromEngineAction);
    const QVariantMap common{{"MacroActionType", "ExecuteJavaScript"}, {"UseText", true}, {"Path", ""},
                             {"DisplayKind", "Variable"}, {"Variable", "JS Result"}, {"HonourFailureSettings", true},
                             {"IncludedVariables", QStringList{"Who"}}};
    struct Case
    {
        const char* text;
        QVariant modern; // invalid: saved before the setting existed, so classic
        const char* expected;
    } cases[] = {
        {"return document.title + ' ' + qvvar.Who;", true, "Form Page it's \"me\""},
        {"document.title + ' ' + document.qvvar.Who", QVariant(), "Form Page it's \"me\""},
        {"document.title + ' ' + (typeof qvvar)", QVariant(), "Form Page undefined"},
        {"return undefined;", true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        QVVariables::Set(scope, "JS Result", "before", QVVariables::kFromEngineAction);
        QVariantMap action = common;
        action.insert("Text", c.text);
        if (c.modern.isValid())
            action.insert("UseModernSyntax", c.modern);
        EXPECT_EQ(Run(action), "");
        EXPECT_EQ(Variable("JS Result"), c.expected);
    }
    // A new action runs modern syntax.
    QVariantMap saved;
    HBaseAction::CreateActionOfType(HActionType::ExecuteJavaScript)->SaveToDictionary(saved);
    EXPECT_EQ(saved.value("UseModernSyntax"), true);

    QVPreferences::Set(QVPreferences::kBrowserDevToolsEndpointID, QStringLiteral("127.0.0.1:1"));
    QVariantMap action = common;
    action.insert("Text", "return 1;");
    action.insert("UseModernSyntax", true);
    EXPECT_EQ(Run(action), "");
    EXPECT_EQ(Variable("JS Result"), "Not Running");
}

TEST(BrowserInterfaces, RefusalsAreShownAtMostOncePerThirtySeconds)
{
    TestSupport::ScopedTestClock clock;
    QStringList shown;
    QVUserNotifications::SetPresenterHook([&](QVUserNotificationKind, const QString&, const QString& text) { shown << text; });
    WebBrowserAction::RateLimitedReportError("refused");
    clock.Advance(10);
    WebBrowserAction::RateLimitedReportError("refused");
    EXPECT_EQ(shown, QStringList{"refused"});
    clock.Advance(21);
    WebBrowserAction::RateLimitedReportError("refused");
    WebBrowserAction::RateLimitedReportError("another");
    EXPECT_EQ(shown, (QStringList{"refused", "refused", "another"}));
    QVUserNotifications::SetPresenterHook({});
}

TEST_F(BrowserFormRun, ClickLinkLooksAtItsReplyAfterATenthAndWaitingRestartsOnReload)
{
    double ended = 0;
    auto after = ExecutorTest::NewProbe();
    after->onDo = [&] { ended = Now(); };
    auto click = std::make_shared<HActionList>();
    click->AppendAction(Load({{"MacroActionType", "SafariControl"}, {"Command", "ClickLink"},
                              {"Argument", "First link"}, {"WebBrowser", "Google Chrome"}}));
    click->AppendAction(std::make_unique<ExecutorTest::ScriptedAction>(after, ExecutorTest::Settings{}));
    const size_t idle = ThreadDataHolder::OutstandingCount();
    double start = Now();
    ExecutorFixture::Run(click);
    // Virtual time moves only with the executor's ticks: it stands still from the moment the
    // click takes its token until the browser's reply is held beside it, however long a busy
    // machine takes, so the reply is in before a tenth of a second has passed.
    ASSERT_TRUE(TickUntil([&] { return ThreadDataHolder::OutstandingCount() > idle; }));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return ThreadDataHolder::OutstandingCount() > idle + 1; }, 20));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([this] { Tick(); return !HExecuteActionListManager::IsExecuting(); }, 20));
    EXPECT_GE(ended - start, 0.1);
    EXPECT_LT(ended - start, 0.15);

    // Two seconds of a complete page, started again when the page goes back to loading.
    WebBrowserAction chrome(WebBrowserInterface::GoogleChrome());
    auto wait = std::make_shared<HActionList>();
    wait->AppendAction(Load({{"MacroActionType", "SafariControl"}, {"Command", "WaitForComplete"},
                             {"Argument", "2"}, {"WebBrowser", "Google Chrome"}}));
    wait->AppendAction(std::make_unique<ExecutorTest::ScriptedAction>(after, ExecutorTest::Settings{}));
    ended = 0;
    start = Now();
    ExecutorFixture::Run(wait);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { Tick(); return Now() >= start + 1.0; }, 20));
    ASSERT_EQ(chrome.JavascriptValue("document.open(); document.readyState"), "loading");
    const double reopened = Now();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { Tick(); return Now() >= reopened + 0.5; }, 20));
    ASSERT_EQ(ended, 0);
    ASSERT_EQ(chrome.JavascriptValue("document.close(); document.readyState"), "complete");
    const double closed = Now();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([this] { Tick(); return !HExecuteActionListManager::IsExecuting(); }, 30));
    // The count starts again at the last look that found the page loading, at most a fifth of
    // a second before it completed.
    EXPECT_GT(ended - closed, 1.8);
    EXPECT_LT(ended - closed, 2.5);
    EXPECT_GT(ended - start, 3.3);
}

} // namespace BrowserTests
