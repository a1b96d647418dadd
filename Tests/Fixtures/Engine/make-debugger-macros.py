#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, whose hot keys run
macros under the macro debugger.

Usage: make-debugger-macros.py OUT DONE
F6 runs "Debugged": a Debugger action "Breakpoint" (which opens the debugger with this macro
paused right after it), then logs "Log: Step one", pauses, logs "Log: Step two", pauses, runs a
nested If that logs "Log: Inside", pauses, writes "finished" to the file DONE and logs
"Log: Debugged finished". F7 runs "Second": a pause, then "Log: Second finished".
"""
import sys

from macro_file import F6, F7, log, macro, write


def pause():
    return {"MacroActionType": "Pause", "Time": "1", "Unit": "Hundredths"}


def main():
    debugged = [
        {"MacroActionType": "DebuggerAction", "DebuggerAction": "Breakpoint"},
        log("Step one"),
        pause(),
        log("Step two"),
        pause(),
        {"MacroActionType": "IfThenElse",
         "Conditions": {"ConditionList": [{"ConditionType": "Calculation", "Text": "2 > 1"}],
                        "ConditionListMatch": "All"},
         "ThenActions": [log("Inside")], "ElseActions": []},
        pause(),
        {"MacroActionType": "WriteFile", "Source": "Text", "Text": "finished", "Destination": sys.argv[2],
         "Format2": "PlainText", "Format": "PlainText", "Encoding": "UTF8", "Append": False},
        log("Debugged finished"),
    ]
    second = [pause(), log("Second finished")]
    write(sys.argv[1], "Debugger", 500, [macro("Debugged", 10, F6, debugged), macro("Second", 11, F7, second)])


if __name__ == "__main__":
    main()
