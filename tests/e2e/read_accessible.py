#!/usr/bin/python3
"""Reads a program's accessible objects and events from the AT-SPI bus, as a screen reader does.

Usage:
  read_accessible.py tree  [--app NAME] [--timeout S]
  read_accessible.py find  [--app NAME] [--timeout S] [--role R] [--name N | --name-matches RE]
                           [--state S]... [--not-state S]...
  read_accessible.py watch [--app NAME] [--timeout S] [--until RE] EVENT...

tree prints every accessible object of the application, one a line, once the application is on
the bus. find waits until at least one object matches every condition given and prints those that
do. Both print the columns, separated by tabs:
  path  role  name  description  states  text  value  extents
path is the chain of child indices from the application ("0" is its first window, "0.3" that
window's fourth child); states is a comma-separated list of AT-SPI state names in alphabetical
order; text is the object's text where it has a text interface, value its current value where it
has a value interface, and extents "x,y,width,height" on the screen. Tabs, line breaks and
backslashes inside a field are written as \\t, \\n and \\\\.

watch prints "# listening" once its listeners are registered with the registry, then one line for
each event of the application whose type begins with one of the EVENTs given (such as
"object:state-changed:focused" or "object:property-change:accessible-name"):
  type  detail1  detail2  data  path  role  name
where data is the event's value (the new text, or the role and name of an object) and path, role
and name are those of the object that sent the event, read when the event arrives. It ends with
status 0 when a line matches --until, or when the time runs out if no --until is given.

The exit status is 0 on success, 1 when the application, the match or the event does not come
within the timeout, and 2 on a usage error. Only the application's own objects are read: whatever
else is on the bus is left alone.
"""

import argparse
import re
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

POLL_SECONDS = 0.05


def field(value):
    text = "" if value is None else str(value)
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def states_of(accessible):
    states = accessible.getState().getStates()
    return sorted(pyatspi.stateToString(state) for state in states)


def text_of(accessible):
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, -1)


def value_of(accessible):
    try:
        value = accessible.queryValue()
    except NotImplementedError:
        return ""
    return "%g" % value.currentValue


def extents_of(accessible):
    try:
        component = accessible.queryComponent()
    except NotImplementedError:
        return ""
    box = component.getExtents(pyatspi.DESKTOP_COORDS)
    return "%d,%d,%d,%d" % (box.x, box.y, box.width, box.height)


def describe(path, accessible):
    return {
        "path": path,
        "role": accessible.getRoleName(),
        "name": accessible.name or "",
        "description": accessible.description or "",
        "states": states_of(accessible),
        "text": text_of(accessible),
        "value": value_of(accessible),
        "extents": extents_of(accessible),
    }


def line(record):
    return "\t".join(
        field(record[key]) if key != "states" else field(",".join(record["states"]))
        for key in ("path", "role", "name", "description", "states", "text", "value", "extents")
    )


def find_application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == name:
            return application
    return None


def walk(accessible, path=""):
    """Yields (path, object) for every object below accessible, depth first."""
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is None:
            continue
        child_path = "%s.%d" % (path, index) if path else str(index)
        yield child_path, child
        yield from walk(child, child_path)


def read_tree(application):
    # What a screen reader reads must be what the program shows now, not what it showed when it
    # was first asked: the library's cache is dropped before every reading.
    Atspi.Accessible.clear_cache(application)
    records = []
    for path, accessible in walk(application):
        try:
            records.append(describe(path, accessible))
        except GLib.GError:
            # Destroyed between being listed and being read: it is no longer on the screen.
            continue
    return records


def wait_for(what, produce, timeout):
    """Calls produce() until it returns something true or timeout seconds pass."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = produce()
        except GLib.GError:
            result = None
        if result:
            return result
        if time.monotonic() >= deadline:
            sys.stderr.write("read_accessible: no %s within %g s\n" % (what, timeout))
            sys.exit(1)
        time.sleep(POLL_SECONDS)


def wait_for_application(name, timeout):
    # An application registers before its first window is shown: wait for the window too.
    def shown():
        application = find_application(name)
        return application if application is not None and application.childCount > 0 else None

    return wait_for("application '%s' with a window" % name, shown, timeout)


def matches(record, options):
    if options.role is not None and record["role"] != options.role:
        return False
    if options.name is not None and record["name"] != options.name:
        return False
    if options.name_matches is not None and not re.search(options.name_matches, record["name"]):
        return False
    if any(state not in record["states"] for state in options.state):
        return False
    return not any(state in record["states"] for state in options.not_state)


def command_tree(options):
    application = wait_for_application(options.app, options.timeout)
    for record in read_tree(application):
        print(line(record))
    return 0


def command_find(options):
    deadline = time.monotonic() + options.timeout
    application = wait_for_application(options.app, options.timeout)
    remaining = max(0.0, deadline - time.monotonic())

    def found():
        return [record for record in read_tree(application) if matches(record, options)]

    for record in wait_for("object matching the conditions", found, remaining):
        print(line(record))
    return 0


def path_of(accessible):
    indices = []
    while accessible is not None and accessible.getRole() != pyatspi.ROLE_APPLICATION:
        index = accessible.getIndexInParent()
        if index < 0:
            return "?"
        indices.append(str(index))
        accessible = accessible.parent
    return ".".join(reversed(indices))


def event_data(event):
    data = event.any_data
    if isinstance(data, Atspi.Accessible):
        return "%s:%s" % (data.getRoleName(), data.name or "")
    return data


def event_line(event):
    source = event.source
    return "\t".join(
        field(value)
        for value in (
            event.type,
            event.detail1,
            event.detail2,
            event_data(event),
            path_of(source),
            source.getRoleName(),
            source.name or "",
        )
    )


def command_watch(options):
    until = re.compile(options.until) if options.until is not None else None
    outcome = {"status": 0 if until is None else 1}

    def on_event(event):
        try:
            application = event.host_application or event.source.getApplication()
            if application is None or application.name != options.app:
                return
            text = event_line(event)
        except GLib.GError:
            return  # the sender went away before it could be read
        print(text, flush=True)
        if until is not None and until.search(text):
            outcome["status"] = 0
            pyatspi.Registry.stop()

    def on_timeout():
        if until is not None:
            sys.stderr.write(
                "read_accessible: no event matching '%s' within %g s\n"
                % (options.until, options.timeout)
            )
        pyatspi.Registry.stop()
        return False

    pyatspi.Registry.registerEventListener(on_event, *options.events)
    print("# listening", flush=True)
    GLib.timeout_add(int(options.timeout * 1000), on_timeout)
    pyatspi.Registry.start()
    return outcome["status"]


def parse(arguments):
    parser = argparse.ArgumentParser(
        description="Reads a program's accessible objects from the AT-SPI bus."
    )
    commands = parser.add_subparsers(dest="command", required=True)
    for name in ("tree", "find", "watch"):
        command = commands.add_parser(name)
        command.add_argument("--app", default="corvil", help="the application's accessible name")
        command.add_argument("--timeout", type=float, default=10.0, help="seconds to wait")
    find = commands.choices["find"]
    find.add_argument("--role", help="the AT-SPI role name, e.g. 'push button'")
    names = find.add_mutually_exclusive_group()
    names.add_argument("--name", help="the exact accessible name")
    names.add_argument("--name-matches", help="a regular expression searched in the name")
    find.add_argument("--state", action="append", default=[], help="a state it must have")
    find.add_argument("--not-state", action="append", default=[], help="a state it must lack")
    watch = commands.choices["watch"]
    watch.add_argument("--until", help="end once a printed line matches this expression")
    watch.add_argument("events", nargs="+", help="AT-SPI event types, e.g. object:state-changed")
    return parser.parse_args(arguments)


def main(arguments):
    options = parse(arguments)
    command = {"tree": command_tree, "find": command_find, "watch": command_watch}[options.command]
    return command(options)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
