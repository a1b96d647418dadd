// The summaries of the variable, text, clipboard, macro-control and engine-control actions as a
// user sees them: the editor started on a macro file written by another program (Python's
// plistlib) with one macro per family, each macro chosen with a click from another X client and
// the pane read over AT-SPI as a screen reader reads it.
#include <gtest/gtest.h>

#include "EditorSummaryRun.h"
#include "PrivateXServer.h"

namespace
{
const char kWriteFamilyMacros[] = R"PY(
import plistlib, sys
def macro(n, name, actions):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000003B%d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [], "Actions": actions}
variables = [
    {"MacroActionType": "SetVariableToText", "Variable": "Log Lines", "Where": "Append", "Text": "next line"},
    {"MacroActionType": "SetVariablesToJSON", "Prefix": "", "ReplaceAllKeys": True, "Text": "payload"},
    {"MacroActionType": "SetDictionaryValue", "Dictionary": "Prices", "Key": "Tea", "Value": "three"},
]
text = [
    {"MacroActionType": "SearchReplace", "Source": "Clipboard", "Destination": "Variable",
     "DestinationVariable": "Out", "Action": "IgnoreCaseString", "Which": "First", "Search": "cats", "Replace": "dogs"},
    {"MacroActionType": "Substring", "Source": "Clipboard", "Destination": "Source", "StringRangeType": "FromTo",
     "First": "3", "Second": "7", "Delete": False},
]
clipboard = [
    {"MacroActionType": "PasteByName", "Sort": False, "AllowMultiple": True, "InitialSearch": "invoice"},
    {"MacroActionType": "RemoveClipboardFlavors", "RemoveMode": "RemoveExcept", "Text": "text/plain"},
]
macro_control = [
    {"MacroActionType": "TriggerByName"},
    {"MacroActionType": "ExecuteMacro", "MacroUID": "0E1D7A11-0000-4000-8000-0000000003B1", "UseParameter": True,
     "Parameter": "from the caller"},
]
engine_control = [
    {"MacroActionType": "ShowPaletteOfMacros"},
    {"MacroActionType": "SetNextEngineWindow", "Action": "CenterWindowAt", "HorizontalExpression": "40",
     "VerticalExpression": "60"},
]
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000301", "Name": "Families", "CreationDate": 788000000.0,
         "Macros": [macro(1, "Variables Family", variables), macro(2, "Text Family", text),
                    macro(3, "Clipboard Family", clipboard), macro(4, "Macro Control Family", macro_control),
                    macro(5, "Engine Control Family", engine_control)]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F301",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";
} // namespace

TEST(EditorFamilySummary, EachFamilysActionsShowTheirTitlesAndBodies)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const std::vector<EditorSummaryRun::FamilyCase> cases = {
        {"Variables Family",
         {"Append Text to Variable \u201CLog Lines\u201D", "next line", "Set Variables with Prefix \u201C\u201D to JSON (Compact)",
          "payload", "Set Dictionary \u201CPrices\u201D Key \u201CTea\u201D", "three"}},
        {"Text Family",
         {"Search the system clipboard for Text (Ignoring Case) and Replace the First", "Search for \u201Ccats\u201D",
          "Replace with \u201Cdogs\u201D", "Save to variable \u201COut\u201D.", "Get the characters from position 3 to position 7."}},
        {"Clipboard Family",
         {"Default search: invoice.", "Allowing multiple selections.", "Remove all flavors except:", "text/plain"}},
        {"Macro Control Family", {"All active macros.", "With parameter: from the caller"}},
        {"Engine Control Family", {"No macros.", "At: 40 horizontally, 60 vertically."}},
    };
    EditorSummaryRun::ExpectFamiliesShown(display, kWriteFamilyMacros, QStringLiteral("family-macros.plist"),
                                          {QStringLiteral("Families")}, cases);
}
