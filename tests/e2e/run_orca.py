#!/usr/bin/python3
"""Runs Debian's Orca screen reader for a test, its speech written to a debug file.

Usage: run_orca.py DEBUG-FILE

What Debian's `orca` launcher does to start Orca, less the two steps that reach beyond the test:
the launcher refuses to start while any other process of the same user is named "orca" (a
contributor's own screen reader, say), and with --replace it kills every one of them. This runs
Orca's own module in this process, which keeps the name of the Python interpreter, so that it
neither looks at nor ends any other Orca, and no other Orca's launcher takes it for one. Everything
else Orca reaches comes from the environment the caller gives it: its display, its session and
accessibility buses, its speech server, and a home of its own for its settings.

The debug file is written a line at a time, so that a reader sees each utterance ("SPEECH OUTPUT:
'...'") as soon as Orca has sent it to the speech server.
"""

import sys


def main(arguments):
    if len(arguments) != 1:
        sys.stderr.write(__doc__)
        return 2
    from orca import debug

    debug.debugLevel = debug.LEVEL_ALL
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(arguments[0], "w", buffering=1, encoding="utf-8")

    from orca import orca

    manager = orca.getSettingsManager()
    if not manager:
        sys.stderr.write("run_orca: Orca's settings manager did not start\n")
        return 1
    manager.activate(None, {})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
