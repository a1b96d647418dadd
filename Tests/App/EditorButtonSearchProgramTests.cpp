// The Press Button editor's button search in the editor program started as a user starts it, on
// the private X server and buses: another process (gdbus) asks the editor over its bus for the
// controls of a Qt and of a GTK program's window, and the editor answers with what its own
// accessibility reader found there. A process that shows no window answers with no controls.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "AccessibleTestApplication.h"
#include "OutsidePrograms.h"
#include "Platform/Accessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
QVariant ButtonSearchMacroFile()
{
    return QVariantMap{{QStringLiteral("MacroDefaultsVersion"), 1},
                       {QStringLiteral("MacroPreferencesVersion"), 1},
                       {QStringLiteral("PreferenceSaveUUID"), QStringLiteral("6C2B7C1E-0000-4000-8000-00000000F158")},
                       {QStringLiteral("MacroGroups"), QVariantList()}};
}

// The names the editor's search answers for the program, as gdbus prints the list; none when
// the call failed.
std::optional<QStringList> EditorFindButtons(qint64 processIdentifier)
{
    const TestSupport::OutsideRun run = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("gdbus"),
        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
         QStringLiteral("com.tollmere.quavrel.editor"), QStringLiteral("--object-path"),
         QStringLiteral("/com/tollmere/quavrel/editor"), QStringLiteral("--method"),
         QStringLiteral("com.tollmere.quavrel.editor.FindButtons"),
         QStringLiteral("{'direct': <int64 %1>}").arg(processIdentifier)});
    if (run.exitCode != 0)
    {
        ADD_FAILURE() << "gdbus: " << run.output.toStdString();
        return std::nullopt;
    }
    QStringList names;
    // GVariant text quotes a string in ' or, when it holds one, in ".
    static const QRegularExpression quoted(QStringLiteral(R"re('((?:[^'\\]|\\.)*)'|"((?:[^"\\]|\\.)*)")re"));
    for (const QRegularExpressionMatch& match : quoted.globalMatch(run.output))
        names << (match.capturedStart(1) >= 0 ? match.captured(1) : match.captured(2));
    return names;
}
} // namespace

TEST(EditorButtonSearchProgram, TheEditorListsTheButtonsOfQtAndGtkPrograms)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    // One program at a time: each is ready before the next starts.
    std::vector<std::unique_ptr<TestSupport::AccessibleTestApplication>> programs;
    programs.push_back(std::make_unique<TestSupport::AccessibleTestApplication>(display));
    ASSERT_TRUE(programs.back()->WaitUntilReady());
    if (const QString gtkProblem = TestSupport::GtkTestProgramProblem(); gtkProblem.isEmpty())
    {
        programs.push_back(std::make_unique<TestSupport::AccessibleTestApplication>(
            display, QStringList(), TestSupport::AccessibleToolkit::Gtk));
        ASSERT_TRUE(programs.back()->WaitUntilReady());
    }
    else if (TestSupport::PrivateXServer::Required())
        ADD_FAILURE() << gtkProblem.toStdString();

    // The engine first, as after a login: the editor finds it rather than launching one.
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = ButtonSearchMacroFile()}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.root = ButtonSearchMacroFile()}));
    ASSERT_TRUE(editor.WaitUntilLaunched());

    for (const auto& program : programs)
    {
        SCOPED_TRACE(program->ProcessIdentifier());
        const std::optional<QStringList> names = EditorFindButtons(program->ProcessIdentifier());
        ASSERT_TRUE(names);
        for (const char* expected : {"OK", "Cancel", "Remember me"})
            EXPECT_TRUE(names->contains(QString::fromLatin1(expected))) << names->join(u'|').toStdString();
    }
    // The engine shows no window: nothing to search, and the answer still comes.
    const std::optional<QStringList> windowless = EditorFindButtons(engine.Process().processId());
    ASSERT_TRUE(windowless);
    EXPECT_TRUE(windowless->isEmpty()) << windowless->join(u'|').toStdString();
    EXPECT_TRUE(engine.Quit());
}
