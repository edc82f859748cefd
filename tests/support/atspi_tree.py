"""Prints what a screen reader reads of one application on the accessibility bus.

Usage: atspi_tree.py APPLICATION-NAME

Walks the application's tree through AT-SPI (pyatspi, as Orca does) and prints one JSON list
with an object for each accessible: its top-level window ("window"), "role", "name",
"description", and where the object offers them its "text" and its "value", "minimum" and
"maximum". Exits 1 when the application is not on the bus.
"""

import json
import sys

import pyatspi


def interface(call):
    try:
        return call()
    except (NotImplementedError, AttributeError):
        return None


def walk(accessible, window, out, depth=0):
    if accessible is None or depth > 40:
        return
    try:
        entry = {
            "window": window,
            "role": accessible.getRoleName(),
            "name": accessible.name or "",
            "description": accessible.description or "",
        }
        text = interface(accessible.queryText)
        if text is not None:
            entry["text"] = text.getText(0, -1)
        value = interface(accessible.queryValue)
        if value is not None:
            entry["value"] = value.currentValue
            entry["minimum"] = value.minimumValue
            entry["maximum"] = value.maximumValue
        out.append(entry)
        children = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    except Exception:  # an object that went away while being read
        return
    for child in children:
        walk(child, window, out, depth + 1)


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or app.name != wanted:
            continue
        out = []
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            walk(window, window.name if window is not None else "", out)
        json.dump(out, sys.stdout, ensure_ascii=False)
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
