// Use Variable on the simulated desktop, through the real executor and variable store: the
// pointer moved to a calculated point; the front window moved and resized, with WINDOW offered to
// position and size calculations; a window made main by title (seeing through the browser's
// title suffix), by part of its title or by pattern; an application activated by name in the
// running-applications list's order; and each kind's failure message.
#include <gtest/gtest.h>

#include <QProcess>

#include "Actions/Variables/AUseVariable.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "Engine/QVInstallHooks.h"
#include "MFramework/UCGRemoteControl.h"
#include "Macros/WindowTitles.h"
#include "OutsidePrograms.h"
#include "Platform/Accessibility.h"
#include "Platform/AudioDevices.h"
#include "Platform/InputEventSink.h"
#include "Platform/Pulse/PulseAudioDevices.h"
#include "Platform/RecordingInputEventSink.h"
#include "Platform/Simulated/SimulatedAccessibility.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "PrivatePulseServer.h"
#include "Utility/Text/QVRegexExtension.h"
#include "XCAF/XRunningApplicationsList.h"

using TestSupport::OutsideProgram;

using namespace Platform;

namespace UseVariableTests
{
QVariantMap Use(const char* kind, const char* variable)
{
    return {{"MacroActionType", "UseVariable"}, {"Action", kind}, {"Variable", variable}};
}

class UseVariableRun : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        mDesktop = std::make_shared<SimulatedDesktop>();
        mOther = mDesktop->LaunchInFront(
            DesktopApplication{0, "org.example.mail", "/usr/bin/mail", "Mail Reader"});
        mEditor =
            mDesktop->LaunchInFront(DesktopApplication{0, "org.example.editor", "/usr/bin/editor", "Editor"});
        mDesktop->SetScreens({DesktopScreen{QRectF(0, 0, 1920, 1080), true}});
        mDesktop->SetWindows({
            DesktopWindow{11, mEditor, QStringLiteral("Draft"), "AXStandardWindow", QRectF(10, 20, 400, 300),
                          true, true},
            DesktopWindow{12, mEditor, QStringLiteral("Inbox - Google Chrome"), "AXStandardWindow",
                          QRectF(500, 20, 300, 200)},
            DesktopWindow{13, mEditor, QStringLiteral("My Inbox"), "AXStandardWindow",
                          QRectF(50, 60, 200, 100)},
            DesktopWindow{14, mEditor, QString(40, u'a') + u'!', "AXStandardWindow", QRectF(90, 90, 50, 50)},
        });
        XDesktop::Install(mDesktop);
        Accessibility::Install(std::make_shared<SimulatedAccessibility>());
        InputEventSink::Install(mSink);
        UCGRemoteControl::SetDelayHook([](int32_t, const QUuid&) { return 0.0; });
        XRunningApplicationsList::Start();
    }
    void TearDown() override
    {
        VariableActionFixture::TearDown();
        XRunningApplicationsList::Stop();
        UCGRemoteControl::ResetForTesting();
        UCGRemoteControl::SetDelayHook({});
        InputEventSink::Install(nullptr);
        Accessibility::Install(nullptr);
        XDesktop::Install(nullptr);
        InstallInputHooks();
    }

    QRectF Frame(qint64 number)
    {
        for (const DesktopWindow& window : *mDesktop->Windows())
            if (window.windowNumber == number)
                return window.frame;
        return {};
    }
    std::optional<qint64> MainWindow()
    {
        for (const DesktopWindow& window : *mDesktop->Windows())
            if (window.processIdentifier == mEditor && window.main)
                return window.windowNumber;
        return std::nullopt;
    }

    qint64 Front()
    {
        const auto running = mDesktop->RunningApplications();
        return running && !running->empty() ? running->front().processIdentifier : 0;
    }

    std::shared_ptr<SimulatedDesktop> mDesktop;
    std::shared_ptr<RecordingInputEventSink> mSink = std::make_shared<RecordingInputEventSink>();
    qint64 mEditor = 0;
    qint64 mOther = 0;
};

TEST(UseVariableAction, KindsAndTheVariableLoadWithTheirDefaults)
{
    AUseVariable fresh;
    QVariantMap saved;
    fresh.SaveToDictionary(saved);
    EXPECT_EQ(saved.value("Action"), QVariant("SetMouse"));
    EXPECT_EQ(saved.value("Variable"), QVariant("Variable"));

    const auto loaded = Load({{"MacroActionType", "UseVariable"}, {"Action", "setwindowsize"}});
    const auto& use = dynamic_cast<const AUseVariable&>(*loaded);
    EXPECT_EQ(use.GetAction(), kSetMouse) << "keywords match exactly";
    EXPECT_EQ(use.GetVariable(), QStringLiteral("VarName"));
    EXPECT_EQ(dynamic_cast<const AUseVariable&>(*Load(Use("SetSystemVolume", "Level"))).GetAction(),
              kSetSystemVolume);
}

TEST(UseVariableAction, WindowTitlesAreEqualWithoutTheBrowsersSuffix)
{
    const struct
    {
        std::optional<QString> a, b;
        bool equal;
    } cases[] = {
        {std::nullopt, std::nullopt, true},
        {QStringLiteral("Inbox"), std::nullopt, false},
        {QStringLiteral("Inbox - Google Chrome"), QStringLiteral("Inbox"), true},
        {QStringLiteral("Inbox - Google Chrome"), QStringLiteral("Inbox - Google Chrome"), true},
        {QStringLiteral("inbox"), QStringLiteral("Inbox"), false},
        {QStringLiteral("Inbox - Google Chrome "), QStringLiteral("Inbox"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowTitleIsEqual(c.a, c.b), c.equal)
            << c.a.value_or("(none)").toStdString() << " / " << c.b.value_or("(none)").toStdString();
}

TEST_F(UseVariableRun, MovesThePointerToAPairAndRefusesOtherCounts)
{
    Put(QStringLiteral("Where"), QStringLiteral("100,200"));
    EXPECT_EQ(RunAction(Use("SetMouse", "Where")), std::nullopt);
    EXPECT_EQ(mSink->PointerLocation(), QPointF(100, 200));

    Put(QStringLiteral("Where"), QStringLiteral("100,200,300"));
    EXPECT_EQ(RunAction(Use("SetMouse", "Where")),
              QStringLiteral("Use Variable to Set Mouse Location failed to evaluate variable Where"));
    EXPECT_EQ(mSink->PointerLocation(), QPointF(100, 200));
}

TEST_F(UseVariableRun, MovesAndResizesTheFrontWindowWithWINDOWOfferedToPairsOnly)
{
    const struct
    {
        const char* kind;
        const char* value;
        QRectF frame;
        const char* failure;
    } cases[] = {
        {"SetWindowPosition", "WINDOW(Left)+5,40", QRectF(15, 40, 400, 300), nullptr},
        {"SetWindowSize", "WINDOW(Width)+40,WINDOW(Height)/2", QRectF(15, 40, 440, 150), nullptr},
        {"SetWindowFrame", "1,2,640,480", QRectF(1, 2, 640, 480), nullptr},
        // The size's calculation as a frame: a frame takes four values.
        {"SetWindowFrame", "WINDOW(Width)+40,WINDOW(Height)/2", QRectF(1, 2, 640, 480),
         "Use Variable to Set Window Frame failed to evaluate variable Geometry"},
        {"SetWindowSize", "1,2,3,4", QRectF(1, 2, 640, 480),
         "Use Variable to Set Window Size failed to evaluate variable Geometry"},
        {"SetWindowPosition", "x+", QRectF(1, 2, 640, 480),
         "Use Variable to Set Window Position failed to evaluate variable Geometry"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@ %@", c.kind, c.value).toStdString());
        Put(QStringLiteral("Geometry"), QString::fromLatin1(c.value));
        const std::optional<QString> failure = RunAction(Use(c.kind, "Geometry"));
        EXPECT_EQ(failure.value_or(QString()), c.failure ? QString::fromLatin1(c.failure) : QString());
        EXPECT_EQ(Frame(11), c.frame);
    }
    EXPECT_EQ(Frame(12), QRectF(500, 20, 300, 200)) << "only the front window moves";

    mDesktop->SetWindows({});
    EXPECT_EQ(RunAction(Use("SetWindowSize", "Geometry")),
              QStringLiteral("Use Variable to Set Window cannot find window"));
}

TEST_F(UseVariableRun, MakesAWindowMainByTitleAndActivatesApplicationsByName)
{
    const struct
    {
        const char* kind;
        const char* value;
        std::optional<qint64> main;
        const char* failure;
    } windows[] = {
        {"SetWindowByName", "Inbox", 12, nullptr},
        {"SetWindowByName", "Inbox - Google Chrome", 12, nullptr},
        {"SetWindowByName", "inbox", std::nullopt,
         "Use Variable to Set Window By Name failed to for variable Title"},
        {"SetWindowByNameContains", "inbox", 12, nullptr},
        {"SetWindowByNameContains", "my INBOX", 13, nullptr},
        {"SetWindowByNameMatches", "^dra", 11, nullptr},
        {"SetWindowByNameMatches", "(", std::nullopt,
         "Use Variable to Set Window By Name failed to for variable Title"},
        // A pattern that would backtrack for ages is stopped by the time limit: no match.
        {"SetWindowByNameMatches", "(a|aa)+$", std::nullopt,
         "Use Variable to Set Window By Name failed to for variable Title"},
    };
    // A short limit keeps the runaway pattern's run short.
    const int32_t limit = NSStringRegularExpressions::MatchTimeLimit();
    NSStringRegularExpressions::SetMatchTimeLimit(5);
    for (const auto& c : windows)
    {
        SCOPED_TRACE(QVFormat("%@ %@", c.kind, c.value).toStdString());
        ASSERT_TRUE(mDesktop->MakeWindowMain(11).ok());
        Put(QStringLiteral("Title"), QString::fromLatin1(c.value));
        const std::optional<QString> failure = RunAction(Use(c.kind, "Title"));
        EXPECT_EQ(failure.value_or(QString()), c.failure ? QString::fromLatin1(c.failure) : QString());
        if (c.main)
        {
            EXPECT_EQ(MainWindow(), c.main);
        }
    }

    NSStringRegularExpressions::SetMatchTimeLimit(limit);

    // Applications in the list's order: the editor was used last, so it comes first.
    const qint64 notes =
        mDesktop->LaunchInFront(DesktopApplication{0, "org.example.notes", "/usr/bin/notes", "Notes"});
    TestSupport::RunPendingEvents();
    Put(QStringLiteral("App"), QStringLiteral("e"));
    EXPECT_EQ(RunAction(Use("SetApplicationByNameContains", "App")), std::nullopt);
    EXPECT_EQ(Front(), notes) << "Notes is first and contains an e";
    Put(QStringLiteral("App"), QStringLiteral("mail reader"));
    EXPECT_EQ(RunAction(Use("SetApplicationByName", "App")), std::nullopt);
    EXPECT_EQ(Front(), mOther);
    Put(QStringLiteral("App"), QStringLiteral("^Ed"));
    EXPECT_EQ(RunAction(Use("SetApplicationByNameMatches", "App")), std::nullopt);
    EXPECT_EQ(Front(), mEditor);
    Put(QStringLiteral("App"), QStringLiteral("Nothing Like It"));
    EXPECT_EQ(RunAction(Use("SetApplicationByName", "App")),
              QStringLiteral("Use Variable to Set Application By Name failed to for variable App"));
}

TEST_F(UseVariableRun, WithoutAFrontApplicationNoWindowIsFound)
{
    XRunningApplicationsList::Stop();
    mDesktop = std::make_shared<SimulatedDesktop>();
    XDesktop::Install(mDesktop);
    Accessibility::Install(std::make_shared<SimulatedAccessibility>());
    XRunningApplicationsList::Start();
    Put(QStringLiteral("Title"), QStringLiteral("inbox"));
    EXPECT_EQ(RunAction(Use("SetWindowByNameContains", "Title")),
              QStringLiteral("Use Variable to Set Window By Name failed to for variable Title"));
    Put(QStringLiteral("Title"), QStringLiteral("10,10"));
    EXPECT_EQ(RunAction(Use("SetWindowPosition", "Title")),
              QStringLiteral("Use Variable to Set Window cannot find window"));
}

TEST_F(UseVariableRun, SetsTheDefaultOutputsVolumeOnAPrivateSoundServer)
{
    TestSupport::PrivatePulseServer server({QStringLiteral("Speakers")});
    ASSERT_TRUE(server) << server.Error().toStdString();
    auto devices = PulseAudioDevices::Connect(server.Address());
    ASSERT_TRUE(devices) << devices.error().toStdString();
    AudioDevices::Install(devices.value());
    Put(QStringLiteral("Level"), QStringLiteral("25*2"));
    EXPECT_EQ(RunAction(Use("SetSystemVolume", "Level")), std::nullopt);
    AudioDevices::Install(nullptr);
    // Read back by another client, as a user would.
    QProcess pactl;
    pactl.start(OutsideProgram("pactl"), {QStringLiteral("-s"), server.Address(),
                                          QStringLiteral("get-sink-volume"), QStringLiteral("Speakers")});
    ASSERT_TRUE(pactl.waitForFinished(10000));
    const QString volume = QString::fromUtf8(pactl.readAllStandardOutput());
    EXPECT_TRUE(volume.contains(QStringLiteral(" 50%"))) << volume.toStdString();
    EXPECT_FALSE(volume.contains(QStringLiteral("100%"))) << volume.toStdString();
}

TEST_F(UseVariableRun, TheVolumeWithoutASoundServerCompletesAndSaysSo)
{
    AudioDevices::Install(nullptr);
    Put(QStringLiteral("Level"), QStringLiteral("50"));
    EXPECT_EQ(RunAction(Use("SetSystemVolume", "Level")), std::nullopt);
    EXPECT_TRUE(TestSupport::LogLines().contains(
        QStringLiteral("Setting the output volume is not available on this system")));
    Put(QStringLiteral("Level"), QStringLiteral("50,60"));
    EXPECT_EQ(RunAction(Use("SetSystemVolume", "Level")),
              QStringLiteral("Use Variable to Set System Volume failed to for variable Level"));
}

} // namespace UseVariableTests
