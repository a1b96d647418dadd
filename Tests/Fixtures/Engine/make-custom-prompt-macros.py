#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, with three hot keys:
F6 shows a Custom HTML Prompt with a text field, a check box and a submit button and then writes
the submitted values and the button, one "name=value" line each, to the file DESTINATION and logs
"Log: Custom prompt written"; F7 places the next engine window with its content's top left at
(30, 40), opens an asynchronous prompt titled "Side Panel" (window identifier "side") there and
goes on at once; F8 reads that prompt's title with Execute JavaScript in Custom Prompt into the
variable "CP Title" and logs it; F9 has that prompt's page close itself and logs "Log: Side
prompt closing"; F10 opens a prompt titled "Boxed Prompt" and, once it is closed, logs "Log:
Boxed prompt ended with [BUTTON]"; F11 opens one whose page cancels itself as soon as it shows
and logs "Log: Cancelled prompt ended with [BUTTON]", HTML Result Button in place of BUTTON.

Usage: make-custom-prompt-macros.py OUT DESTINATION
"""
import sys

from macro_file import F6, F7, F8, F9, log, macro, write

FORM = """<!DOCTYPE html>
<html><head><title>Custom Form</title></head>
<body data-qvwindow="360,160">
<form onsubmit="Quavrel.Submit('Done'); return false;">
<input name="CP_Text" autofocus>
<input type="checkbox" name="CP_Box">
<input type="submit" value="Submit">
</form>
</body></html>
"""

SIDE = """<!DOCTYPE html>
<html><head><title>Side Panel</title></head>
<body data-qvwindowid="side" data-qvwindow="200,100"><p>Side.</p></body></html>
"""

BOXED = """<!DOCTYPE html>
<html><head><title>Boxed Prompt</title></head>
<body data-qvwindow="240,120"><p>Close me.</p></body></html>
"""

CANCELLED = """<!DOCTYPE html>
<html><head><title>Cancelled Prompt</title>
<script>function QVDidShowWindow() { Quavrel.Cancel(); }</script></head>
<body data-qvwindow="240,120"><p>Gone at once.</p></body></html>
"""

# Virtual key codes beyond those the shared module names.
F10, F11 = 109, 103


def main():
    lines = ("CP Text=%Variable%CP Text%\n"
             "CP Box=%Variable%CP Box%\n"
             "Button=%Variable%HTML Result Button%\n")
    form = [
        {"MacroActionType": "CustomPrompt", "UseText": True, "Text": FORM, "Floating": True},
        {"MacroActionType": "WriteFile", "Source": "Text", "Text": lines, "Destination": sys.argv[2],
         "Format2": "PlainText", "Format": "PlainText", "Encoding": "UTF8", "Append": False},
        log("Custom prompt written"),
    ]
    side = [
        {"MacroActionType": "SetNextEngineWindow", "Action": "MoveWindowTo", "HorizontalExpression": "30",
         "VerticalExpression": "40", "WidthExpression": "300", "HeightExpression": "300"},
        {"MacroActionType": "CustomPrompt", "UseText": True, "Text": SIDE, "Floating": True,
         "Asynchronously": True},
        log("Side prompt opened"),
    ]
    title = [
        {"MacroActionType": "ExecuteJavaScriptForCustomPrompt", "WindowID": "SIDE", "UseText": True,
         "Text": "document.title", "DisplayKind": "Variable", "Variable": "CP Title"},
        log("Custom prompt title %Variable%CP Title%"),
    ]
    close = [
        {"MacroActionType": "ExecuteJavaScriptForCustomPrompt", "WindowID": "side", "UseText": True,
         "Text": "setTimeout(function () { window.close(); }, 0); 'closing'", "DisplayKind": "None"},
        log("Side prompt closing"),
    ]
    boxed = [
        {"MacroActionType": "CustomPrompt", "UseText": True, "Text": BOXED},
        log("Boxed prompt ended with [%Variable%HTML Result Button%]"),
    ]
    cancelled = [
        {"MacroActionType": "CustomPrompt", "UseText": True, "Text": CANCELLED},
        log("Cancelled prompt ended with [%Variable%HTML Result Button%]"),
    ]
    write(sys.argv[1], "Custom prompts", 600,
          [macro("Custom form", 11, F6, form), macro("Side prompt", 12, F7, side),
           macro("Side title", 13, F8, title), macro("Side close", 14, F9, close),
           macro("Boxed", 15, F10, boxed), macro("Cancelled", 16, F11, cancelled)])


if __name__ == "__main__":
    main()
