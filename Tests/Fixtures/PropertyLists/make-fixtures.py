#!/usr/bin/env python3
"""Writes the binary property lists that the property-list tests read as files made by another
tool (Python's plistlib). Run it from anywhere; it writes beside itself. The expected values are
spelt out again in Tests/XCAF/BinaryPropertyListTests.cpp: change both together."""
import datetime
import os
import plistlib
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, value, sort_keys=True):
    with open(os.path.join(HERE, name), "wb") as out:
        plistlib.dump(value, out, fmt=plistlib.FMT_BINARY, sort_keys=sort_keys)


def every_kind():
    return {
        "integers": [0, 1, 255, 256, 65535, 65536, 2**32 - 1, 2**32, 2**63 - 1, -1, -255, -(2**63),
                     2**64 - 1],
        "reals": [0.0, 0.5, -1.25e-300, 1.7976931348623157e308, 5e-324, float("inf"), float("-inf")],
        "nan": float("nan"),
        "booleans": [True, False],
        "dates": [
            datetime.datetime(2001, 1, 1),
            datetime.datetime(1970, 1, 1),
            datetime.datetime(2023, 11, 14, 22, 13, 20, 123000),
            datetime.datetime(1900, 6, 15, 12, 0, 0, 500000),
            datetime.datetime(1, 1, 1),
            datetime.datetime(9999, 12, 31, 23, 59, 59, 999000),
        ],
        "data": [b"", b"\x00\x01\xff", bytes(range(256))],
        "texts": ["", "plain", "Gr\u00fc\u00dfe <&>", "\U0001F600 astral", "a" * 14, "a" * 15,
                  "\u00e9" * 300, "nul\x00inside"],
        "uids": [plistlib.UID(0), plistlib.UID(255), plistlib.UID(256), plistlib.UID(2**32),
                 plistlib.UID(2**64 - 1)],
        "\u00dcnicode key": "value",
        "nested": {"a": [{"b": {}}], "empty array": [], "empty dictionary": {}},
        "sixteen": list(range(16)),
    }


def nested(levels):
    value = []
    for _ in range(levels - 1):
        value = [value]
    return value


def main():
    sys.setrecursionlimit(10000)
    write("EveryKind.plist", every_kind())
    # Keys in the order given rather than sorted.
    write("UnsortedKeys.plist", {"zeta": 1, "alpha": 2, "Mid": 3, "\u00e4": 4, "A": 5}, sort_keys=False)
    write("Nested1024.plist", nested(1024))
    write("Nested1025.plist", nested(1025))
    write("KeyWithNUL.plist", {"a\x00b": True})


if __name__ == "__main__":
    main()
