// The gear and contextual menus of action rows in the editor program, as a user meets them: the
// editor started on a macro file Python's plistlib writes, a row's contextual menu opened with a
// right click and its gear pull-down with a click from another X client, the menus' items read
// over AT-SPI (only the items that can be chosen are shown), and Rename, Disable and Add to
// Favorites chosen; the saved file read back with plistlib holds the new name, the disabled
// action and the favourite named in the favourites sheet.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "AccessibleTestApplication.h"
#include "Macros/MMacroPreferenceFile.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "TestSupport.h"

namespace
{
using TestSupport::RunMainLoopUntil;

const char kAmcRunWrite[] = R"PY(
import plistlib, sys
def log(uid, text):
    return {"MacroActionType": "Log", "ActionUID": uid, "Text": text, "IsDisclosed": False}
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000a71", "Name": "Global Macro Group", "CreationDate": 788000000.0,
         "Macros": []},
        {"UID": "0E1D7A11-0000-4000-8000-000000000a72", "Name": "Menu Run", "CreationDate": 788000000.0,
         "Macros": [
             {"UID": "0E1D7A11-0000-4000-8000-000000000a73", "Name": "Menu Steps", "CreationDate": 788000000.0,
              "ModificationDate": 788000000.0, "Triggers": [],
              "Actions": [log(1991, "Menu One"), log(1992, "Menu Two"), log(1993, "Menu Three")]},
         ]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000Fa71",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The saved macro's actions (UID, name, active) and the favourites (name, their actions' texts).
const char kAmcRunRead[] = R"PY(
import json, plistlib, sys
with open(sys.argv[1], "rb") as f:
    root = plistlib.load(f)
actions = []
for g in root["MacroGroups"]:
    for m in g.get("Macros", []):
        if m["Name"] == "Menu Steps":
            actions = [[a["ActionUID"], a.get("ActionName", ""), a.get("IsActive", True)] for a in m["Actions"]]
favourites = [[f["Name"], [a.get("Text", "") for a in f["Actions"]]] for f in root.get("FavoriteActions", [])]
print(json.dumps({"actions": actions, "favourites": favourites}))
)PY";

QString AmcRunSaved()
{
    const TestSupport::OutsideRun read = TestSupport::RunToEnd(
        TestSupport::OutsideProgram("/usr/bin/python3"),
        {QStringLiteral("-c"), QString::fromUtf8(kAmcRunRead), MMacroPreferenceFile::MacroFilePath()});
    return read.exitCode == 0 ? read.output.trimmed() : QString();
}

std::optional<XAXUIElement> AmcRunRow(qint64 pid, const QString& text)
{
    std::optional<XAXUIElement> found;
    RunMainLoopUntil(
        [&] {
            for (const auto& [title, element] : TestSupport::EditorActionRows(pid))
                if (title.contains(text))
                    return (found = element).has_value();
            return false;
        },
        30);
    return found;
}

// Right-clicks the row a third of its width in, halfway down its title bar.
::testing::AssertionResult AmcRunRightClick(const QString& display, const XAXUIElement& row)
{
    QPointF position;
    QSizeF size;
    if (!RunMainLoopUntil([&] { return TestSupport::ElementSettled(row, position, size); }, 10))
        return ::testing::AssertionFailure() << "the row has no place on the screen";
    return TestSupport::Xdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"),
                                          QString::number(int(position.x() + size.width() / 3)),
                                          QString::number(int(position.y() + std::min(size.height(), 24.0) / 2)),
                                          QStringLiteral("click"), QStringLiteral("3")});
}

// Once the menu shows (its window mapped beside the editor's), moves `downs` items down from
// the top, past the items it does not show, and chooses that item.
::testing::AssertionResult AmcRunChoose(const QString& display, int downs)
{
    if (!TestSupport::EditorOpenMenuFrame(display))
        return ::testing::AssertionFailure() << "no menu opened";
    QStringList keys{QStringLiteral("key")};
    for (int i = 0; i < downs; ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    return TestSupport::Xdotool(display, keys);
}
} // namespace

class ActionMenusRun : public TestSupport::ScreenReaderRealRun
{
protected:
    void SetUp() override
    {
        ScreenReaderRealRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(TestSupport::OpenMacroForEditingOnX11(mDisplay, editor, kAmcRunWrite, QStringLiteral("Menu Run"),
                                                          QStringLiteral("Menu Steps"), pid));
        display = mDisplay;
    }

    TestSupport::EditorOnX11 editor;
    qint64 pid = 0;
    QString display;
};

TEST_F(ActionMenusRun, RowMenusRenameDisableAndAddToFavorites)
{
    // The contextual menu of the first row shows Try, Disable and then Rename (the time-out and
    // failure items, which a Log action lacks, are not shown).
    const std::optional<XAXUIElement> one = AmcRunRow(pid, QStringLiteral("Menu One"));
    ASSERT_TRUE(one);
    ASSERT_TRUE(AmcRunRightClick(display, *one));
    ASSERT_TRUE(AmcRunChoose(display, 3));
    // The row's name field takes the keys.
    ASSERT_TRUE(RunMainLoopUntil(
        [&] {
            const std::optional<XAXUIElement> field = TestSupport::ElementTitledDeep(pid, QStringLiteral("Action name"));
            QSizeF size;
            return field && field->GetSize(size) && size.width() > 0;
        },
        20));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                               QStringLiteral("Renamed One")}));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("key"), QStringLiteral("Return")}));
    QString saved;
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return (saved = AmcRunSaved()).contains(QStringLiteral("[1991, \"Renamed One\", true]")); }, 30))
        << saved.toStdString();

    // The second row's contextual menu: Disable, its second item.
    const std::optional<XAXUIElement> two = AmcRunRow(pid, QStringLiteral("Menu Two"));
    ASSERT_TRUE(two);
    ASSERT_TRUE(AmcRunRightClick(display, *two));
    ASSERT_TRUE(AmcRunChoose(display, 2));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return (saved = AmcRunSaved()).contains(QStringLiteral("[1992, \"\", false]")); }, 30))
        << saved.toStdString();

    // The last row's gear pull-down: Try, Disable, Rename, Copy as XML, Duplicate, Move Up (no
    // Move Down for the last row, no paste with nothing copied), then Add to Favorites; the
    // sheet's name field found over AT-SPI and the sheet confirmed with its Add button.
    const std::optional<XAXUIElement> three = AmcRunRow(pid, QStringLiteral("Menu Three"));
    ASSERT_TRUE(three);
    const std::optional<XAXUIElement> gear =
        TestSupport::FindShown(*three, [](const QString& text) { return text == QStringLiteral("Action menu"); });
    ASSERT_TRUE(gear);
    // Pressed as a screen reader presses it.
    ASSERT_EQ(gear->PerformAction(QStringLiteral("AXPress")), 0);
    ASSERT_TRUE(AmcRunChoose(display, 7));
    const std::optional<XAXUIElement> name = TestSupport::WaitForShown(pid, QStringLiteral("Favorite name"));
    ASSERT_TRUE(name);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *name));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("key"), QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(TestSupport::Xdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                               QStringLiteral("Menu Favourite")}));
    const std::optional<XAXUIElement> confirm = TestSupport::WaitForShown(pid, QStringLiteral("Add"));
    ASSERT_TRUE(confirm);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *confirm));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return (saved = AmcRunSaved()).contains(QStringLiteral("[\"Menu Favourite\", [\"Menu Three\"]]")); }, 30))
        << saved.toStdString();
}
