#!/usr/bin/env python3
"""Checks the layering of src/ by its #include lines.

A folder may include its own layer and the layers below it, never one above. The layers, lowest
first:

  platform           the engine and its backends
  subsystem state    each subsystem's state, data only (catalogue/, quiz/, bubbles/, player/:
                     the files named *_state.h), which the controller holds
  core               the controller (game::Controller) and its port to the services
  catalogue, quiz, bubbles, player, services
                     the subsystems, each defining the controller's operations of its part, and
                     the services (adverts, analytics)
  game               the composition root: registers the components, wires the controller to
                     the services, boots the scene
  frontend           the front ends' shared kit (engine builder, simulated session, dump,
                     options, numbers, script loop)
  sdl_frontend       the SDL front end that the desktop and the web game share
  headless, desktop, web, app
                     the front ends and the program

Besides, whatever the layers say:
  - the subsystems (catalogue, quiz, bubbles, player) reach the services only through the
    controller's service port (core/services.h), never by including services/;
  - no front end includes another (headless, desktop and web each stand alone; app, the program,
    picks one and may include them all);
  - SDL (<SDL...>) is included only by the SDL backend (platform/sdl) and the SDL front end;
  - the simulated backend (platform/sim) is the headless runner's, the kit's and the tests': the
    SDL front end, the desktop and the web game do not include it.

Usage: check_layers.py [SRC]   (default: the src/ folder beside tools/)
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

SUBSYSTEMS = ["catalogue", "quiz", "bubbles", "player"]
FRONT_ENDS = ["headless", "desktop", "web"]

# (folder, included path prefix, why) refused whatever the layers say.
FORBIDDEN = (
    [(s, "services/", "a subsystem reaches the services through core/services.h")
     for s in SUBSYSTEMS]
    + [(a, b + "/", "one front end does not build on another")
       for a in FRONT_ENDS for b in FRONT_ENDS if a != b]
    + [(f, "platform/sim/", "the simulated backend is not the real game's")
       for f in ("sdl_frontend", "desktop", "web")]
)

# Where SDL's headers may be included: paths under src/ by prefix.
SDL_ALLOWED = ("platform/sdl/", "sdl_frontend/")

# A subsystem's state header stands in the state layer, below the controller that holds it.
STATE_HEADER = re.compile(r"^(catalogue|quiz|bubbles|player)/[a-z_]+_state\.h$")

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<(SDL[^>]*)>')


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


def check(src):
    """The faults found in the tree `src`, one line each."""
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
            sdl = SYSTEM_INCLUDE.match(line)
            if sdl and not rel.as_posix().startswith(SDL_ALLOWED):
                faults.append(f"{rel}:{number}: {folder} includes <{sdl.group(1)}>: only "
                              "platform/sdl and sdl_frontend include SDL")
                continue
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
            for f, prefix, why in FORBIDDEN:
                if folder == f and target.startswith(prefix):
                    faults.append(f"{rel}:{number}: {folder} must not include {target} ({why})")
    return faults


def main(argv):
    src = (pathlib.Path(argv[1]) if len(argv) > 1
           else pathlib.Path(__file__).resolve().parent.parent / "src")
    faults = check(src)
    for f in faults:
        print(f)
    if faults:
        print(f"check_layers: {len(faults)} include(s) break the layering", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
