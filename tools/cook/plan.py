"""The plan: every output of the pack as a job, from the catalogue and the
manifest.
"""

import json
import math
import os
import shutil
import tempfile

import numpy as np

import drawn
import manifest
import sources
from jobs import ART, Job, UI_SIDE, source_file
from sounds import clip_job, job_recording, read_native
from speech import job_speech, job_voice
from effects import effect_recipes
from pictures import backdrop_svg, job_background, job_button, job_composite, job_cutout, job_illustration, job_photo, job_svg, job_text, photo_size, svg_size


# ---------------------------------------------------------------- plan

class Plan:
    def __init__(self, node_modules, catalogue_path, scene_path=drawn.SCENE):
        self.fluent = os.path.join(node_modules, "fluentui-emoji", "icons")
        self.twemoji = os.path.join(node_modules, "@twemoji", "svg")
        self.catalogue_path = catalogue_path
        with open(catalogue_path, encoding="utf-8") as f:
            self.catalogue = json.load(f)
        self.drawn = drawn.Drawn(drawn.load(scene_path))
        self.jobs = []
        self.own_texts = []          # animals no package describes
        self.own_descriptions = []   # descriptions in a language the package lacks

    def icon_side(self, name, src):
        """The side to render interface icon `name` (SVG `src`, fitted in a
        square) at: where the scene draws it, at most UI_SIDE."""
        w, h = svg_size(src) or (1, 1)
        side = self.drawn.side("Sprites/ui/" + name, w, h)
        return UI_SIDE if side is None else drawn.cooked_side(side, UI_SIDE)

    def art_side(self, name, src):
        """The side to render the game's own drawing `name` at: None (its own
        size) unless the scene draws it smaller than that."""
        size = svg_size(src)
        side = self.drawn.side("Sprites/ui/" + name, *size) if size else None
        if side is None or side >= max(size):
            return None
        return drawn.cooked_side(side, max(size))

    def button_side(self):
        """The side of the catalogue button pictures: where the largest layout
        draws the button template's picture."""
        side = self.drawn.button_side()
        if not side:
            raise SystemExit("cook: the scene has no catalogue button template %r with a picture child"
                             % drawn.BUTTON_TEMPLATE)
        return drawn.cooked_side(side, math.inf)

    def fl(self, name, style="modern"):
        return os.path.join(self.fluent, style, name + ".svg")

    def add(self, job):
        self.jobs.append(job)

    def animals(self):
        button_side = self.button_side()
        for e in self.catalogue:
            key = e["image1"]
            if key not in sources.ANIMALS:
                raise SystemExit("cook: no sources for animal %r in sources.py" % key)
            s = sources.ANIMALS[key]
            pics = manifest.animal_pictures(e)
            self.add(job_button(pics[0] + ".png", self.fl(s["emoji"]), button_side, s.get("tint"),
                                s.get("mirror", False)))
            for out, job in zip(pics[1:], self.card_pictures(key)):
                self.add(job(out + ".png"))

            c1, c2 = manifest.animal_sound_clips(e)
            recs = s["sounds"]
            until = {"until": s["until"]} if "until" in s else {}
            self.add(job_recording(c1 + ".ogg", recs[0], until))
            if len(recs) > 1:
                self.add(job_recording(c2 + ".ogg", recs[1], {}))
            else:
                self.add(job_recording(c2 + ".ogg", recs[0], second_take(recs[0], s.get("until"))))

            for clip, member, lang in manifest.animal_name_clips(e):
                cut = sources.name_span(key, lang)
                ref = cut[0] if cut else sources.name_voice_source(key, e[member], lang)
                self.add(job_voice(clip + ".ogg", ref, cut[1] if cut else None) if ref
                         else job_speech(clip + ".ogg", lang, e[member]))

            # The description shown on the information panel, in every language, and spoken:
            # the stamp's text and recording where it has them, else the name with an article.
            t = manifest.animal_text(e)
            desc = s.get("desc") or sources.description_file(key)
            if desc:
                texts = sources.stamp_texts(desc)
            elif "about" in s:
                self.own_texts.append(key)
                texts = s["about"]
            else:
                raise SystemExit("cook: no description for %r" % key)
            voices = {lang: clip for clip, lang in manifest.animal_description_clips(e)}
            for clip, member, lang in manifest.animal_name_clips(e):
                name = t if lang == "en" else manifest.text_variant(t, lang)
                if lang in texts:
                    text = texts[lang]
                    self.add(job_text(name + ".txt", lang, src=sources.STAMPS + desc if desc else None,
                                      about=None if desc else text))
                else:
                    text = manifest.DESCRIPTION_PATTERN[lang].format(e[member])
                    text = text[0].upper() + text[1:]
                    self.own_descriptions.append(name)
                    self.add(job_text(name + ".txt", lang, about=text))
                ref = sources.spoken_description(desc, lang) if desc and lang in texts else None
                self.add(job_voice(voices[lang] + ".ogg", ref) if ref else job_speech(voices[lang] + ".ogg", lang, text))

    def card_pictures(self, key):
        """Two different card pictures of animal `key`, as functions of the output name: its
        photographs large enough for the card box, then illustrations (sources.py's `card`)."""
        s = sources.ANIMALS[key]
        fits = {r: manifest.photo_fits(photo_size(r)) for r in s["photos"]}
        photos = [r for r in s["photos"] if fits[r]]
        cutouts = [r for r in s["photos"] if not fits[r]]
        backdrop = backdrop_svg(s.get("backdrop", "meadow"))
        kinds = {
            "fluent": lambda out: job_illustration(out, backdrop, self.fl(s["emoji"]), s.get("tint")),
            "twemoji": lambda out: job_illustration(
                out, backdrop, os.path.join(self.twemoji, sources.TWEMOJI[s["emoji"]] + ".svg"), s.get("tint")),
            "cutout": lambda out: job_cutout(out, backdrop, cutouts[0]),
        }
        made = [lambda out, r=r: job_photo(out, r) for r in photos]
        made += [kinds[k] for k in s.get("card", ["fluent", "twemoji"])]
        return made[:2]

    def prompts(self):
        for name, (lang, words) in manifest.PROMPTS.items():
            self.add(job_speech(name + ".ogg", lang, words))

    def effects(self):
        recipes = effect_recipes()
        missing = set(manifest.EFFECTS) - set(recipes)
        if missing:
            raise SystemExit("cook: no recipe for effects %s" % sorted(missing))
        for name in manifest.EFFECTS:
            recipe, build = recipes[name]
            self.add(clip_job(name + ".ogg", recipe, build, eased="effect"))

    def ui(self):
        icons = {
            "sound_one": "speaker-high-volume", "sound_random": "musical-notes",
            "speed_normal": "person-walking-default", "speed_fast": "person-running-default",
            "speed_slow": "snail",
            "arrow_left": "left-arrow", "arrow_right": "right-arrow",
            "shuffle": "shuffle-tracks-button", "random": "game-die",
            "play_stop": "play-or-pause-button", "slower": "fast-down-button", "faster": "fast-up-button",
            "loop": "repeat-button", "click": "backhand-index-pointing-up-default",
            "language": "globe-with-meridians", "info": "information", "stop": "stop-button",
            "quiz_where": "magnifying-glass-tilted-left", "quiz_sound": "ear-default",
            "quiz_name": "speaking-head", "quiz_picture": "framed-picture",
            "no_card": "prohibited", "close": "cross-mark", "timer": "stopwatch",
            "lock": "locked", "rate": "glowing-star", "exit": "door", "repeat": "repeat-single-button",
            "ok": "check-mark-button", "mail": "envelope", "mode_sound": "musical-note",
            "mode_name": "speech-balloon",
            "voice": "studio-microphone",
        }
        flags = {"ru": "1f1f7-1f1fa", "en": "1f1ec-1f1e7", "es": "1f1ea-1f1f8", "fr": "1f1eb-1f1f7",
                 "de": "1f1e9-1f1ea", "hi": "1f1ee-1f1f3", "in": "1f1ee-1f1e9", "fi": "1f1f5-1f1ed"}
        art = ["key", "button", "panel", "frame", "bubble"]
        ui = "Sprites/ui/"
        done = set()
        for name, icon in icons.items():
            src = self.fl(icon)
            self.add(job_svg(ui + name + ".png", src, self.icon_side(name, src)))
            done.add(name)
        for lang, code in flags.items():
            src = os.path.join(self.twemoji, code + ".svg")
            self.add(job_svg(ui + "flag_" + lang + ".png", src, self.icon_side("flag_" + lang, src)))
            done.add("flag_" + lang)
        for name in manifest.BACKGROUNDS:
            self.add(job_background(ui + name + ".png", os.path.join(ART, name + ".svg")))
            done.add(name)
        for name in art:
            src = os.path.join(ART, name + ".svg")
            self.add(job_svg(ui + name + ".png", src, self.art_side(name, src)))
            done.add(name)
        # The stopwatch faded under a slash, laid out on a UI_SIDE square and
        # rendered at the side it is drawn at.
        side = self.icon_side("timer_off", os.path.join(ART, "off_slash.svg"))
        k = side / UI_SIDE
        self.add(job_composite(ui + "timer_off.png", os.path.join(ART, "blank.svg"),
                               [(self.fl("stopwatch"), round(208 * k), round(24 * k), round(24 * k), 0.6),
                                (os.path.join(ART, "off_slash.svg"), side, 0, 0, 1.0)], size=(side, side)))
        games = [self.fl("puzzle-piece"), self.fl("artist-palette"), self.fl("rocket")]
        self.add(job_composite(ui + "ad_banner.png", os.path.join(ART, "ad_banner.svg"),
                               [(g, 48, 20 + 56 * i, 8, 1.0) for i, g in enumerate(games)]))
        # The full-screen advert: a backdrop that may be cropped to any screen, and the games'
        # icons on a clear picture of the same size that is fitted whole.
        self.add(job_svg(ui + "ad_full_bg.png", os.path.join(ART, "ad_full.svg")))
        self.add(job_composite(ui + "ad_full.png", os.path.join(ART, "ad_full_games.svg"),
                               [(g, 104, 76 + 128 * i, 104, 1.0) for i, g in enumerate(games)]))
        self.add(job_composite(ui + "icon.png", os.path.join(ART, "icon.svg"),
                               [(self.fl("cat-face"), 132, 14, 92, 1.0),
                                (self.fl("dog-face"), 132, 110, 92, 1.0),
                                (self.fl("sun"), 72, 168, 14, 1.0)]))
        done |= {"timer_off", "ad_banner", "ad_full", "ad_full_bg", "icon"}
        self.add(job_composite("Sprites/pobedaa.png", os.path.join(ART, "blank.svg"),
                               [(self.fl("trophy"), 352, 80, 112, 1.0),
                                (self.fl("party-popper"), 176, 4, 316, 1.0),
                                (self.fl("confetti-ball"), 150, 350, 20, 1.0),
                                (self.fl("glowing-star"), 110, 40, 40, 1.0)], size=(512, 512)))
        missing = set(manifest.UI_PICTURES) - done
        if missing:
            raise SystemExit("cook: no recipe for interface pictures %s" % sorted(missing))

    def catalogue_copy(self):
        src = self.catalogue_path

        def build(tmp, _d):
            shutil.copyfile(src, tmp)
        self.add(Job("music.json", ["copy"], build, [src]))


def second_take(ref, until=None):
    """Where the second clip of an animal with one recording starts: at the
    quietest 20 ms between 35 % and 60 % of the recording's sounding part
    (a pause between two calls, where there is one), so that it is another
    stretch of it, not its first seconds again."""
    d = tempfile.mkdtemp()
    try:
        rate, x = read_native(source_file(ref, d))
    finally:
        shutil.rmtree(d, ignore_errors=True)
    if until:
        x = x[:int(until * rate)]
    n = max(1, int(0.02 * rate))
    frames = len(x) // n
    rms = np.sqrt((x[:frames * n].reshape(frames, n) ** 2).mean(axis=1))
    loud = np.flatnonzero(rms >= rms.max() * 10 ** (-45 / 20))
    first, last = loud[0], loud[-1] + 1
    lo, hi = first + int(0.35 * (last - first)), first + int(0.6 * (last - first))
    quiet = lo + int(np.argmin(rms[lo:max(hi, lo + 1)]))
    return dict({"start": round(quiet * n / rate, 3)}, **({"until": until} if until else {}))
