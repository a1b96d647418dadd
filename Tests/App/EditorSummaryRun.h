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

// Call from a test body after QV_REQUIRE_ACCESSIBILITY_BUS and QV_PRIVATE_X_SERVER. `script`
// writes the macro file to its first argument; `groups` names its groups in the window's order
// (they are chosen together, first to last); `whileShown` runs while each macro's summary is on
// the screen.
inline void ExpectFamiliesShown(const QString& display, const char* script, const QString& fileName,
                                const QStringList& groups, const std::vector<FamilyCase>& cases,
                                const std::function<void(const FamilyCase&)>& whileShown = {})
{
    using TestSupport::RunMainLoopUntil;
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QLatin1Char('/') + fileName;
    const TestSupport::OutsideRun wrote = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    // The summaries are the editor's alone: it neither launches nor quits an engine.
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    struct Restore
    {
        ~Restore() { QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID); }
    } restore;
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    const qint64 pid = editor.Process().processId();

    // The file's groups chosen, so that the macro list lists every macro of the file.
    if (groups.size() == 1)
        ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, groups.front()));
    else
        ASSERT_TRUE(TestSupport::ChooseGroupsInEditorWindow(display, pid, groups.front(), groups.back()));
    std::optional<XAXUIElement> pane;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (pane = TestSupport::ElementTitled(pid, QStringLiteral("Details"))).has_value(); }, 20))
        << "the editor has no area named Details";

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

    // The reader lets go of the editor before it quits, so that no call to it is left waiting.
    accessibility.Stop();
    ASSERT_TRUE(editor.Quit());
    // A summary may have opened a library whose threads outlive the window (speech voices).
    EXPECT_EQ(editor.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(editor.Process().exitCode(), 0);
}
} // namespace EditorSummaryRun
