// The hot-key field in a real program: the sampler, started as the editor is, beside the engine
// on the private X server with openbox. Keys come from xdotool, another X client; a screen
// reader's view (AT-SPI) reads what the field shows. While the field records, neither the
// engine's hot key nor its typed string nor openbox's Alt+Tab fires; afterwards both triggers
// do, and a recording sampler that is killed leaves the engine's triggers working. The gesture
// field beside it takes a gesture drawn through XTest while the engine's gesture trigger holds
// still, and the trigger fires again once the field has finished.
#include <csignal>

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
#include "Engine/EnginePreferences.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "QVBuiltPaths.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
class RecordingSampler
{
public:
    ~RecordingSampler() { Stop(); }
    void Stop()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.terminate();
        if (!mProcess.waitForFinished(10000))
            mProcess.kill();
    }
    ::testing::AssertionResult Start(const QString& display)
    {
        QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        mProcess.setProcessEnvironment(environment);
        mProcess.setProcessChannelMode(QProcess::SeparateChannels);
        mProcess.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&mProcess, &QProcess::readyReadStandardOutput,
                         [this] { mOutput += QString::fromUtf8(mProcess.readAllStandardOutput()); });
        mProcess.start(QString::fromUtf8(QV_FIELDS_SAMPLER), {QStringLiteral("--desktop=x11")});
        if (!mProcess.waitForStarted(10000))
            return ::testing::AssertionFailure() << "the sampler did not start";
        return WaitForLine(QStringLiteral("sampler ready"), 40);
    }
    ::testing::AssertionResult WaitForLine(const QString& line, double seconds = 20)
    {
        if (RunMainLoopUntil([&] { return Lines().contains(line) || mProcess.state() != QProcess::Running; }, seconds) &&
            Lines().contains(line))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no line \"" << line.toStdString() << "\" in:\n" << mOutput.toStdString();
    }
    QStringList Lines() const { return mOutput.split(u'\n', Qt::SkipEmptyParts); }
    qint64 ProcessIdentifier() const { return mProcess.processId(); }
    QProcess& Process() { return mProcess; }

private:
    QProcess mProcess;
    QString mOutput;
};

int Xdotool(const QString& display, const QStringList& arguments)
{
    return TestSupport::RunOnDisplay(display, OutsideProgram("xdotool"), arguments).exitCode;
}

QString ActiveWindow(const QString& display)
{
    return TestSupport::RunOnDisplay(display, OutsideProgram("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")})
        .output.trimmed();
}

qsizetype EngineSaid(const QString& start)
{
    qsizetype count = 0;
    for (const QString& line : TestSupport::LogLines())
        if (line.startsWith(start))
            ++count;
    return count;
}

// Waits until the engine has logged one more line beginning with `start` than `before`.
::testing::AssertionResult WaitForEngineLine(const QString& start, qsizetype before)
{
    if (RunMainLoopUntil([&] { return EngineSaid(start) > before; }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the engine did not log \"" << start.toStdString() << "\" again";
}

const QString kSuspended = QStringLiteral("Keyboard triggers suspended for");
const QString kResumed = QStringLiteral("Keyboard triggers resumed for");

// Clicks the sampler's field, now showing `shown`, and waits until the engine has suspended its
// keyboard triggers for it (the field holds the keyboard by then).
::testing::AssertionResult StartRecording(const QString& display, qint64 pid, const QString& shown)
{
    std::optional<XAXUIElement> field;
    RunMainLoopUntil([&] { return (field = TestSupport::ElementTitled(pid, shown)).has_value(); }, 20);
    if (!field)
        return ::testing::AssertionFailure() << "no field showing \"" << shown.toStdString() << "\"";
    const qsizetype before = EngineSaid(kSuspended);
    if (auto clicked = TestSupport::ClickOnElement(display, *field); !clicked)
        return clicked;
    return WaitForEngineLine(kSuspended, before);
}

::testing::AssertionResult FieldShows(qint64 pid, const QString& shown)
{
    if (RunMainLoopUntil([&] { return TestSupport::ElementTitled(pid, shown).has_value(); }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the field does not show \"" << shown.toStdString() << "\"";
}

QString FileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

TEST(HotKeyFieldRun, RecordingHoldsOffTheEnginesKeyboardTriggersAndTheWindowManager)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString folder = TestSupport::TestRoot();
    const QString macros = folder + QStringLiteral("/recording-macros.plist");
    const QString hotFile = folder + QStringLiteral("/hot.txt");
    const QString typedFile = folder + QStringLiteral("/typed.txt");
    const TestSupport::OutsideRun wrote = TestSupport::RunToEnd(
        OutsideProgram("/usr/bin/python3"),
        {QStringLiteral("-B"), TestSupport::Fixture(QStringLiteral("Engine/make-recording-field-macros.py")), macros,
         hotFile, typedFile});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    TestSupport::EngineMacroRuns runs;
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    // A window of another program to type into, and the sampler in front of it.
    TestSupport::AccessibleTestApplication other(display, {QStringLiteral("--focus-field")});
    ASSERT_TRUE(other.WaitUntilReady());
    RecordingSampler sampler;
    ASSERT_TRUE(sampler.Start(display));
    const qint64 pid = sampler.ProcessIdentifier();

    // The engine's hot key, typed while the field records, is recorded and runs nothing.
    ASSERT_TRUE(StartRecording(display, pid, QStringLiteral("Click to set a hot key")));
    qsizetype resumed = EngineSaid(kResumed);
    ASSERT_EQ(Xdotool(display, {QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change hotKeyField ⌥⌘K")));
    EXPECT_TRUE(FieldShows(pid, QStringLiteral("⌥⌘K")));
    ASSERT_TRUE(WaitForEngineLine(kResumed, resumed));

    // Openbox's Alt+Tab is recorded too, and switches no window.
    const QString active = ActiveWindow(display);
    ASSERT_TRUE(StartRecording(display, pid, QStringLiteral("⌥⌘K")));
    resumed = EngineSaid(kResumed);
    ASSERT_EQ(Xdotool(display, {QStringLiteral("key"), QStringLiteral("alt+Tab")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change hotKeyField ⌥Tab")));
    ASSERT_TRUE(WaitForEngineLine(kResumed, resumed));
    EXPECT_EQ(ActiveWindow(display), active);

    // ";;" typed into the other program, then "q" recorded: the typed string does not fire.
    const auto otherField = TestSupport::ElementTitled(other.ProcessIdentifier(), QStringLiteral("Name"));
    ASSERT_TRUE(otherField) << "the other program's text field is not found";
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *otherField));
    ASSERT_EQ(Xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral(";;")}), 0);
    ASSERT_TRUE(StartRecording(display, pid, QStringLiteral("⌥Tab")));
    resumed = EngineSaid(kResumed);
    ASSERT_EQ(Xdotool(display, {QStringLiteral("key"), QStringLiteral("q")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change hotKeyField Q")));
    ASSERT_TRUE(WaitForEngineLine(kResumed, resumed));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    EXPECT_EQ(runs.Count(QStringLiteral("Hot Key K")), 0);
    EXPECT_EQ(runs.Count(QStringLiteral("Typed Q")), 0);
    EXPECT_FALSE(QFile::exists(hotFile));
    EXPECT_FALSE(QFile::exists(typedFile));

    // Not recording: both triggers work.
    ASSERT_EQ(Xdotool(display, {QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}), 0);
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Hot Key K")));
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *otherField));
    ASSERT_EQ(Xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral(";;q")}), 0);
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Typed Q")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return FileText(hotFile) == QStringLiteral("hot\n"); }, 10));
    EXPECT_TRUE(RunMainLoopUntil([&] { return FileText(typedFile) == QStringLiteral("typed\n"); }, 10));
    // And openbox's Alt+Tab switches windows again (so it was held off above, not missing).
    const QString before = ActiveWindow(display);
    ASSERT_EQ(Xdotool(display, {QStringLiteral("key"), QStringLiteral("alt+Tab")}), 0);
    EXPECT_TRUE(RunMainLoopUntil([&] { return ActiveWindow(display) != before; }, 10));

    // A sampler killed while it records: the engine sees it leave the bus and resumes.
    ASSERT_TRUE(StartRecording(display, pid, QStringLiteral("Q")));
    resumed = EngineSaid(kResumed);
    ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(sampler.Process().waitForFinished(10000));
    ASSERT_TRUE(WaitForEngineLine(kResumed, resumed));
    EXPECT_TRUE(TestSupport::LogLines().filter(QStringLiteral("the caller left the bus")).size() == 1);
    ASSERT_EQ(Xdotool(display, {QStringLiteral("key"), QStringLiteral("ctrl+alt+k")}), 0);
    EXPECT_TRUE(runs.WaitFor(QStringLiteral("Hot Key K"), 2));
    EXPECT_TRUE(engine.Quit());
}

namespace
{
// Moves the pointer by (dx, dy) through XTest, as a mouse does (xdotool's absolute move warps
// the pointer, which no device reports), and waits until the engine has logged one more line
// holding `seen`, so that no two points reach its gesture recogniser in one batch.
::testing::AssertionResult PointerBy(const QString& display, int dx, int dy, const QString& seen)
{
    const qsizetype before = TestSupport::LogLines().filter(seen).size();
    if (Xdotool(display, {QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(dx),
                          QString::number(dy)}) != 0)
        return ::testing::AssertionFailure() << "xdotool could not move the pointer";
    if (RunMainLoopUntil([&] { return TestSupport::LogLines().filter(seen).size() > before; }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the engine did not log \"" << seen.toStdString() << "\" after a move by "
                                         << dx << "," << dy;
}

// A drag with the middle button from `offset` away from the pointer, 120 points right, then 120
// up, each stroke seen by the engine before the next. (The log folds a line that repeats the one
// before, so each wait is for a line unlike the last.)
::testing::AssertionResult DrawRightThenUp(const QString& display, QPoint offset)
{
    if (auto moved = PointerBy(display, offset.x() - 10, offset.y(), QStringLiteral("State: ")); !moved)
        return moved;
    if (Xdotool(display, {QStringLiteral("mousedown"), QStringLiteral("2")}) != 0)
        return ::testing::AssertionFailure() << "xdotool could not press the middle button";
    ::testing::AssertionResult drawn = PointerBy(display, 10, 0, QStringLiteral("State: Got Start"));
    if (drawn)
        drawn = PointerBy(display, 120, 0, QStringLiteral("Note Gesture: → ➤ →"));
    if (drawn)
        drawn = PointerBy(display, 0, -120, QStringLiteral("Note Gesture: ↑ ➤ →↑"));
    if (Xdotool(display, {QStringLiteral("mouseup"), QStringLiteral("2")}) != 0)
        return ::testing::AssertionFailure() << "xdotool could not let the middle button go";
    return drawn;
}
} // namespace

// The gesture field in the sampler beside the engine: the pointer is moved through XTest from
// another client. While the field records, the engine reports the strokes to it instead of
// firing its own gesture trigger; once the field has finished, the same gesture fires the trigger.
TEST(GestureFieldRun, AGestureDrawnWhileTheFieldRecordsReachesItAndFiresNothing)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString folder = TestSupport::TestRoot();
    const QString macros = folder + QStringLiteral("/gesture-macros.plist");
    const QString gestureFile = folder + QStringLiteral("/gesture.txt");
    const TestSupport::OutsideRun wrote = TestSupport::RunToEnd(
        OutsideProgram("/usr/bin/python3"),
        {QStringLiteral("-B"), TestSupport::Fixture(QStringLiteral("Engine/make-recording-field-macros.py")), macros,
         folder + QStringLiteral("/hot.txt"), folder + QStringLiteral("/typed.txt"), gestureFile});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();
    // The strokes wait for the engine's notes; a busy machine must not let the gesture time out.
    TestSupport::WriteEnginePreferences({{QStringLiteral("GestureZapTime"), 10.0f}});

    TestSupport::EngineMacroRuns runs;
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros},
                                              QStringLiteral("HExecuteActionListEntry GestureMonitor")));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    RecordingSampler sampler;
    ASSERT_TRUE(sampler.Start(display));
    const qint64 pid = sampler.ProcessIdentifier();

    std::optional<XAXUIElement> field;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] { return (field = TestSupport::ElementTitled(pid, QStringLiteral("Click to record a gesture"))).has_value(); },
        20));
    const QString reporting = QStringLiteral("GestureMonitor reports gestures to the editor");
    const QString stopped = QStringLiteral("GestureMonitor stops reporting gestures to the editor");
    const qsizetype stopsBefore = EngineSaid(stopped);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *field, 30));
    ASSERT_TRUE(WaitForEngineLine(reporting, 0));
    ASSERT_TRUE(FieldShows(pid, QStringLiteral("Draw a gesture")));

    // The drag starts on the bare strip of the window under the field, where a middle press
    // moves no focus and pastes nothing.
    ASSERT_TRUE(DrawRightThenUp(display, QPoint(0, 20)));
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change gestureField →↑")));
    EXPECT_TRUE(FieldShows(pid, QStringLiteral("→↑")));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    EXPECT_EQ(runs.Count(QStringLiteral("Gesture Right Up")), 0);
    EXPECT_FALSE(QFile::exists(gestureFile));

    // No further stroke: the field finishes by itself and the engine stops reporting to it.
    ASSERT_TRUE(WaitForEngineLine(stopped, stopsBefore));
    EXPECT_EQ(EngineSaid(QStringLiteral("GestureMonitor abandons")), 0);
    EXPECT_TRUE(FieldShows(pid, QStringLiteral("→↑")));

    // The same gesture, drawn from the same place, now fires the engine's trigger.
    ASSERT_TRUE(DrawRightThenUp(display, QPoint(-120, 120)));
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Gesture Right Up")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return FileText(gestureFile) == QStringLiteral("gesture\n"); }, 10));
    EXPECT_FALSE(sampler.Lines().contains(QStringLiteral("change gestureField →↑→↑")));
    EXPECT_EQ(EngineSaid(reporting), 1);
    EXPECT_TRUE(engine.Quit());
}
