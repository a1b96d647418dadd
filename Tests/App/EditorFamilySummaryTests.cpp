// The summaries of the variable, text, clipboard, macro-control and engine-control actions as a
// user sees them: the editor started on a macro file written by another program (Python's
// plistlib) with one macro per family holding every type of it that is saved (the typed-string
// palette is made by the engine and never saved), each macro chosen with a click from another X
// client and the pane read over AT-SPI as a screen reader reads it.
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
    {"MacroActionType": "SetJSONValue"},
    {"MacroActionType": "SetDictionaryToJSON"},
    {"MacroActionType": "SetVariableToKeychainPassword"},
    {"MacroActionType": "SetKeychainPasswordToText"},
    {"MacroActionType": "SetVariableToCalculation"},
    {"MacroActionType": "UseVariable"},
]
text = [
    {"MacroActionType": "SearchReplace", "Source": "Clipboard", "Destination": "Variable",
     "DestinationVariable": "Out", "Action": "IgnoreCaseString", "Which": "First", "Search": "cats", "Replace": "dogs"},
    {"MacroActionType": "Substring", "Source": "Clipboard", "Destination": "Source", "StringRangeType": "FromTo",
     "First": "3", "Second": "7", "Delete": False},
    {"MacroActionType": "InsertText"},
    {"MacroActionType": "FilterClipboard"},
    {"MacroActionType": "SearchReplaceClipboard"},
    {"MacroActionType": "ApplyTextFactory"},
    {"MacroActionType": "SearchReplaceVariable"},
    {"MacroActionType": "SearchVariable"},
    {"MacroActionType": "SearchRegEx", "Search": "(\\d+)-(\\w+)", "Captures": ["Whole", "Digits"]},
    {"MacroActionType": "SearchClipboard"},
    {"MacroActionType": "FilterVariable"},
    {"MacroActionType": "Filter"},
]
clipboard = [
    {"MacroActionType": "PasteByName", "Sort": False, "AllowMultiple": True, "InitialSearch": "invoice"},
    {"MacroActionType": "RemoveClipboardFlavors", "RemoveMode": "RemoveExcept", "Text": "text/plain"},
    {"MacroActionType": "ClipboardSwitcherCopy"},
    {"MacroActionType": "ClipboardSwitcherCut"},
    {"MacroActionType": "ClipboardSwitcherPaste"},
    {"MacroActionType": "ClipboardHistorySwitcher"},
    {"MacroActionType": "SetFindPasteboard"},
    {"MacroActionType": "CopyClipboard"},
    {"MacroActionType": "ClipboardSwitcherMacroAction"},
    {"MacroActionType": "CutCopyPaste"},
    {"MacroActionType": "SetClipboardToText"},
    {"MacroActionType": "SetClipboardToPastClipboard"},
    {"MacroActionType": "SetClipboardToNamedClipboard"},
    {"MacroActionType": "DeletePastClipboard"},
    {"MacroActionType": "SaveClipboardToNamedClipboard"},
    {"MacroActionType": "ApplyStyle", "Attributes": {"NSUnderline": 0x201, "QVFontName": "DejaVuSans-Bold"}},
    {"MacroActionType": "SetClipboardToImage"},
    {"MacroActionType": "SetClipboardToFileReference"},
]
macro_control = [
    {"MacroActionType": "TriggerByName"},
    {"MacroActionType": "ExecuteMacro", "MacroUID": "0E1D7A11-0000-4000-8000-0000000003B1", "UseParameter": True,
     "Parameter": "from the caller"},
    {"MacroActionType": "MarkMacro", "MacroUID": "0E1D7A11-0000-4000-8000-0000000003FF", "MacroAction": "Toggle"},
    {"MacroActionType": "SetMacroEnable", "MacroUID": "0E1D7A11-0000-4000-8000-0000000003FF"},
    {"MacroActionType": "QuickMacro", "KeyCode": 38, "Modifiers": 256, "KeyRepeat": True, "AddToStatusMenu": True},
    {"MacroActionType": "TriggerMacroByHotKey", "KeyCode": 38, "Modifiers": 256},
    {"MacroActionType": "MacroGroupToggle"},
]
engine_control = [
    {"MacroActionType": "ShowPaletteOfMacros"},
    {"MacroActionType": "SetNextEngineWindow", "Action": "CenterWindowAt", "HorizontalExpression": "40",
     "VerticalExpression": "60"},
    {"MacroActionType": "SendMessageToEditor"},
    {"MacroActionType": "DontRotateStatusMenu"},
    {"MacroActionType": "Search"},
    {"MacroActionType": "GetTouchBarSelection"},
    {"MacroActionType": "ConcealMacroPalettes"},
    {"MacroActionType": "SetActionDelay", "Preference": "Clipboard", "Value": "0.5"},
    {"MacroActionType": "DebuggerAction"},
    {"MacroActionType": "Log", "Text": "a log line"},
    {"MacroActionType": "ApplicationsPaletteToggle"},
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
          "payload", "Set Dictionary \u201CPrices\u201D Key \u201CTea\u201D", "three",
          "Set JSON Value \u201CVariableName.field{field}[1]\u201D (Compact)",
          "Set Dictionary \u201CDictionaryName\u201D to JSON (Compact)", "Replacing all keys.",
          "Set Variable \u201CVarName\u201D to Keychain Password \u201CPassword Name\u201D",
          "Set Keychain Password \u201CPassword Name\u201D", "Set Variable \u201CVarName\u201D to Calculation \u201C1\u201D",
          "Set Mouse Location to Variable \u201CVarName\u201D"}},
        {"Text Family",
         {"Search the system clipboard for Text (Ignoring Case) and Replace the First", "Search for \u201Ccats\u201D",
          "Replace with \u201Cdogs\u201D", "Save to variable \u201COut\u201D.", "Get the characters from position 3 to position 7.",
          "Insert Text by Pasting", "Filter the system clipboard with Remove Styles",
          "Search the system clipboard for Text (Ignoring Case) and Replace All", "Apply Text Factory to system clipboard",
          "Search variable \u201CVarName\u201D for Text (Ignoring Case) and Replace All",
          "Search variable \u201CVarName\u201D Using Regular Expression (Ignoring Case)",
          "Search for \u201C(\\d+)-(\\w+)\u201D", "Whole", "Digits", "Ignored",
          "Search the system clipboard Using Regular Expression (Ignoring Case)",
          "Filter variable \u201CVarName\u201D with Capitalize Words", "Filter the system clipboard with Capitalize Words"}},
        {"Clipboard Family",
         {"Default search: invoice.", "Allowing multiple selections.", "Remove all flavors except:", "text/plain",
          "Clipboard Switcher Paste", "Clipboard History Switcher", "Set Find Text to \u201C\u201D",
          "Copy Clipboard (source and target are the same)", "Paste from Named Clipboard",
          "Set system clipboard to Text", "Set system clipboard to Past Clipboard 1", "Delete Past Clipboard 1",
          "to system clipboard", "Copy system clipboard to named clipboard", "Apply Style to system clipboard",
          "Set font to DejaVu Sans Bold.", "Set underline to dash single.", "Sample Text", "Apply to the whole text.",
          "Set system clipboard to Image", "Set system clipboard to File Reference"}},
        {"Macro Control Family",
         {"All active macros.", "With parameter: from the caller", "Toggle Mark of Unknown Macro",
          "Enable Macro \u201CUnknown Macro\u201D", "Enable key repeat.", "Add to status menu.", "Trigger Macros by Hot Key",
          "Show Palette of Macro Group"}},
        {"Engine Control Family",
         {"No macros.", "At: 40 horizontally, 60 vertically.", "Send Message \u201C\u201D to Editor",
          "Dont Rotate Status Menu", "Title: Search the Web", "URL: https://duckduckgo.com/?q=%Search%",
          "Get Touch Bar Selection from \u201Cnone\u201D", "Save results to variable \u201CVarName\u201D.",
          "Conceal Macro Palettes", "Set Action Delay \u201CCopy/Paste\u201D to 0.5", "Start Debugging",
          "Log \u201Ca log line\u201D", "Show Applications Palette"}},
    };
    EditorSummaryRun::ExpectFamiliesShown(display, kWriteFamilyMacros, QStringLiteral("family-macros.plist"),
                                          {QStringLiteral("Families")}, cases);
}
