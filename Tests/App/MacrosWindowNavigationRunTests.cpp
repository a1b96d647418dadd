// Asking the editor, as a user started it, to show a macro or a group from outside: another
// process calls the editor's EditMacro over the session bus with a macro's UID, then a second
// start of the editor hands it a link naming a group. The window's title is read from the X server, the
// macro's name and the status lines as a screen reader reads them.
#include <gtest/gtest.h>

#include "Defines/QVPreferences.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{
const char kNavigationRunMacros[] = R"PY(
import plistlib, sys
def macro(uid, name):
    return {"UID": uid, "Name": name, "CreationDate": 788000000.0, "ModificationDate": 788000000.0,
            "Triggers": [], "Actions": []}
root = {
    "MacroGroups": [
        {"UID": "7A71C000-0000-4000-8000-000000000001", "Name": "Kitchen", "CreationDate": 788000000.0,
         "Macros": [macro("7A71C000-0000-4000-8000-000000000011", "Bake Bread"),
                    macro("7A71C000-0000-4000-8000-000000000012", "Boil Eggs")]},
        {"UID": "7A71C000-0000-4000-8000-000000000002", "Name": "Garage", "CreationDate": 788000000.0,
         "Macros": [macro("7A71C000-0000-4000-8000-000000000021", "Wash Car")]},
    ],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSaveUUID": "7A71C000-0000-4000-8000-00000000F001",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f)
)PY";

const QString kWashCarUID = QStringLiteral("7A71C000-0000-4000-8000-000000000021");

// Whether the program shows an element titled `title` on the screen.
bool NavigationRunShows(qint64 pid, const QString& title)
{
    const std::optional<XAXUIElement> element = TestSupport::ElementTitled(pid, title);
    QSizeF size;
    return element && element->GetSize(size) && size.width() > 0 && size.height() > 0;
}

// The status lines under the program's lists as a screen reader reads them: texts such as
// "2 macros", "1 of 3 selected".
QStringList NavigationRunStatusLines(qint64 pid)
{
    QList<std::pair<QString, XAXUIElement>> elements;
    TestSupport::WalkElements(XAXApplicationElement(pid), 0, elements);
    QStringList lines;
    static const QRegularExpression status(QStringLiteral(R"(^(\d+ (macro|group)s?|.*\bselected)$)"));
    for (const auto& [title, element] : elements)
        if (const QString text = element.GetAttributeValueAsString(QStringLiteral("AXValue")); status.match(text).hasMatch())
            lines << text;
    return lines;
}
} // namespace

TEST(MacrosWindowNavigationRun, AMacroAskedForOverTheBusAndAGroupByLinkAreShown)
{
    using TestSupport::RunMainLoopUntil;
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    const QString written = TestSupport::TestRoot() + QStringLiteral("/navigation.plist");
    const TestSupport::OutsideRun wrote = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kNavigationRunMacros), written});
    ASSERT_EQ(wrote.exitCode, 0) << wrote.output.toStdString();

    QVPreferences::SetBoolean(QVPreferences::kLeaveEngineAloneID, true);
    struct Restore
    {
        ~Restore() { QVPreferences::Remove(QVPreferences::kLeaveEngineAloneID); }
    } restore;
    TestSupport::EditorOnX11 editor;
    ASSERT_TRUE(TestSupport::StartEditorOnX11(editor, {.path = written}));
    ASSERT_TRUE(editor.WaitUntilLaunched()) << TestSupport::EditorLogLines().join(u'\n').right(4000).toStdString();
    const qint64 pid = editor.Process().processId();
    ASSERT_TRUE(RunMainLoopUntil([&] { return TestSupport::EditorWindowViewable(display); }, 20));

    // Another process asks for a macro of the group not chosen: its group is chosen, the macro
    // selected and edited.
    const TestSupport::OutsideRun asked = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("gdbus"),
        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
         QStringLiteral("com.tollmere.quavrel.editor"), QStringLiteral("--object-path"),
         QStringLiteral("/com/tollmere/quavrel/editor"), QStringLiteral("--method"),
         QStringLiteral("com.tollmere.quavrel.editor.EditMacro"), QStringLiteral("{'direct': <'%1'>}").arg(kWashCarUID)});
    ASSERT_EQ(asked.exitCode, 0) << "gdbus: " << asked.output.toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return TestSupport::WindowViewable(display, TestSupport::EditorWindowTitle(QStringLiteral("Wash Car"))); }, 20))
        << "the title never named the macro asked for";
    QStringList lines;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            lines = NavigationRunStatusLines(pid);
            return lines.contains(QStringLiteral("1 selected"));
        },
        20))
        << lines.join(u'|').toStdString();

    // A second start of the editor hands the running one a link naming a group: the group is
    // chosen, and the macro list lists its macros.
    const TestSupport::OutsideRun linked = TestSupport::RunToEnd(
        TestSupport::EditorProgram(), {QStringLiteral("--open-url"), QStringLiteral("quavrel://m=Kitchen")});
    ASSERT_EQ(linked.exitCode, 0) << linked.output.toStdString();
    EXPECT_TRUE(RunMainLoopUntil([&] { return NavigationRunShows(pid, QStringLiteral("Boil Eggs")); }, 20));
    EXPECT_TRUE(RunMainLoopUntil([&] { return !NavigationRunShows(pid, QStringLiteral("Wash Car")); }, 20));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] {
            lines = NavigationRunStatusLines(pid);
            return lines.contains(QStringLiteral("2 macros"));
        },
        20))
        << lines.join(u'|').toStdString();
}
