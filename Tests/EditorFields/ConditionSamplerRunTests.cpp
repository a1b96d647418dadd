// The live condition display and the button search in a real program: the sampler, started as
// the editor is, beside the engine on the private X server and buses. Its condition display asks
// the engine whether the variable Foo is 1; another process sets Foo through the engine's bus
// interface; a screen reader's view (AT-SPI) reads what the display shows. Its button search
// lists the controls of the accessible test programs, Qt and GTK.
#include <QProcess>

#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "QVBuiltPaths.h"

using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
class EngineSampler
{
public:
    ~EngineSampler()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.terminate();
        if (!mProcess.waitForFinished(10000))
            mProcess.kill();
    }
    ::testing::AssertionResult Start(const QString& display, const QStringList& arguments)
    {
        QProcessEnvironment environment = TestSupport::EngineStartEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.insert(QStringLiteral("DISPLAY"), display);
        mProcess.setProcessEnvironment(environment);
        mProcess.setProcessChannelMode(QProcess::SeparateChannels);
        mProcess.setReadChannel(QProcess::StandardOutput);
        QObject::connect(&mProcess, &QProcess::readyReadStandardOutput,
                         [this] { mOutput += QString::fromUtf8(mProcess.readAllStandardOutput()); });
        mProcess.start(QString::fromUtf8(QV_FIELDS_SAMPLER), QStringList{QStringLiteral("--desktop=x11")} + arguments);
        if (!mProcess.waitForStarted(10000))
            return ::testing::AssertionFailure() << "the sampler did not start";
        return WaitForLineStarting(QStringLiteral("sampler ready"), 40).has_value()
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "the sampler did not get ready:\n" << mOutput.toStdString();
    }
    std::optional<QString> WaitForLineStarting(const QString& start, double seconds = 20)
    {
        std::optional<QString> found;
        RunMainLoopUntil(
            [&] {
                for (const QString& line : mOutput.split(u'\n', Qt::SkipEmptyParts))
                    if (line.startsWith(start))
                        found = line;
                return found.has_value() || mProcess.state() != QProcess::Running;
            },
            seconds);
        return found;
    }
    qint64 ProcessIdentifier() const { return mProcess.processId(); }

private:
    QProcess mProcess;
    QString mOutput;
};

// What the sampler's condition display shows now, read as a screen reader reads it.
QString ConditionShown(qint64 pid)
{
    const std::optional<XAXUIElement> field = TestSupport::ElementTitled(pid, QStringLiteral("conditionDisplay"));
    return field ? field->CopyAttributeValueAsString(QStringLiteral("AXValue"), std::nullopt).value_or(QString())
                 : QString();
}

::testing::AssertionResult PressAndWaitForCondition(const QString& display, qint64 pid, const QString& shown)
{
    std::optional<XAXUIElement> button;
    RunMainLoopUntil(
        [&] { return (button = TestSupport::ElementTitled(pid, QStringLiteral("Update Conditions"))).has_value(); }, 20);
    if (!button)
        return ::testing::AssertionFailure() << "no Update Conditions button";
    // Pressed as a screen reader presses it: no process to start for each press.
    (void)display;
    if (const int error = button->PerformAction(QStringLiteral("AXPress")); error != 0)
        return ::testing::AssertionFailure() << "pressing the button failed (" << error << ")";
    if (RunMainLoopUntil([&] { return ConditionShown(pid) == shown; }, 20))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the display shows \"" << ConditionShown(pid).toStdString()
                                         << "\", not \"" << shown.toStdString() << "\"";
}

::testing::AssertionResult SetEngineVariable(const QString& name, const QString& value)
{
    const TestSupport::OutsideRun run = TestSupport::RunToEnd(
        OutsideProgram("gdbus"),
        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
         QStringLiteral("com.tollmere.quavrel.engine"), QStringLiteral("--object-path"),
         QStringLiteral("/com/tollmere/quavrel/engine"), QStringLiteral("--method"),
         QStringLiteral("com.tollmere.quavrel.engine.SetVariable"),
         QStringLiteral("{'direct': <'%1'>, 'to': <'%2'>}").arg(name, value)},
        TestSupport::EngineStartEnvironment());
    if (run.exitCode == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "gdbus: " << run.output.toStdString();
}

QVariant EmptyMacroFile()
{
    return QVariantMap{{QStringLiteral("MacroDefaultsVersion"), 1},
                       {QStringLiteral("MacroPreferencesVersion"), 1},
                       {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("6C2B7C1E-0000-4000-8000-00000000F157")},
                       {QStringLiteral("MacroGroups"), QVariantList()}};
}
} // namespace

TEST(ConditionSamplerRun, TheDisplayFollowsTheEnginesAnswer)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = EmptyMacroFile()}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    ASSERT_TRUE(SetEngineVariable(QStringLiteral("Foo"), QStringLiteral("0")));

    EngineSampler sampler;
    ASSERT_TRUE(sampler.Start(display, {}));
    const qint64 pid = sampler.ProcessIdentifier();
    ASSERT_TRUE(PressAndWaitForCondition(display, pid, QStringLiteral("(currently false)")));
    ASSERT_TRUE(SetEngineVariable(QStringLiteral("Foo"), QStringLiteral("1")));
    ASSERT_TRUE(PressAndWaitForCondition(display, pid, QStringLiteral("(currently true)")));
    EXPECT_TRUE(engine.Quit());
}

TEST(ConditionSamplerRun, TheButtonSearchListsTheControlsOfQtAndGtkPrograms)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    TestSupport::AccessibleTestApplication qtProgram(display);
    ASSERT_TRUE(qtProgram.WaitUntilReady());
    QStringList pids{QString::number(qtProgram.ProcessIdentifier())};
    std::unique_ptr<TestSupport::AccessibleTestApplication> gtkProgram;
    const QString gtkProblem = TestSupport::GtkTestProgramProblem();
    if (gtkProblem.isEmpty())
    {
        gtkProgram = std::make_unique<TestSupport::AccessibleTestApplication>(display, QStringList(),
                                                                            TestSupport::AccessibleToolkit::Gtk);
        ASSERT_TRUE(gtkProgram->WaitUntilReady());
        pids << QString::number(gtkProgram->ProcessIdentifier());
    }
    else if (TestSupport::PrivateXServer::Required())
        ADD_FAILURE() << gtkProblem.toStdString();

    EngineSampler sampler;
    ASSERT_TRUE(sampler.Start(display, {QStringLiteral("--find-buttons-of=") + pids.join(u',')}));
    const qint64 pid = sampler.ProcessIdentifier();
    std::optional<XAXUIElement> find;
    RunMainLoopUntil([&] { return (find = TestSupport::ElementTitled(pid, QStringLiteral("Find Buttons"))).has_value(); },
                     20);
    ASSERT_TRUE(find);
    ASSERT_EQ(find->PerformAction(QStringLiteral("AXPress")), 0);
    for (const QString& program : pids)
    {
        SCOPED_TRACE(program.toStdString());
        const std::optional<QString> line = sampler.WaitForLineStarting(QStringLiteral("buttons %1 ").arg(program));
        ASSERT_TRUE(line);
        const QStringList names = line->section(u' ', 2).split(u'|');
        for (const char* expected : {"OK", "Cancel", "Remember me"})
            EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << line->toStdString();
    }
}
