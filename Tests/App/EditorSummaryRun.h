// The run the family summary tests share: the editor started on a macro file that another
// program (Python's plistlib) writes, each family's macro chosen with a click from another X
// client, and the summary pane read over AT-SPI as a screen reader reads it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace EditorSummaryRun
{
struct FamilyCase
{
    const char* macro;
    // The texts the pane shows once the macro is chosen; the first is waited for.
    std::vector<const char*> shown;
};

// The editor as a screen-reader user meets it: started (without an engine of its own) on the
// macro file that `script` writes to its first argument, the file's `groups` (in the window's
// order) chosen together, first to last, and its "Details" pane found. Start from a test body
// after QV_REQUIRE_ACCESSIBILITY_BUS and QV_PRIVATE_X_SERVER.
class EditorOnWrittenFile
{
public:
    ~EditorOnWrittenFile() { QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID); }

    ::testing::AssertionResult Start(const QString& display, const char* script, const QString& fileName,
                                     const QStringList& groups)
    {
        using TestSupport::RunMainLoopUntil;
        if (!accessibility)
            return ::testing::AssertionFailure() << "libatspi could not reach the accessibility bus";
        if (!Platform::Accessibility::Current().SetEnabled(true))
            return ::testing::AssertionFailure() << "the desktop's accessibility switch did not turn on";
        const QString written = TestSupport::TestRoot() + QLatin1Char('/') + fileName;
        const TestSupport::OutsideRun wrote = TestSupport::RunToEnd(
            TestSupport::OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), written});
        if (wrote.exitCode != 0)
            return ::testing::AssertionFailure() << wrote.output.toStdString();
        // The editor's alone: it neither launches nor quits an engine.
        QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
        if (::testing::AssertionResult started = TestSupport::StartEditorOnX11(editor, {.path = written}); !started)
            return started;
        if (::testing::AssertionResult launched = editor.WaitUntilLaunched(); !launched)
            return launched;
        pid = editor.Process().processId();
        // The file's groups chosen, so that the macro list lists every macro of the file.
        if (::testing::AssertionResult chosen = groups.size() == 1
                                                    ? TestSupport::ChooseInEditorWindow(display, pid, groups.front())
                                                    : TestSupport::ChooseGroupsInEditorWindow(display, pid, groups.front(), groups.back());
            !chosen)
            return chosen;
        if (!RunMainLoopUntil([&] { return (pane = TestSupport::ElementTitled(pid, QStringLiteral("Details"))).has_value(); }, 20))
            return ::testing::AssertionFailure() << "the editor has no area named Details";
        return ::testing::AssertionSuccess();
    }
    // Lets the reader go before the editor quits, so that no call to it is left waiting, then
    // quits it.
    ::testing::AssertionResult Quit()
    {
        accessibility.Stop();
        return editor.Quit();
    }

    TestSupport::ScreenReaderAccessibility accessibility;
    TestSupport::EditorOnX11 editor;
    qint64 pid = 0;
    std::optional<XAXUIElement> pane;
};

// Call from a test body after QV_REQUIRE_ACCESSIBILITY_BUS and QV_PRIVATE_X_SERVER. `script`
// writes the macro file to its first argument; `groups` names its groups in the window's order
// (they are chosen together, first to last); `whileShown` runs while each macro's summary is on
// the screen.
inline void ExpectFamiliesShown(const QString& display, const char* script, const QString& fileName,
                                const QStringList& groups, const std::vector<FamilyCase>& cases,
                                const std::function<void(const FamilyCase&)>& whileShown = {})
{
    using TestSupport::RunMainLoopUntil;
    EditorOnWrittenFile run;
    ASSERT_TRUE(run.Start(display, script, fileName, groups));
    const qint64 pid = run.pid;
    std::optional<XAXUIElement>& pane = run.pane;

    for (const FamilyCase& c : cases)
    {
        SCOPED_TRACE(c.macro);
        std::optional<XAXUIElement> row;
        ASSERT_TRUE(RunMainLoopUntil([&] { return (row = TestSupport::ElementTitled(pid, QString::fromUtf8(c.macro))).has_value(); }, 20))
            << "no row titled " << c.macro;
        ASSERT_TRUE(TestSupport::ClickOnElement(display, *row, 80));
        QString text;
        const bool shows = RunMainLoopUntil(
            [&] {
                text = pane->GetAttributeValueAsString(QStringLiteral("AXValue"));
                return text.contains(QString::fromUtf8(c.shown.front()));
            },
            20);
        ASSERT_TRUE(shows) << text.toStdString();
        for (const char* wanted : c.shown)
            EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << wanted << " missing from: " << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("{{")) || text.contains(QStringLiteral("{%"))) << text.toStdString();
        if (whileShown)
            whileShown(c);
    }

    ASSERT_TRUE(run.Quit());
    // A summary may have opened a library whose threads outlive the window (speech voices).
    EXPECT_EQ(run.editor.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.editor.Process().exitCode(), 0);
}
} // namespace EditorSummaryRun
