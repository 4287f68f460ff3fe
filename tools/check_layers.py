#!/usr/bin/env python3
"""Checks the layering of src/ by its #include "..." lines.

A folder may include its own layer and the layers below it, never one above. The layers, lowest
first:

  platform           the engine and its backends
  subsystem state    each subsystem's state, data only (catalogue/, quiz/, bubbles/, player/:
                     the files named *_state.h), which the controller holds
  core               the controller (game::Controller) and its port to the services
  catalogue, quiz, bubbles, player, services
                     the subsystems, each defining the controller's operations of its part
  game               the composition root: registers the components, wires the controller to
                     the services, boots the scene
  frontend           the front ends' shared kit (options, numbers, script loop)
  sdl_frontend       the SDL front end that the desktop and the web game share
  headless, desktop, web, app
                     the front ends and the program

Besides, the simulated backend (platform/sim) is the headless runner's and the tests': the
desktop and the web game do not use it.

Prints each offending line and exits 1 when there is one.
"""

import pathlib
import re
import sys

LAYERS = [
    ["platform"],
    ["state"],
    ["core"],
    ["catalogue", "quiz", "bubbles", "player", "services"],
    ["game"],
    ["frontend"],
    ["sdl_frontend"],
    ["headless", "desktop", "web", "app"],
]

# (folder, included folder prefix) pairs that are refused whatever the layers say.
FORBIDDEN = [
    ("sdl_frontend", "platform/sim/"),
    ("desktop", "platform/sim/"),
    ("web", "platform/sim/"),
]

# A subsystem's state header stands in the state layer, below the controller that holds it.
STATE_HEADER = re.compile(r"^(catalogue|quiz|bubbles|player)/[a-z_]+_state\.h$")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of_file(path):
    """The layer of a file given by its path under src/ ("quiz/quiz_state.h")."""
    if STATE_HEADER.match(path):
        return layer_of("state")
    return layer_of(path.split("/", 1)[0])


def layer_of(folder):
    for i, names in enumerate(LAYERS):
        if folder in names:
            return i
    return None


def main():
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".c") or not path.is_file():
            continue
        rel = path.relative_to(src)
        folder = rel.parts[0]
        own = layer_of_file(rel.as_posix())
        if own is None:
            faults.append(f"{rel}: folder '{folder}' has no layer in tools/check_layers.py")
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if "/" not in target:
                continue  # a file beside this one
            theirs = layer_of_file(target)
            if theirs is None:
                continue  # not one of our folders (a system or package header)
            if theirs > own:
                faults.append(f"{rel}:{number}: {folder} includes {target}, which stands above it")
            for f, prefix in FORBIDDEN:
                if folder == f and target.startswith(prefix):
                    faults.append(f"{rel}:{number}: {folder} must not include {target}")
    for f in faults:
        print(f)
    if faults:
        print(f"check_layers: {len(faults)} include(s) break the layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
