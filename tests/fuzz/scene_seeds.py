"""Seeds of the scene fuzz target: the game's scene without its spaces, and each of its objects
alone in a scene of its own (with the scene's layouts, audio sources and templates).

    scene_seeds.py SCENE.json OUT_DIR
"""
import json
import os
import sys


def write(path, scene):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(scene, f, separators=(",", ":"), ensure_ascii=False)


def main(src, out):
    with open(src, encoding="utf-8") as f:
        scene = json.load(f)
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "scene.json"), scene)
    for i, obj in enumerate(scene.get("objects", [])):
        alone = dict(scene)
        alone["objects"] = [obj]
        write(os.path.join(out, "object-%02d.json" % i), alone)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
