#!/usr/bin/env python3
"""Each rule of check_layers.py refuses an include planted against it, and lets the includes the
layering allows pass; the real tree's only faults are the ones check_layers names."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_layers  # noqa: E402

# (file under src/, its include line, whether check_layers refuses it)
CASES = [
    # The layers: nothing includes a folder above its own.
    ("platform/engine/x.cpp", '#include "core/controller.h"', True),
    ("core/x.cpp", '#include "catalogue/animal_button.h"', True),
    ("catalogue/x.cpp", '#include "game/boot.h"', True),
    ("game/x.cpp", '#include "frontend/session.h"', True),
    ("frontend/x.cpp", '#include "sdl_frontend/app.h"', True),
    ("frontend/x.cpp", '#include "headless/headless.h"', True),
    ("sdl_frontend/x.cpp", '#include "desktop/desktop.h"', True),
    ("catalogue/x.cpp", '#include "core/controller.h"', False),
    ("frontend/x.cpp", '#include "game/boot.h"', False),
    ("web/x.cpp", '#include "sdl_frontend/app.h"', False),
    ("web/x.cpp", '#include "frontend/dump.h"', False),
    # A subsystem's state header holds data only: below the controller that holds it.
    ("quiz/quiz_state.h", '#include "core/controller.h"', True),
    ("player/player_state.h", '#include "platform/engine/types.h"', False),
    ("core/x.h", '#include "quiz/quiz_state.h"', False),
    ("core/x.h", '#include "quiz/where_is_it.h"', True),
    # Subsystems reach the services only through the controller's port.
    ("catalogue/x.cpp", '#include "services/game_analytics.h"', True),
    ("quiz/x.h", '#include "services/ad_handler.h"', True),
    ("bubbles/x.cpp", '#include "services/game_analytics.h"', True),
    ("player/x.cpp", '#include "services/ad_client.h"', True),
    ("catalogue/x.cpp", '#include "core/services.h"', False),
    ("game/x.cpp", '#include "services/game_analytics.h"', False),
    # No front end includes another; the program picks one.
    ("web/x.cpp", '#include "headless/headless.h"', True),
    ("desktop/x.cpp", '#include "headless/headless.h"', True),
    ("headless/x.cpp", '#include "desktop/desktop.h"', True),
    ("web/x.cpp", '#include "desktop/desktop.h"', True),
    ("desktop/x.cpp", '#include "web/pack_loader.h"', True),
    ("app/x.cpp", '#include "headless/headless.h"', False),
    ("app/x.cpp", '#include "desktop/desktop.h"', False),
    # SDL only in its backend and its front end.
    ("desktop/x.cpp", "#include <SDL.h>", True),
    ("web/x.cpp", "#include <SDL_image.h>", True),
    ("frontend/x.cpp", "#  include <SDL_ttf.h>", True),
    ("platform/engine/x.cpp", "#include <SDL.h>", True),
    ("platform/sdl/x.cpp", "#include <SDL.h>", False),
    ("sdl_frontend/x.cpp", "#include <SDL_ttf.h>", False),
    # The simulated backend is not the real game's.
    ("sdl_frontend/x.cpp", '#include "platform/sim/sim_device.h"', True),
    ("desktop/x.cpp", '#include "platform/sim/sim_device.h"', True),
    ("web/x.cpp", '#include "platform/sim/sim_microphone.h"', True),
    ("frontend/x.cpp", '#include "platform/sim/sim_device.h"', False),
    ("headless/x.cpp", '#include "platform/sim/sim_device.h"', False),
    # A folder with no layer is a fault of its own.
    ("nowhere/x.cpp", "#include <vector>", True),
]


class PlantedIncludes(unittest.TestCase):
    def test_each_rule_refuses_its_planted_include(self):
        for path, line, refused in CASES:
            with self.subTest(path=path, line=line), tempfile.TemporaryDirectory() as tmp:
                src = pathlib.Path(tmp)
                planted = src / path
                planted.parent.mkdir(parents=True)
                planted.write_text("// planted\n" + line + "\n")
                faults = check_layers.check(src)
                if refused:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(path), faults)
                else:
                    self.assertEqual(faults, [])

    def test_command_line_exit_status(self):
        script = pathlib.Path(check_layers.__file__)
        with tempfile.TemporaryDirectory() as tmp:
            src = pathlib.Path(tmp)
            (src / "desktop").mkdir()
            (src / "desktop" / "ok.cpp").write_text('#include "sdl_frontend/app.h"\n')
            run = lambda: subprocess.run([sys.executable, str(script), tmp],
                                         capture_output=True, text=True)
            self.assertEqual(run().returncode, 0)
            (src / "desktop" / "bad.cpp").write_text("#include <SDL.h>\n")
            r = run()
            self.assertEqual(r.returncode, 1)
            self.assertIn("desktop/bad.cpp:1:", r.stdout)


if __name__ == "__main__":
    unittest.main()
