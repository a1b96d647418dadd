// The summaries of a macro's actions in the editor as a user sees them: the editor started on a
// macro file written by another program (Python's plistlib), the macro chosen with a click from
// another X client, the summary read over AT-SPI as a screen reader reads it, and the colour
// label's swatch found in a capture of the screen made by ImageMagick.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include "AccessibleTestApplication.h"
#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

using Platform::AccessibleElement;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;
using TestSupport::RunToEnd;

namespace
{
using SummaryProgramRun = TestSupport::OutsideRun;

// One macro whose actions carry a colour label, notes, a name that looks like markup, and one
// disabled action.
const char kWriteSummaryMacroFile[] = R"PY(
import plistlib, sys
actions = [
    {"MacroActionType": "Comment", "ActionUID": 401, "Title": "First", "Text": "",
     "ActionColor": "Purple", "ActionNotes": "Remember the milk\nand the bread",
     "ActionName": "<b>Tagged</b> & named"},
    {"MacroActionType": "Comment", "ActionUID": 402, "Title": "Switched off", "Text": "", "IsActive": False,
     "ActionName": "Switched off action"},
]
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000101", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000001C1", "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000102", "Name": "Labels", "CreationDate": 788000000.0,
         "ToggleMacroUID": "0E1D7A11-0000-4000-8000-0000000001C2", "Macros": [
            {"UID": "0E1D7A11-0000-4000-8000-0000000001B1", "Name": "Summarised", "CreationDate": 788000000.0,
             "ModificationDate": 788000000.0, "Triggers": [], "Actions": actions}]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F101",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The purple swatch's fill: hue 237°, half saturation, full brightness.
bool HasSwatchColour(const QImage& image)
{
    const QColor swatch = QColor::fromHsvF(237.0f / 360.0f, 0.5f, 1.0f);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c(image.pixel(x, y));
            if (std::abs(c.red() - swatch.red()) <= 6 && std::abs(c.green() - swatch.green()) <= 6 &&
                std::abs(c.blue() - swatch.blue()) <= 6)
                return true;
        }
    return false;
}

QImage CaptureScreen(const QString& display, const QString& path)
{
    const SummaryProgramRun captured = RunToEnd(
        OutsideProgram("import"), {QStringLiteral("-display"), display, QStringLiteral("-window"), QStringLiteral("root"), path});
    EXPECT_EQ(captured.exitCode, 0) << captured.output.toStdString();
    return QImage(path);
}
} // namespace

TEST(EditorSummaryPane, ShowsTheSelectedMacrosActionSummaries)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QStringLiteral("/summary-macros.plist");
    const SummaryProgramRun wrote = RunToEnd(OutsideProgram("/usr/bin/python3"),
                                                  {QStringLiteral("-c"), QString::fromUtf8(kWriteSummaryMacroFile), written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    // The pane is the editor's alone: the editor neither launches nor quits an engine.
    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    struct Restore
    {
        ~Restore() { QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID); }
    } restore;
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched());
    const qint64 pid = editor.Process().processId();

    // The window as the X server has it: mapped, so that the row's place is where a click lands.
    const auto mapped = [&] {
        return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(QStringLiteral("Global Macro Group")));
    };
    ASSERT_TRUE(RunMainLoopUntil(mapped, 20)) << "the editor's window never mapped";
    // The macro's group chosen lists it.
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Labels")));
    std::optional<XAXUIElement> macro;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (macro = TestSupport::ElementTitled(pid, QStringLiteral("Summarised"))).has_value(); }, 20))
        << "the macro's row never showed";
    QPointF position;
    QSizeF size;
    ASSERT_TRUE(macro->GetPosition(position) && macro->GetSize(size));

    const QImage before = CaptureScreen(display, TestSupport::TestRoot() + QStringLiteral("/before.png"));
    ASSERT_FALSE(before.isNull());
    EXPECT_FALSE(HasSwatchColour(before)) << "the swatch's colour shows before the macro is chosen";

    // A click on the macro's name, from another X client.
    ASSERT_TRUE(TestSupport::ChooseInEditorWindow(display, pid, QStringLiteral("Summarised")));

    // The detail area, found once, read as a screen reader reads it.
    std::optional<XAXUIElement> pane;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (pane = TestSupport::ElementTitled(pid, QStringLiteral("Details"))).has_value(); }, 20))
        << "the editor has no area named Details";
    QString text;
    const auto summaryShown = [&] {
        text = pane->GetAttributeValueAsString(QStringLiteral("AXValue"));
        return text.contains(QStringLiteral("Switched off action"));
    };
    const bool shown = RunMainLoopUntil(summaryShown, 20);
    if (!shown)
        CaptureScreen(display, TestSupport::TestRoot() + QStringLiteral("/unshown.png"));
    ASSERT_TRUE(shown) << "the pane shows: " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<b>Tagged</b> & named"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Note: Remember the milk"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("and the bread"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("{{"))) << text.toStdString();

    // The swatch of the label, drawn in the pane.
    QImage after;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            after = CaptureScreen(display, TestSupport::TestRoot() + QStringLiteral("/after.png"));
            return HasSwatchColour(after);
        },
        10))
        << "no pixel of the purple swatch on the screen";
    // The reader lets go of the editor before it quits, so that no call to it is left waiting.
    accessibility.Stop();
    ASSERT_TRUE(editor.Quit());
}
