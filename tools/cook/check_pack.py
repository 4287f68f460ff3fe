#!/usr/bin/env python3
"""Checks a cooked asset pack:  check_pack.py PACK_DIR [--scene data/scene.json]

Exits non-zero with a list of problems unless the pack holds every resource
the catalogue (PACK/music.json), manifest.py and the scene file can name,
each one usable: pictures are PNGs whose data decodes and that are no larger
than they are drawn: card pictures 1080 px, page backgrounds 1920 px,
catalogue button pictures and every
picture the scene places the side the scene draws them at (drawn.py, rounded
up to a multiple of 8 px, as the cook does), the rest (stretched plates,
full-screen pictures, pictures shown only from code) 512 px;
clips are Ogg Vorbis or WAV (mono/stereo, 44.1/48 kHz) that sox decodes, that
last 0.2 to 6 s, measure within 1 LU of the target loudness and do not clip;
texts (and their language variants) are non-empty UTF-8.

CREDITS must name the source of every animal sound and picture variant
("  SOURCE [(WxH)] -> OUTPUT [(NOTE)], ..." lines under "== PACKAGE"
headings): each sound variant comes from a recording (not the speech
synthesiser) and no recording serves two animals.  Every card picture,
fitted in a box of --card-box px (WxH, or N for a square; the card on a
1920x1080 screen),
is drawn at most 1.5 times its own pixels and those of any photograph it is
made of (a photograph keeps its source's proportions; a cut-out set on a
backdrop gives the scale it was placed at as its NOTE, "x1.50"), and an
animal's two pictures are neither the same nor one the other mirrored.
Every clip (animal sounds, voices and effects) has no more than 4 samples
at its peak in a row and a flat factor of at most 2, its loudest 100 ms at
most 7 LU above its loudness, and takes at least 20 ms to rise to its
level; an animal's second sound is not the first one's start again.  Every
spoken name and description has a
source in CREDITS too, and in each language of manifest.RECORDED_NAME_SHARE
at least that share of the name voices are people's recordings (not
espeak-ng or Pico).  Every spoken clip's words begin within 100 ms of its
start and end within 200 ms of its end (voice_edges); a description recorded
for a stamp is shown with that stamp's text, and a name voice that is the
whole recording of a description says no more words than the name.  The
summary counts people's voices per language for names, descriptions, praise
and questions.

Every text of the scene that has translations has them in all eight
languages.  With --game, the game's headless runner plays through the
quizzes, the card and the information panel once per language, and no clip
that speaks another language may be played (manifest.clip_language).
Needs the standard library, numpy, PIL and sox.
"""

import argparse
import json
import math
import re
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import drawn  # noqa: E402
import manifest  # noqa: E402
from check_files import DEFAULT_SCENE, MAX_PACK_MB, check_catalogue, clip_problem, png_problem, record_problems, scene_pictures, text_problem  # noqa: E402
from check_voices import credit_problems, cut_names, edge_problems, panel_problems, people_voices, read_credits, same_recording_problems, voice_problems  # noqa: E402
from check_pictures import credit_sources, mirrored_problems, picture_problems  # noqa: E402
from check_sounds import alike_button_problems, pack_size, sound_problems  # noqa: E402


def translation_problems(scene):
    """Texts of the scene with translations that lack one of the languages."""
    problems = []

    def walk(v, name=None):
        if isinstance(v, dict):
            name = v.get("name", name)
            t = v.get("text")
            if isinstance(t, dict) and t.get("translations"):
                tr = t["translations"]
                missing = [lang for lang in manifest.LANGS
                           if not isinstance(tr.get(lang), str) or not tr[lang].strip()]
                if missing:
                    problems.append("scene: text of %s has no translation in %s" % (name, ", ".join(missing)))
            for x in v.values():
                walk(x, name)
        elif isinstance(v, list):
            for x in v:
                walk(x, name)
    walk(scene)
    return problems


# The headless run of play_languages: a language chosen, both where-is-it
# modes answered, guess-the-sound and guess-the-picture questions answered on
# every button of the page, the card's picture touched, the information panel
# opened, and the repeat button.
PLAY_SCRIPT = """call ChangeLng {lang}
call StartGame
wait 2
call StartProverkaNew
call StartProv1
wait 3
click ImProv0
wait 6
click ImProv1
wait 6
click ImProv2
wait 6
call Povtori
wait 2
call StartProv2
wait 3
click ImProv3
wait 6
click ImProv0
wait 6
hide PnProverNew
{guesses}click Level3
wait 2
click Level3
call ClickAnimal
wait 2
call ClickAnimal
wait 2
call ShowPesnia
wait 5
"""
PLAYED = re.compile(r"^\[[0-9.]+\] (?:music_src|audio_src) play (Music/.+)$")


def play_languages(game, pack, cat):
    """Plays the game once per language with the headless runner `game`;
    returns problems: clips that speak another language than the one chosen,
    and a language whose praise, reproach or name voices were never heard."""
    problems = []
    guesses = "".join("call Start_UgadaiZvuk %d\nwait 2\nclick Level%d\nwait 6\n"
                      "call Start_UgadaiKartinku\nwait 1\nclick Level%d\nwait 6\n" % (1 + k % 2, k, (k + 5) % 12)
                      for k in range(12))
    for lang in manifest.LANGS:
        script = PLAY_SCRIPT.format(lang=lang, guesses=guesses)
        try:
            r = subprocess.run([game, "--headless", "--assets", pack, "--system-language", lang, "-"],
                               input=script, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               timeout=300)
        except (OSError, subprocess.TimeoutExpired) as e:
            return problems + ["%s: cannot run the game: %s" % (game, e)]
        if r.returncode != 0:
            problems.append("%s: the run in %s ends with status %d: %s" % (game, lang, r.returncode, r.stderr.strip()[:200]))
            continue
        played = [m.group(1) for m in map(PLAYED.match, r.stdout.splitlines()) if m]
        wrong = sorted({c for c in played if manifest.clip_language(cat, c) not in (None, lang)})
        if wrong:
            problems.append("game in %s plays clips of other languages: %s" % (lang, ", ".join(wrong)))
        for kind in ("praise", "retry", "where", "who_says", "who_pictured"):
            if manifest.prompt_clip(kind, lang) not in played:
                problems.append("game in %s: %s never played" % (lang, manifest.prompt_clip(kind, lang)))
        if not any(manifest.clip_language(cat, c) == lang and "_golos" in c for c in played):
            problems.append("game in %s: no name voice played" % lang)
    return problems


def check(pack, scene_path=None, game=None, card_box=manifest.CARD_BOX):
    """Returns (problems, summary line); `game` is the game's binary, whose
    headless runner then plays in every language; `card_box` is the (w, h) of
    the square the card pictures are drawn in on a 1920x1080 screen."""
    problems = []
    try:
        with open(os.path.join(pack, "music.json"), encoding="utf-8") as f:
            cat = json.load(f)
    except (OSError, ValueError) as e:
        return ["music.json: %s" % e], None
    problems += check_catalogue(cat)
    if problems:
        return problems, None

    pictures = manifest.all_pictures(cat)
    sizes = None  # where the scene draws its pictures
    if scene_path and os.path.exists(scene_path):
        try:
            with open(scene_path, encoding="utf-8") as f:
                scene = json.load(f)
            pictures += scene_pictures(scene)
            sizes = drawn.Drawn(scene)
            problems += translation_problems(scene)
        except (OSError, ValueError) as e:
            problems.append("%s: %s" % (scene_path, e))
    pictures = sorted(set(pictures))
    clips = sorted(set(manifest.all_clips(cat)))
    texts = sorted(set(manifest.all_texts(cat)))

    if not shutil.which("sox") or not shutil.which("soxi"):
        return problems + ["sox is not installed (apt-get install sox libsox-fmt-all)"], None

    backgrounds = {"Sprites/ui/" + n for n in manifest.BACKGROUNDS}
    buttons, cards = set(), set()
    for e in cat:
        pics = manifest.animal_pictures(e)
        buttons.add(pics[0])
        cards.update(pics[1:])

    def limit(name):
        """The largest side picture `name` may have, given its width and height."""
        if name in cards:
            return manifest.CARD_PICTURE_SIDE
        if name in backgrounds:
            return max(manifest.BACKGROUND_SIZE)

        def most(w, h):
            side = None
            if sizes:
                side = sizes.button_side(w, h) if name in buttons else sizes.side(name, w, h)
            return manifest.MAX_PICTURE_SIDE if side is None else drawn.cooked_side(side, math.inf)
        return most

    def one_picture(name):
        p = os.path.join(pack, name + ".png")
        if not os.path.isfile(p):
            return "picture %s: missing (%s.png)" % (name, name)
        why = png_problem(p, limit(name))
        return "picture %s: %s" % (name, why) if why else None

    def one_clip(name):
        for ext in (".ogg", ".wav"):
            p = os.path.join(pack, name + ext)
            if os.path.isfile(p):
                why = clip_problem(p)
                return "clip %s: %s" % (name, why) if why else None
        return "clip %s: missing (%s.ogg)" % (name, name)

    def one_text(name):
        for p in (os.path.join(pack, name), os.path.join(pack, name + ".txt")):
            if os.path.isfile(p):
                why = text_problem(p)
                return "text %s: %s" % (name, why) if why else None
        return "text %s: missing (%s or %s.txt)" % (name, name, name)

    # Language variants of the descriptions, where the pack has them.
    variants = [manifest.text_variant(t, lang) for t in texts for lang in manifest.TEXT_LANGS
                if os.path.isfile(os.path.join(pack, manifest.text_variant(t, lang) + ".txt"))]

    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        results = list(pool.map(one_picture, pictures)) + list(pool.map(one_clip, clips)) \
            + list(pool.map(one_text, texts + variants))
        results += edge_problems(pack, cat, pool)
    problems += [r for r in results if r]

    recorded, people = {}, {}
    try:
        with open(os.path.join(pack, "CREDITS"), encoding="utf-8") as f:
            credits_text = f.read()
        credits = read_credits(credits_text)
        problems += credit_problems(pack, cat, credits)
        problems += picture_problems(pack, cat, credit_sources(credits_text), card_box)
        voices, recorded = voice_problems(cat, credits)
        problems += voices
        problems += panel_problems(pack, cat, credits, cut_names(credits_text))
        people = people_voices(cat, credits)
    except OSError:
        problems.append("CREDITS: missing")
    problems += mirrored_problems(pack, cat)
    problems += sound_problems(pack, cat)
    problems += same_recording_problems(pack, cat)
    problems += alike_button_problems(pack, cat)
    problems += record_problems(pack)
    if game:
        problems += play_languages(game, pack, cat)
    mb = pack_size(pack) / 1e6
    if mb > MAX_PACK_MB:
        problems.append("pack is %.1f MB, over %d MB" % (mb, MAX_PACK_MB))
    summary = "pack ok: %d pictures, %d clips, %d texts (+%d in other languages), %.1f MB" % (
        len(pictures), len(clips), len(texts), len(variants), mb)
    if recorded:
        summary += "; name voices recorded by people: " + ", ".join(
            "%s %d/%d" % (lang, n, len(cat)) for lang, n in recorded.items())
    if people:
        summary += "\npeople's voices (names, descriptions, praise, questions): " + "; ".join(
            "%s %s" % (lang, " ".join("%d/%d" % tuple(k[kind]) for kind in ("names", "descriptions", "praise", "questions")))
            for lang, k in people.items())
    return problems, summary


def box_size(text):
    """(w, h) of "WxH", or of "N" as a square."""
    m = re.fullmatch(r"(\d+)(?:x(\d+))?", text)
    if not m:
        raise argparse.ArgumentTypeError("not WxH or N: %r" % text)
    return int(m.group(1)), int(m.group(2) or m.group(1))


def main():
    ap = argparse.ArgumentParser(description="Check a cooked asset pack.")
    ap.add_argument("pack")
    ap.add_argument("--scene", default=DEFAULT_SCENE,
                    help="scene file whose picture names must exist too (default: data/scene.json)")
    ap.add_argument("--game", help="the game's binary: play it headless in every language and check "
                                   "that it speaks only the language chosen")
    ap.add_argument("--card-box", type=box_size, default=manifest.CARD_BOX,
                    help="WxH (or N, a square) in px of the box the card pictures are drawn in on a 1920x1080 screen "
                         "(default 1250x710)")
    a = ap.parse_args()
    problems, summary = check(a.pack, a.scene, a.game, a.card_box)
    if problems:
        print("pack has %d problems:" % len(problems))
        for p in problems:
            print("  " + p)
        sys.exit(1)
    print(summary)


if __name__ == "__main__":
    main()
