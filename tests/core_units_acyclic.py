#!/usr/bin/env python3
# Fails when units of core/ (a header with its source file) need each other, directly or round a
# longer circle; prints each unit with the units it includes.
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"core/([A-Za-z0-9_]+)\.h"', re.MULTILINE)


def unit_graph(core: pathlib.Path) -> dict[str, set[str]]:
    graph: dict[str, set[str]] = {}
    for path in sorted(core.glob("*.h")) + sorted(core.glob("*.cpp")):
        unit = path.stem
        needed = set(INCLUDE.findall(path.read_text(encoding="utf-8")))
        graph.setdefault(unit, set()).update(needed - {unit})
    return graph


def circle(graph: dict[str, set[str]]) -> list[str] | None:
    """A circle of units, first unit repeated at its end, or None when there is none."""
    state: dict[str, str] = {}
    path: list[str] = []

    def visit(unit: str) -> list[str] | None:
        state[unit] = "open"
        path.append(unit)
        for needed in sorted(graph.get(unit, ())):
            if state.get(needed) == "open":
                return path[path.index(needed):] + [needed]
            if needed not in state:
                found = visit(needed)
                if found:
                    return found
        path.pop()
        state[unit] = "done"
        return None

    for unit in sorted(graph):
        if unit not in state:
            found = visit(unit)
            if found:
                return found
    return None


def main() -> int:
    # The check must see a circle where there is one, or it proves nothing.
    if circle({"game": {"time_attack"}, "time_attack": {"game"}}) != ["game", "time_attack", "game"]:
        print("the check misses a circle of two units", file=sys.stderr)
        return 1
    graph = unit_graph(pathlib.Path(sys.argv[1]) / "core")
    for unit in sorted(graph):
        print(f"{unit} -> {', '.join(sorted(graph[unit])) or '(none)'}")
    found = circle(graph)
    if found:
        print("units of core/ that need each other: " + " -> ".join(found), file=sys.stderr)
        return 1
    print("no two units of core/ need each other")
    return 0


if __name__ == "__main__":
    sys.exit(main())
