#!/usr/bin/python3
"""A stand-in compile filter for tests: the kind word is the one argument, the source arrives on
standard input and names what to answer:

  string TEXT     TEXT as a string          array A,B   a list of strings
  number N        the integer N             real X      the real X
  error TEXT      a "QVERROR:" failure (a string result for the kind "string", nothing else)
  slow S TEXT     writes its pid and a line feed to $HOME/slow-filter.pid, sleeps S seconds, then
                  answers TEXT
  slowchild S     starts "sleep S" sharing its output, writes that child's pid and a line feed to
                  $HOME/slow-child.pid, and waits for it
  noisy TEXT      standard-error lines the engine drops, then TEXT
  complain TEXT   one real standard-error line, then TEXT
  echo            the whole source back as a string
  junk            bytes that are no property list

Results are binary property lists written with plistlib.
"""
import os
import plistlib
import sys
import time


def answer(value):
    sys.stdout.buffer.write(plistlib.dumps(value, fmt=plistlib.FMT_BINARY))


def main():
    kind = sys.argv[1]
    source = sys.stdin.read()
    command, _, rest = source.partition(" ")
    if command == "string":
        answer(rest)
    elif command == "array":
        answer(rest.split(","))
    elif command == "number":
        answer(int(rest))
    elif command == "real":
        answer(float(rest))
    elif command == "error":
        if kind == "string":
            answer("QVERROR:" + rest)
    elif command == "slow":
        with open(os.path.join(os.environ["HOME"], "slow-filter.pid"), "w") as f:
            f.write(f"{os.getpid()}\n")
        seconds, _, text = rest.partition(" ")
        time.sleep(float(seconds))
        answer(text)
    elif command == "slowchild":
        import subprocess
        child = subprocess.Popen(["sleep", rest])
        with open(os.path.join(os.environ["HOME"], "slow-child.pid"), "w") as f:
            f.write(f"{child.pid}\n")
        child.wait()
    elif command == "noisy":
        sys.stderr.write("2026-12-18 Scrivlet[42] UI unresponsiveness detected\n"
                         "Scrivlet: UI unresponsiveness again\n")
        answer(rest)
    elif command == "complain":
        sys.stderr.write("something went wrong\n")
        answer(rest)
    elif command == "echo":
        answer(source)
    elif command == "junk":
        sys.stdout.buffer.write(b"not a property list")


if __name__ == "__main__":
    main()
