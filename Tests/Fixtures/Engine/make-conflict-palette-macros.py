#!/usr/bin/env python3
"""Writes a macro file, made by a tool that shares no code with the engine, in which three macros
share one hot key, so that pressing it shows the conflict palette.

Usage: make-conflict-palette-macros.py OUT
F6 belongs to "Copy Line", "Copy Word" and "Cut"; each logs "Log: Ran <its name>". F7 offers
"Copy Line" and "Cut" with Show Palette of Macros and then logs "Log: Offer done".
"""
import sys

from macro_file import F6, F7, log, macro, uid, write


def main():
    macros = [macro(name, 700 + n, F6, [log("Ran " + name)])
              for n, name in enumerate(["Copy Line", "Copy Word", "Cut"])]
    macros.append(macro("Offer", 710, F7, [
        {"MacroActionType": "ShowPaletteOfMacros", "Macros": [uid(700), uid(702)]},
        log("Offer done"),
    ]))
    write(sys.argv[1], "Conflicts", 690, macros)


if __name__ == "__main__":
    main()
