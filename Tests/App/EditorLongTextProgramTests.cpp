// Texts of a million characters in a macro's actions: the editor program, started as a user
// starts it on a file another program (Python's plistlib) wrote, shows the macro's summary with
// each text cut to what can be seen, and its bus answers within a second while it does.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include "AccessibleTestApplication.h"
#include "EditorSummaryRun.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace
{
const char kWriteLongTextFile[] = R"PY(
import plistlib, sys
def long(head):
    return head + "x" * 1000000
actions = [
    {"MacroActionType": "Comment", "ActionUID": 601, "Title": long("CommentTitle"), "Text": long("CommentText")},
    {"MacroActionType": "InsertText", "ActionUID": 602, "Action": "ByTyping", "Text": long("TypedText")},
    {"MacroActionType": "WriteFile", "ActionUID": 603, "Source": "Text", "Format2": "PlainText", "Encoding": "UTF8",
     "Text": long("WrittenText"),
     "Destination": long("/tmp/WrittenPath")},
]
root = {
    "MacroGroups": [
        {"UID": "1A7E0000-0000-4000-8000-000000000201", "Name": "Long Texts", "CreationDate": 788000000.0,
         "ToggleMacroUID": "1A7E0000-0000-4000-8000-0000000002C1", "Macros": [
            {"UID": "1A7E0000-0000-4000-8000-0000000002B1", "Name": "Long", "CreationDate": 788000000.0,
             "ModificationDate": 788000000.0, "Triggers": [], "Actions": actions},
            {"UID": "1A7E0000-0000-4000-8000-0000000002B2", "Name": long("LongName"), "CreationDate": 788000000.0,
             "ModificationDate": 788000000.0, "Triggers": [], "Actions": []}]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "1A7E0000-0000-4000-8000-00000000F201",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";
} // namespace

TEST(EditorLongTextProgram, ASummaryOfMillionCharacterTextsIsCutAndTheEditorKeepsAnswering)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    EditorSummaryRun::EditorOnWrittenFile run;
    ASSERT_TRUE(run.Start(display, kWriteLongTextFile, QStringLiteral("long-texts.plist"), {QStringLiteral("Long Texts")}));
    const qint64 pid = run.pid;
    std::optional<XAXUIElement>& pane = run.pane;
    // The list's rows, one of them named with a million characters, come up while the editor answers.
    std::optional<XAXUIElement> row;
    qint64 slowest = 0;
    const auto answersInTime = [&] {
        QElapsedTimer answered;
        answered.start();
        const TestSupport::OutsideRun call =
            TestSupport::EditorBusCall(QStringLiteral("Get"), QStringLiteral("{'property': <'selection'>}"));
        slowest = std::max(slowest, answered.elapsed());
        EXPECT_EQ(call.exitCode, 0) << call.output.toStdString();
    };
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            answersInTime();
            return (row = TestSupport::ElementTitled(pid, QStringLiteral("Long"))).has_value();
        },
        20));
    EXPECT_LT(slowest, 1000);

    ASSERT_TRUE(TestSupport::ClickOnElement(display, *row, 60));
    // Until the summary is up, and once more after, every call is answered within a second.
    QString text;
    const bool shown = RunMainLoopUntil(
        [&] {
            answersInTime();
            text = pane->GetAttributeValueAsString(QStringLiteral("AXValue"));
            return text.contains(QStringLiteral("WrittenText"));
        },
        30);
    ASSERT_TRUE(shown) << text.size() << " characters, " << text.left(200).toStdString();
    EXPECT_LT(slowest, 1000);
    // Each text shows as its first 2,000 characters (a title with what leads it) and "…".
    for (const char* head : {"CommentTitle", "CommentText", "TypedText", "WrittenText", "/tmp/WrittenPath"})
    {
        const QRegularExpression cut(QRegularExpression::escape(QString::fromLatin1(head)) + QStringLiteral("x{1900,2000}…"));
        const qsizetype at = text.indexOf(QString::fromLatin1(head));
        EXPECT_TRUE(text.contains(cut)) << head << " at " << at << ": "
                                        << text.mid(at, 2100).replace(QStringLiteral("xxxxxxxxxx"), QStringLiteral("X")).toStdString();
    }
    EXPECT_LT(text.size(), 40000);

    // Open for editing, the macro's action rows come up as the editor answers, their titles cut.
    const TestSupport::OutsideRun edit = TestSupport::RunOnDisplay(
        display, TestSupport::OutsideProgram("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+e")});
    ASSERT_EQ(edit.exitCode, 0) << edit.output.toStdString();
    QStringList rows;
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            answersInTime();
            QList<std::pair<QString, XAXUIElement>> elements;
            TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
            rows.clear();
            for (const auto& [title, element] : elements)
                if (element.GetAttributeValueAsString(QStringLiteral("AXDescription")) == QStringLiteral("Action Group"))
                    rows << title;
            return rows.size() == 3;
        },
        30))
        << rows.size() << " rows";
    EXPECT_LT(slowest, 1000);
    for (const QString& title : rows)
        EXPECT_LT(title.size(), 2100) << title.left(100).toStdString();

    ASSERT_TRUE(run.Quit());
    EXPECT_EQ(run.editor.Process().exitCode(), 0);
}
