#!/usr/bin/python3
"""Measures how well every text the game draws stands out from what lies behind it.

For each screen shape, language and screen state the game is drawn by `animals --screenshot`
and the same commands run in the headless runner, whose `dump` gives each text's box on screen
and colour. In the box the letters are the pixels of the text's colours; what lies behind them is
read in a ring two pixels out from the letters (a little inside the box) (their outline, plate or the picture behind). The
contrast is the WCAG ratio of the two luminances, with the ring's median standing for the
background. Prints the lowest contrast per screen and over all; figures, not a pass or fail.

    bench/contrast.py [--animals build/animals] [--assets build/assets] [--out DIR]

Needs Debian's python3-numpy and python3-pil.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

SCREENS = ["720x1280", "1024x768", "1280x720", "1920x1080"]
LANGUAGES = ["ru", "en", "es", "fr", "de", "hi", "fi", "in"]
YELLOW = (255, 255, 0)


def opening(lang):
    # The language chosen on the panel, then the catalogue (the second start screen of the
    # other languages is played through).
    cmds = ["call ChangeLng " + lang]
    if lang != "en":
        cmds.append("click ButPlay" if lang != "ru" else "hide Pn_Start2")
    if lang == "ru":
        cmds.append("call StartGame")
    return cmds + ["wait 2"]


def states(lang):
    """Each state's commands and the panels then on top, whose texts are seen."""
    o = opening(lang)
    return {
        "greeting": (["wait 1"], {"StartScreen", "PnLng"}),
        "catalogue": (o + ["click Level2", "wait 0.5"], {"Pn_Start"}),
        "lock hint": (o + ["down LockButton", "wait 0.2"], {"Pn_Start"}),
        "animal card": (o + ["click Level2", "click Level2", "wait 0.5"], {"PnAnimal"}),
        "animal text": (o + ["click Level2", "click ButInfo", "wait 0.5"], {"Pn_Pesni"}),
        "where quiz": (o + ["click ButQuizWhere", "wait 0.5", "click ButModeName", "wait 1"],
                       {"PnProverNew"}),
        "sleep timer": (o + ["click ButTimer", "wait 0.2"], {"Pn_Timer"}),
        "rating": (o + ["call ExitRate", "wait 0.2"], {"Pn_Rate"}),
        "exit": (o + ["show Pn_Exit", "wait 0.2"], {"Pn_Exit"}),
        "grown-ups' gate": (o + ["click buttonrate", "click ButtonRate", "wait 0.2"], {"Pn_Gate"}),
        "banner": (o + ["show AdBanner", "wait 0.2"], {"Pn_Start", "AdBanner"}),
        "full advert": (o + ["show AdFull", "wait 0.2"], {"AdFull"}),
    }


def text_objects(scene):
    """The name of every object with a text, and the scene root it lies under."""
    found = {}

    def walk(o, root):
        if "text" in o:
            found[o["name"]] = root
        for c in o.get("children", []):
            walk(c, root)

    for o in scene["objects"]:
        walk(o, o["name"])
    return found


def luminance(rgb):
    c = np.asarray(rgb, dtype=np.float64) / 255.0
    c = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return 0.2126 * c[..., 0] + 0.7152 * c[..., 1] + 0.0722 * c[..., 2]


def ratio(a, b):
    hi, lo = max(a, b), min(a, b)
    return (hi + 0.05) / (lo + 0.05)


def dilate(mask, steps):
    out = mask.copy()
    for _ in range(steps):
        grown = out.copy()
        grown[1:, :] |= out[:-1, :]
        grown[:-1, :] |= out[1:, :]
        grown[:, 1:] |= out[:, :-1]
        grown[:, :-1] |= out[:, 1:]
        out = grown
    return out


def contrast_of(pixels, rect, colours, stroke):
    """The lowest contrast of any of the text's colours against the ring behind its letters, or
    None when no letters are found in the box. Patches of the text's colour broader than a
    letter's stroke (`stroke` pixels: a cloud, a sun) are parts of the picture, not letters."""
    h, w, _ = pixels.shape
    # A little inside the box: its rim is where the picture of a key or a plate ends.
    ix, iy = 0.06 * rect[2], 0.06 * rect[3]
    x0, y0 = max(0, int(rect[0] + ix)), max(0, int(rect[1] + iy))
    x1 = min(w, int(rect[0] + rect[2] - ix) + 1)
    y1 = min(h, int(rect[1] + rect[3] - iy) + 1)
    if x1 - x0 < 4 or y1 - y0 < 4:
        return None
    box = pixels[y0:y1, x0:x1, :3].astype(np.int32)
    worst = None
    for colour in colours:
        letters = np.all(np.abs(box - np.array(colour)) <= 28, axis=2)
        broad = dilate(~dilate(~letters, stroke), stroke + 2)
        letters &= ~broad
        if letters.sum() < 12:
            continue
        ring = dilate(letters, 2) & ~dilate(letters, 1)
        if ring.sum() < 12:
            continue
        behind = float(np.median(luminance(box[ring])))
        r = ratio(float(luminance(np.array(colour))), behind)
        worst = r if worst is None else min(worst, r)
    return worst


def run(cmd, stdin=None):
    return subprocess.run(cmd, input=stdin, capture_output=True, text=True, check=False)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--animals", default=os.path.join(ROOT, "build", "animals"))
    ap.add_argument("--assets", default=os.path.join(ROOT, "build", "assets"))
    ap.add_argument("--data", default=os.path.join(ROOT, "data"))
    ap.add_argument("--out", default=None, help="keep the screenshots here")
    args = ap.parse_args()
    with open(os.path.join(args.data, "scene.json"), encoding="utf-8") as f:
        names = text_objects(json.load(f))
    out = args.out or tempfile.mkdtemp(prefix="animals-contrast-")
    os.makedirs(out, exist_ok=True)
    lowest_all = None
    failures = 0
    measured = 0
    for screen in SCREENS:
        lowest = None
        for lang in LANGUAGES:
            for state, (cmds, on_top) in states(lang).items():
                common = ["--assets", args.assets, "--data", args.data, "--screen", screen,
                          "--system-language", lang]
                script = os.path.join(out, "script.txt")
                with open(script, "w", encoding="utf-8") as f:
                    f.write("\n".join(cmds) + "\n")
                png = os.path.join(out, "%s-%s-%s.png" % (screen, lang, re.sub(r"\W+", "-", state)))
                shot = run([args.animals, "--screenshot", png, "--script", script] + common)
                dumps = run([args.animals, "--headless"] + common,
                            "\n".join(cmds + ["dump " + n for n in names]) + "\n")
                if shot.returncode != 0 or dumps.returncode != 0:
                    failures += 1
                    print("%s %s %s: could not run: %s%s" % (screen, lang, state, shot.stderr,
                                                              dumps.stderr), file=sys.stderr)
                    continue
                pixels = np.asarray(Image.open(png).convert("RGB"))
                w, h = (int(v) for v in screen.split("x"))
                stroke = max(2, round(6 * min(w, h) / 1080))
                for line in dumps.stdout.splitlines():
                    if not line.startswith("{"):
                        continue
                    d = json.loads(line)
                    plain = re.sub(r"<[^>]*>", "", d.get("text") or "").strip()
                    if not d["activeInHierarchy"] or not plain or not d["rect"]:
                        continue
                    if names.get(d["name"]) not in on_top:
                        continue
                    if d["textColor"][3] <= 0:
                        continue
                    colours = [tuple(round(255 * c) for c in d["textColor"][:3])]
                    if "<color=yellow>" in d["text"]:
                        colours.append(YELLOW)
                    c = contrast_of(pixels, d["rect"], colours, stroke)
                    if c is None:
                        continue
                    measured += 1
                    if lowest is None or c < lowest[0]:
                        lowest = (c, lang, state, d["name"])
        if lowest:
            print("%-10s lowest contrast %5.2f:1  (%s, %s, %s)" % (screen, *lowest))
            if lowest_all is None or lowest[0] < lowest_all[0]:
                lowest_all = (lowest[0], screen) + lowest[1:]
    if lowest_all:
        print("overall    lowest contrast %5.2f:1  (%s, %s, %s, %s)" % lowest_all)
    print("%d texts measured; screenshots in %s" % (measured, out))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
