#!/usr/bin/python3
"""Finds the window's commands on the accessibility bus by their names and presses them, as a
screen reader user would, checking after each press what the bus then shows.

    press_commands.py APP_NAME PID COMET_URL SATELLITE_URL
"""
import sys
import time

import pyatspi

APP_NAME, PID, COMET_URL, SATELLITE_URL = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
DEADLINE_S = 30


def wait_for(what, condition):
    """Polls the bus until the condition holds; the window answers from its own event loop."""
    end = time.monotonic() + DEADLINE_S
    while True:
        try:
            result = condition()
        except Exception:  # the tree can change under a query: ask again
            result = None
        if result:
            return result
        if time.monotonic() > end:
            sys.exit(f"FAILED: no {what} within {DEADLINE_S} s")
        time.sleep(0.05)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == APP_NAME and app.get_process_id() == PID:
            return app
    return None


def find(root, name, showing=True):
    """The first accessible below root with this name (and showing, unless told otherwise)."""
    queue = [root]
    while queue:
        node = queue.pop(0)
        if node is None:
            continue
        if node.name == name and (not showing or node.getState().contains(pyatspi.STATE_SHOWING)):
            return node
        queue.extend(node)
    return None


def is_showing(app, name):
    node = find(app, name, showing=False)
    return node is not None and node.getState().contains(pyatspi.STATE_SHOWING)


def press(app, name, role=pyatspi.ROLE_PUSH_BUTTON, verb="press"):
    node = wait_for(f'command "{name}"', lambda: find(app, name))
    if node.getRole() != role:
        sys.exit(f'FAILED: "{name}" is a {node.getRoleName()}, not the role expected')
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    if verb not in names:
        sys.exit(f'FAILED: "{name}" offers no {verb} action ({names})')
    action.doAction(names.index(verb))
    print(f'{verb}: "{name}"')


def log_text(app):
    log = find(app, "status log")
    text = log.queryText()
    return text.getText(0, text.characterCount)


def set_text(app, name, value):
    field = wait_for(f'field "{name}"', lambda: find(app, name))
    field.queryEditableText().setTextContents(value)
    wait_for(f'"{name}" holding the new text', lambda: field.queryText().getText(0, -1) == value)


def main():
    app = wait_for(f"application {APP_NAME} on the bus", application)
    catalogue = "catalogue configuration"
    path = "download path configuration"

    # Each CHANGE and CANCEL closes its panel; each CHANGE stores its value (checked by the window's side).
    for field, url, change in (("comet catalogue URL", COMET_URL, "change comet URL"),
                               ("satellite catalogue URL", SATELLITE_URL, "change satellite URL"),
                               (None, None, "change asteroid catalogue type"),
                               (None, None, "cancel catalogue configuration")):
        press(app, "Catalog Configuration")
        wait_for("catalogue panel shown", lambda: is_showing(app, catalogue))
        if field:
            set_text(app, field, url)
        if change == "change asteroid catalogue type":
            press(app, "MPCORB", pyatspi.ROLE_RADIO_BUTTON, "toggle")
            wait_for("MPCORB checked", lambda: find(app, "MPCORB").getState().contains(pyatspi.STATE_CHECKED))
        press(app, change)
        wait_for("catalogue panel closed", lambda: not is_showing(app, catalogue))

    for command in ("cancel download path", "change download directory"):
        press(app, "Download Path")
        wait_for("download path panel shown", lambda: is_showing(app, path))
        press(app, command)
        wait_for("download path panel closed", lambda: not is_showing(app, path))
    wait_for("the new directory in the status log", lambda: "Current Download Directory is " in log_text(app))

    for command, line in (("Download COMET data", "bytes downloaded (comet.cat)"),
                          ("Download SATELLITE data", "bytes downloaded (satellite.tle)"),
                          ("Download ASTEROID data", "Transfer of asteroid data aborted")):
        press(app, command)
        wait_for(f'"{line}" in the status log', lambda: line in log_text(app))
    return 0


if __name__ == "__main__":
    sys.exit(main())
