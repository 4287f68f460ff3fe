#!/usr/bin/python3
"""Cooks the game's asset pack: pictures, clips and texts named by the
catalogue (data/music.json) and by manifest.py.  Called by cook.sh.

Every output is a job with a recipe (the exact commands) and input files.
A job runs only when its output is missing or the hash of its recipe and
inputs differs from the stamp saved by the last run, so a run with nothing
changed only hashes inputs.  Jobs run in parallel.  sox runs with -R
(repeatable random numbers) so the same inputs give the same bytes.
"""

import argparse
import hashlib
import json
import os
import shutil
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor


HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import clips  # noqa: E402
import pico  # noqa: E402
from jobs import RECIPE_VERSION  # noqa: E402
from speech import PICO  # noqa: E402
from plan import Plan  # noqa: E402
from credit_text import credits_text, pkg_version  # noqa: E402


# ---------------------------------------------------------------- runner

_hash_cache = {}
TOOL_VERSIONS = []


def file_hash(path):
    if path not in _hash_cache:
        h = hashlib.sha256()
        with open(path, "rb") as f:
            for chunk in iter(lambda: f.read(1 << 20), b""):
                h.update(chunk)
        _hash_cache[path] = h.hexdigest()
    return _hash_cache[path]


def job_key(job):
    for p in job.inputs:
        if not os.path.exists(p):
            raise SystemExit("cook: %s needs %s, which is missing" % (job.out, p))
    blob = json.dumps([RECIPE_VERSION, TOOL_VERSIONS, job.out, job.recipe, [file_hash(p) for p in job.inputs]],
                      ensure_ascii=False, sort_keys=True)
    return hashlib.sha256(blob.encode("utf-8")).hexdigest()


def execute(job, out_dir, tmp_root):
    d = tempfile.mkdtemp(dir=tmp_root)
    try:
        tmp = os.path.join(d, "out" + os.path.splitext(job.out)[1])
        job.build(tmp, d)
        dst = os.path.join(out_dir, job.out)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        shutil.move(tmp, dst)
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--cache", required=True)
    ap.add_argument("--node-modules", required=True)
    ap.add_argument("--catalogue", required=True)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--pico", help="where Pico's packages are unpacked (without it espeak-ng speaks every language)")
    a = ap.parse_args()
    if a.pico and pico.available(a.pico):
        PICO["root"] = os.path.abspath(a.pico)
        with open(os.path.join(a.pico, "VERSION"), encoding="utf-8") as f:
            PICO["version"] = f.read().strip()
    else:
        print("cook: Pico is not at hand; espeak-ng speaks %s too" % ", ".join(sorted(pico.VOICES)),
              file=sys.stderr)
    t0 = time.time()
    out_dir = os.path.abspath(a.out)
    os.makedirs(out_dir, exist_ok=True)
    os.makedirs(a.cache, exist_ok=True)
    stamp_path = os.path.join(a.cache, "stamps.json")
    try:
        with open(stamp_path, encoding="utf-8") as f:
            stamps = json.load(f)
    except (OSError, ValueError):
        stamps = {}

    TOOL_VERSIONS.extend(pkg_version(p) for p in ("sox", "espeak-ng", "librsvg2-bin", "python3-pil", "python3-numpy"))
    plan = Plan(os.path.abspath(a.node_modules), os.path.abspath(a.catalogue))
    plan.catalogue_copy()
    plan.animals()
    plan.prompts()
    plan.effects()
    plan.ui()
    outs = [j.out for j in plan.jobs]
    dup = {o for o in outs if outs.count(o) > 1}
    if dup:
        raise SystemExit("cook: two recipes for %s" % sorted(dup))

    keys = {j.out: job_key(j) for j in plan.jobs}
    todo = [j for j in plan.jobs
            if stamps.get(j.out) != keys[j.out] or not os.path.exists(os.path.join(out_dir, j.out))]

    # Outputs of an earlier run that no recipe makes any more.
    for old in sorted(set(stamps) - set(keys) - {"CREDITS"}):
        p = os.path.join(out_dir, old)
        if os.path.isfile(p):
            os.remove(p)
        del stamps[old]

    tmp_root = os.path.join(a.cache, "tmp")
    os.makedirs(tmp_root, exist_ok=True)
    failures = []
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = {pool.submit(execute, j, out_dir, tmp_root): j for j in todo}
        for fut, j in futures.items():
            try:
                fut.result()
                stamps[j.out] = keys[j.out]
            except Exception as e:  # report all failures, keep the rest
                failures.append("%s: %s" % (j.out, e))
                stamps.pop(j.out, None)
    with open(stamp_path + ".tmp", "w", encoding="utf-8") as f:
        json.dump(stamps, f, ensure_ascii=False, sort_keys=True, indent=0)
    os.replace(stamp_path + ".tmp", stamp_path)

    # The record of every clip's format and length, which the game reads instead of each clip.
    clips.write(out_dir)

    credits = credits_text(plan, os.path.abspath(a.node_modules))
    cpath = os.path.join(out_dir, "CREDITS")
    old = None
    if os.path.exists(cpath):
        with open(cpath, encoding="utf-8") as f:
            old = f.read()
    if old != credits:
        with open(cpath, "w", encoding="utf-8") as f:
            f.write(credits)

    if failures:
        print("cook: %d outputs failed:" % len(failures), file=sys.stderr)
        for f in failures:
            print("  " + f, file=sys.stderr)
        sys.exit(1)
    print("cook: %d outputs, %d rebuilt, %.1f s -> %s" % (len(plan.jobs), len(todo), time.time() - t0, out_dir))


if __name__ == "__main__":
    main()
