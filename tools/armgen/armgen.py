#!/usr/bin/env python3
"""Writes the game's armature data files (docs/formats/armature.md) from the compact tables below.

Usage: tools/armgen/armgen.py [ASSETS_DIR]   (default: the repository's assets/)

Besides the data files it writes tools/armgen/frames.txt: every sheet frame the files show, with
the pixel size the placeholder art should give it ("sheet : frame WxH").
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

L, O = True, False  # loop flag: looping / once


def mv(name, frames, loop, **extra):
    return dict(name=name, frames=frames, loop=loop, **extra)


def fill(moves, count):
    """Fills the unused indices (None entries and the tail up to count) with copies of movement 0."""
    out = []
    for i in range(count):
        m = moves[i] if i < len(moves) else None
        if m is None:
            first = moves[0]
            m = mv("unused_%d" % i, first["frames"], first["loop"])
        out.append(m)
    return out


# --- hero ----------------------------------------------------------------------------------------
# Index = action id - 1. Everything the hero plays through RunAction loops anyway; the flags follow
# the house rule (held poses loop, one-off gestures do not).
HERO = {
    0: mv("stand", 60, L),
    1: mv("run", 40, L),
    2: mv("jump", 30, L),
    3: mv("fall", 30, L),
    4: mv("double_jump", 30, O),
    5: mv("air_fire", 20, L),
    6: mv("action_7", 60, L),
    12: mv("die", 60, O),
    13: mv("action_14", 60, L),
    14: mv("throw", 35, O),
    17: mv("action_18", 60, L),
    25: mv("combat_26", 40, O),
    35: mv("skill_cast", 60, O),
    36: mv("knocked_down", 30, O),
    37: mv("swing_ground", 40, O),
    38: mv("swing_phantom", 40, O),
    39: mv("swing_ice", 40, O),
    40: mv("swing_fire", 40, O),
    41: mv("swing_weaken", 40, O),
    42: mv("fire_a", 20, L),
    43: mv("fire_b", 20, L),
}

FIRE_BONES = ["qhuohua11", "qhuohua110", "qhuohua130", "qhuohua131", "qhuohua13", "sdhuo 1", "qhuohua14",
              "qhuohua1402", "qhuohua9", "qhuohua8", "qhuohua82", "qhuohua148", "qhuohua1408", "qhuohua",
              "qhuoguang15", "qhuoguang150"]

# Muzzle-fire movement index -> the guns that use it.
FIRE_MOVES = ["fire_gun7", "fire_gun9", None, "fire_gun10", "fire_gun5", "fire_gun4", "fire_gun3", "fire_gun11",
              "fire_gun16_21", "fire_gun8"]

# --- monsters --------------------------------------------------------------------------------------
WALKER = [mv("walk", 60, L), mv("attack", 30, O), mv("death_blast", 30, O), mv("death", 30, O),
          mv("appear", 60, O), mv("hit", 30, O)]
RISER = WALKER + [mv("get_up", 30, O), mv("walk_2", 60, L), mv("attack_2", 30, O), mv("death_2", 30, O),
                  mv("hit_2", 30, O)]

# (armature, data file, sheet, half width, height, movements, movement count)
MONSTERS = [
    ("js1dz", "Monster/js1dz.json", "Monster/js1dz.plist", 40, 80, WALKER, 6),
    ("js2dz", "Monster/js2dz.json", "Monster/js2dz.plist", 40, 80,
     [mv("idle", 60, L), mv("throw", 50, O), mv("melee", 50, O), mv("death_blast", 30, O), mv("death", 30, O),
      mv("hit", 30, O)], 6),
    ("js4dz", "Monster/js4dz.json", "Monster/js4dz.plist", 40, 80, WALKER, 6),
    ("js5dz", "Monster/js5dz.json", "Monster/js5dz.plist", 40, 80, RISER, 11),
    ("js3dz", "Monster/js3dz.json", "Monster/js3dz.plist", 40, 80, RISER, 11),
    ("jsboss1dz", "Monster/jsboss1dz.json", "Monster/jsboss1dz.plist", 50, 100,
     [mv("walk", 40, L), mv("smash", 30, O), mv("melee", 50, O), mv("charge_start", 30, O), mv("charge_run", 40, L),
      mv("charge_hit", 30, O), mv("hit", 30, O), mv("appear", 40, O), mv("death", 30, O)], 9),
    ("js9dz", "Monster/js9dz.json", "Monster/js9dz.plist", 65, 53,
     [mv("fly", 50, L), mv("drop_bomb", 50, O), mv("death_blast", 30, O), mv("death", 30, O), mv("hit", 30, O)], 5),
    ("js10dz", "Monster/js10dz.json", "Monster/js10dz.plist", 60, 60,
     [mv("walk", 18, L), mv("attack", 18, O), mv("death_blast", 30, O), mv("death", 30, O), mv("hit", 30, O)], 5),
    ("jsboss2_shenti", "Monster/jsboss2_main.json", "Monster/jsboss2_main.plist", 80, 100,
     [mv("idle", 40, L), None, mv("death_blast", 30, O), mv("death", 30, O)], 4),
    ("js7dz", "Monster/js7dz.json", "Monster/js7dz.plist", 40, 80, WALKER, 6),
    ("js8dz", "Monster/js8dz.json", "Monster/js8dz.plist", 40, 80,
     [mv("aim", 60, L), mv("walk", 60, L), mv("fire", 60, O), mv("hit", 30, O), mv("death", 30, O)], 5),
    ("js6dz", "Monster/js6dz.json", "Monster/js6dz.plist", 40, 80,
     [mv("appear", 60, O), mv("walk", 60, L), mv("attack", 30, O), mv("hit", 30, O), mv("death", 30, O)], 5),
    ("jsboss3", "Monster/jsboss3.json", "Monster/jsboss3_1.plist", 40, 120,
     [mv("air_idle", 60, L), mv("pounce_start", 30, O), mv("pounce_rise", 30, L), mv("pounce_land", 30, O),
      mv("ground_idle", 60, L), mv("shot", 60, O), mv("eruption_start", 30, O), mv("eruptions", 60, L),
      mv("death_blast", 30, O), mv("death", 30, O), mv("rise", 60, L), mv("air_to_ground", 30, O),
      mv("ground_to_air", 30, O)], 13),
    ("jsboss4", "Monster/jsboss4.json", "Monster/jsboss4_1.plist", 80, 120,
     [mv("stand", 60, L), mv("walk", 60, L), mv("melee", 60, O), mv("strike_high", 60, O), mv("strike_low", 60, O),
      mv("volley", 60, O), None, None, mv("stand_2", 60, L), mv("volley_2", 60, O), mv("melee_2", 60, O), None,
      mv("death", 30, O)], 13),
    ("jsboss5", "Monster/jsboss5.json", "Monster/jsboss5_1.plist", 190, 120,
     [mv("idle", 30, L), mv("swing", 60, O), mv("call_monsters", 60, O)] +
     [mv("call_planes_%d" % i, 60, O) for i in range(1, 6)] + [None, mv("death", 30, O), mv("stomp", 60, O)], 11),
    ("js11dz", "Monster/js11dz.json", "Monster/js11dz.plist", 40, 80,
     [mv("walk", 60, L), None, mv("attack", 50, O), mv("appear", 60, O), mv("hit", 30, O), mv("death_blast", 30, O),
      mv("death", 30, O)], 7),
    ("jsboss5_feiji", "Monster/jsboss5_fj.json", "Monster/jsboss5_fj.plist", 30, 60,
     [mv("idle", 30, L), mv("move", 40, L), mv("fire", 40, O), mv("dive_prepare", 30, O), mv("dive", 30, O)], 5),
    ("jsboss6", "Monster/jsboss6.json", "Monster/jsboss6_1.plist", 40, 120,
     [mv("stand", 50, L), mv("walk", 50, L), mv("laser_start", 50, O), mv("laser_sweep", 30, O), mv("melee", 60, O),
      mv("leap", 40, O), None, mv("death", 30, O), mv("heal", 40, O), mv("ghosts_appear", 50, O),
      mv("ghost_attack_1", 30, O), mv("ghost_attack_2", 30, O)], 12),
]

BOSS2_PART = [mv("idle", 60, L), mv("strike", 30, O), mv("beam_charge", 60, O), mv("beam_fire", 60, O),
              mv("throw", 30, O), None, mv("fall", 30, O)]
BOSS2_PARTS = [("jsboss2_du", "Monster/jsboss2_1.json", "Monster/jsboss2_1.plist"),
               ("jsboss2_zhu", "Monster/jsboss2_2.json", "Monster/jsboss2_2.plist"),
               ("jsboss2_hou", "Monster/jsboss2_3.json", "Monster/jsboss2_3.plist")]

# (armature, data file, sheet listed in the file or None, width, height, movements)
OTHERS = [
    ("nvrenzhidongzuo", "Role/vip.json", None, 40, 80,
     [mv("idle", 30, L), mv("hit", 30, O), mv("death", 60, O)]),
    # The plant and the fish are registered by the battle itself; their files name their sheets.
    ("shirenhua", "Monster/shirenhua.json", "Monster/shirenhua.plist", 80, 120, [mv("bite", 80, O)]),
    ("js12dz", "Monster/js12dz.json", "Monster/js12dz.plist", 60, 40, [mv("swim", 30, L), mv("stunned", 30, O)]),
]

# The comic: five panels told one after another. Each part is a panel (the scene) with one actor
# moving across it; its movement carries the frame event near the end (the next part starts on it).
# (armature, movement, event, place on screen, actor, actor keys)
# The place is where the game puts the armature; the panel is offset from it so that every panel
# fills the same frame in the middle of the screen.
COMIC_FRAMES = 180
COMIC_EVENT_BEFORE_END = 6
COMIC_PANEL = (720, 420)
COMIC_ACTOR = (130, 220)
_F = COMIC_FRAMES
COMIC = [
    # A quiet street at dusk; something shambles in from the left.
    ("NewAnimation2", "startplay1", "111", (480, 125), "zombie",
     [{"frame": 0, "x": -300, "y": -110}, {"frame": _F, "x": -120, "y": -110}]),
    # A man looks up, and runs.
    ("NewAnimation3", "startplay2", "222", (550, 190), "hero",
     [{"frame": 0, "x": 40, "y": -110}, {"frame": _F // 3, "x": 40, "y": -110},
      {"frame": _F, "x": 260, "y": -110}]),
    # They close in: the dead come nearer.
    ("NewAnimation4", "startplay3", "333", (420, 190), "zombie",
     [{"frame": 0, "x": 0, "y": -115, "scaleX": 0.7, "scaleY": 0.7},
      {"frame": _F, "x": 0, "y": -100, "scaleX": 1.4, "scaleY": 1.4}]),
    # He takes up the gun and stands his ground.
    ("NewAnimation", "startplay4", "444", (480, 230), "hero",
     [{"frame": 0, "x": -60, "y": -110}, {"frame": _F // 2, "x": -60, "y": -110, "rotation": -6},
      {"frame": _F // 2 + 10, "x": -70, "y": -110}, {"frame": _F, "x": -60, "y": -110, "rotation": -6}]),
    # And walks off into the ruined town.
    ("NewAnimation5", "startplay5", "555", (440, 170), "hero",
     [{"frame": 0, "x": -100, "y": -110}, {"frame": _F, "x": 120, "y": -75, "scaleX": 0.6, "scaleY": 0.6}]),
]


# --- building blocks -------------------------------------------------------------------------------

frames_needed = {}  # (sheet, frame) -> (w, h)


def frame(sheet, name, w, h, anchor=(0.5, 0.5)):
    frames_needed[(sheet, name)] = (int(w), int(h))
    return {"frame": name, "anchor": list(anchor)}


def body_tracks(m):
    """A cheap, visible pose change of the body bone, by what the movement is."""
    n, f = m["name"], m["frames"]
    if n.startswith("death") or (n in ("die", "fall") and not m["loop"]):
        keys = [{"frame": 0}, {"frame": f, "rotation": 80, "y": -10}]
    elif any(w in n for w in ("attack", "melee", "smash", "strike", "swing", "throw", "bite", "combat", "fire",
                              "shot", "volley", "stomp", "hit", "knocked", "charge_hit", "dive")):
        keys = [{"frame": 0}, {"frame": f // 2, "rotation": 12, "scaleX": 1.05}, {"frame": f}]
    else:
        keys = [{"frame": 0}, {"frame": f // 2, "y": 3}, {"frame": f}]
    return [{"bone": "body", "keys": keys}]


def movements_with_body(moves):
    out = []
    for m in moves:
        m = dict(m)
        m["tracks"] = body_tracks(m)
        out.append(m)
    return out


# The bosses are drawn larger than their collision box (1.5 to 2.5 times the hero's 110 points),
# standing on the same feet: armature -> the body picture's width and height.
BOSS_LOOK = {
    "jsboss1dz": (170, 180),       # the charging brute
    "jsboss2_shenti": (220, 130),  # the siege boss's base; its three parts stand on it
    "jsboss3": (130, 210),         # the leaping boss
    "jsboss4": (200, 200),         # the gunner
    "jsboss5": (420, 240),         # the fortress
    "jsboss6": (130, 220),         # the final boss (and its ghosts)
}


def simple_armature(name, sheet, w, h, moves):
    """An armature of one body bone showing '<name>_body.png', drawn over the collision box (the box
    is the armature's size; a boss's picture is larger, by BOSS_LOOK, on the same feet)."""
    lw, lh = BOSS_LOOK.get(name, (w, h))
    return {
        "name": name,
        "size": [w, h],
        "anchor": [0.5, 0.0],
        "bones": [{"name": "body", "x": 0, "y": lh / 2, "displays": [frame(sheet, name + "_body.png", lw, lh)]}],
        "movements": movements_with_body(moves),
    }


def document(armatures, sheets=None, images=None):
    doc = {"format": "outbreak-armature", "version": 1}
    if images:
        doc["images"] = images
    if sheets:
        doc["sheets"] = sheets
    doc["armatures"] = armatures
    return doc


# The hero's limbs per movement: (bone, [(frame, {offsets})]) on top of the body's track. Rotation is
# clockwise in degrees; a limb turned negative swings forward (to the right, the way he faces).
def hero_limbs(m):
    n, f = m["name"], m["frames"]
    q, h = f // 4, f // 2

    def track(bone, keys):
        return {"bone": bone, "keys": [dict(frame=k, **v) for k, v in keys]}

    if n in ("run",):
        return [track("leg_f", [(0, {"rotation": -32}), (h, {"rotation": 30}), (f, {"rotation": -32})]),
                track("leg_b", [(0, {"rotation": 30}), (h, {"rotation": -32}), (f, {"rotation": 30})]),
                track("arm_b", [(0, {"rotation": -28}), (h, {"rotation": 26}), (f, {"rotation": -28})]),
                track("torso", [(0, {"rotation": 8}), (q, {"rotation": 10, "y": 2}), (h, {"rotation": 8}),
                                (h + q, {"rotation": 10, "y": 2}), (f, {"rotation": 8})])]
    if n in ("stand", "fire_a", "fire_b", "air_fire"):
        keys = [(0, {}), (h, {"scaleY": 1.03}), (f, {})]
        out = [track("torso", keys), track("arm_b", [(0, {"rotation": -6}), (h, {"rotation": -2}), (f, {"rotation": -6})])]
        if n.startswith("fire"):
            out.append(track("shou1", [(0, {"x": -3}), (3, {}), (f, {})]))
        if n == "air_fire":
            out += [track("leg_f", [(0, {"rotation": -35})]), track("leg_b", [(0, {"rotation": 15})])]
        return out
    if n == "jump":
        return [track("leg_f", [(0, {"rotation": -45, "scaleY": 0.85})]), track("leg_b", [(0, {"rotation": 20, "scaleY": 0.85})]),
                track("arm_b", [(0, {"rotation": -70})])]
    if n == "fall":
        return [track("leg_f", [(0, {"rotation": -18})]), track("leg_b", [(0, {"rotation": 28})]),
                track("arm_b", [(0, {"rotation": -110})])]
    if n == "double_jump":
        return [track("leg_f", [(0, {"rotation": -60, "scaleY": 0.8})]), track("leg_b", [(0, {"rotation": -30, "scaleY": 0.8})]),
                track("arm_b", [(0, {"rotation": -90})])]
    if n == "throw":
        return [track("arm_b", [(0, {"rotation": 40}), (26, {"rotation": -170}), (f, {"rotation": -20})])]
    if n.startswith("swing") or n.startswith("combat"):
        return [track("arm_b", [(0, {"rotation": -150}), (h, {"rotation": 40}), (f, {"rotation": 0})]),
                track("leg_f", [(0, {"rotation": -20})]), track("leg_b", [(0, {"rotation": 20})])]
    return []


def hero():
    sheet = "zhujiao0.plist"
    moves = movements_with_body(fill([HERO.get(i) for i in range(44)], 44))
    for m in moves:
        if m["name"] == "throw":
            m["events"] = [{"frame": 26, "name": "release", "bone": "shou1"}]
        if m["name"] in ("fire_a", "fire_b", "air_fire", "stand"):
            # A steady body: the breath is the torso's, the kick of a shot the arm's.
            m["tracks"] = [{"bone": "body", "keys": [{"frame": 0}]}]
        m["tracks"] = m["tracks"] + hero_limbs(m)
    guns = [frame("gun.plist", "gun_%d.png" % k, 64, 24, (0.2, 0.8)) for k in range(15)]
    # Hips at 48 points; the torso stands on them and carries the head and both arms; "shou1" is the
    # front arm, whose gun skins draw the sleeve from the shoulder to the hand on the grip.
    bones = [
        {"name": "body", "x": 0, "y": 48, "display": -1},
        {"name": "leg_b", "parent": "body", "x": -4, "y": 2, "z": 0,
         "displays": [frame(sheet, "zhujiao_leg_back.png", 14, 50, (0.5, 0.92))]},
        {"name": "torso", "parent": "body", "x": 0, "y": -2, "z": 2,
         "displays": [frame(sheet, "zhujiao_torso.png", 30, 44, (0.5, 0.06))]},
        {"name": "arm_b", "parent": "torso", "x": -4, "y": 36, "z": 1,
         "displays": [frame(sheet, "zhujiao_arm_back.png", 12, 32, (0.5, 0.88))]},
        {"name": "leg_f", "parent": "body", "x": 4, "y": 2, "z": 3,
         "displays": [frame(sheet, "zhujiao_leg_front.png", 14, 50, (0.5, 0.92))]},
        {"name": "tou", "parent": "torso", "x": 2, "y": 40, "z": 4,
         "displays": [frame(sheet, "zhujiao_head.png", 40, 40, (0.5, 0.2))]},
        {"name": "shou1", "parent": "torso", "x": 2, "y": 34, "z": 5, "displays": guns},
    ]
    arm = {"name": "zhujiao", "size": [60, 110], "anchor": [0.5, 0.0], "bones": bones, "movements": moves}
    return document([arm], images=["zhujiao0.png"])


def fire():
    sheet = "qianghuo0.plist"
    bones = []
    for i, name in enumerate(FIRE_BONES):
        bones.append({"name": name, "x": 4 * (i % 4), "y": 0, "rotation": 0, "display": -1,
                      "displays": [frame(sheet, "qianghuo_flash.png", 48, 24, (0.0, 0.5))]})
    moves = []
    for k, name in enumerate(FIRE_MOVES):
        f = 8
        if name is None:
            moves.append(mv("unused_%d" % k, f, O))
            continue
        # Each muzzle flash lights three of the bones for its length, then goes dark.
        lit = sorted({k % 16, (k + 5) % 16, (k + 10) % 16})
        tracks = [{"bone": FIRE_BONES[b],
                   "keys": [{"frame": 0, "display": 0, "scaleX": 0.6},
                            {"frame": f // 2, "scaleX": 1.2},
                            {"frame": f, "display": -1}]} for b in lit]
        moves.append(mv(name, f, O, tracks=tracks))
    arm = {"name": "qianghuo", "size": [64, 32], "anchor": [0.0, 0.5], "bones": bones, "movements": moves}
    return document([arm], images=["qianghuo0.png"])


def comic(name, movement, event, place, actor, actor_keys):
    folder = "startanim/%s/" % name
    sheet = folder + name + "0.plist"
    pw, ph = COMIC_PANEL
    aw, ah = COMIC_ACTOR
    arm = {
        "name": name, "size": [pw, ph], "anchor": [0.5, 0.5],
        "bones": [
            # The panel's centre comes to the middle of the screen, wherever the part is placed.
            {"name": "body", "x": 400 - place[0], "y": 240 - place[1], "z": 0,
             "displays": [frame(sheet, name + "_body.png", pw, ph)]},
            {"name": "actor", "parent": "body", "x": 0, "y": 0, "z": 1,
             "displays": [frame(sheet, "%s_%s.png" % (name, actor), aw, ah, (0.5, 0.0))]},
        ],
        "movements": [{
            "name": movement, "frames": COMIC_FRAMES, "loop": False,
            "events": [{"frame": COMIC_FRAMES - COMIC_EVENT_BEFORE_END, "name": event}],
            # A slow push in on the panel while the actor plays the scene.
            "tracks": [{"bone": "body", "keys": [{"frame": 0}, {"frame": COMIC_FRAMES, "scaleX": 1.04,
                                                                  "scaleY": 1.04}]},
                       {"bone": "actor", "keys": actor_keys}],
        }],
    }
    return document([arm], sheets=[sheet], images=[folder + name + "0.png"])


def title():
    folder = "startanim/jryxdh/"
    sheets = [folder + "jryxdh0.plist", folder + "jryxdh1.plist"]
    arm = {
        "name": "jryxdh", "size": [500, 200], "anchor": [0.5, 0.5],
        "bones": [{"name": "logo", "x": 0, "y": 20, "displays": [frame(sheets[0], "jryxdh_logo.png", 460, 140)]},
                  {"name": "shine", "parent": "logo", "x": 0, "y": -80,
                   "displays": [frame(sheets[1], "jryxdh_shine.png", 300, 40)]}],
        "movements": [{"name": "Animation1", "frames": 120, "loop": True,
                       "tracks": [{"bone": "logo", "keys": [{"frame": 0}, {"frame": 60, "scaleX": 1.04, "scaleY": 1.04},
                                                            {"frame": 120}]},
                                  {"bone": "shine", "keys": [{"frame": 0, "x": -120}, {"frame": 120, "x": 120}]}]}],
    }
    return document([arm], sheets=sheets, images=[folder + "jryxdh0.png", folder + "jryxdh1.png"])


def outputs():
    yield "zhujiao.ExportJson", hero()
    yield "qianghuo.ExportJson", fire()
    for name, data, sheet, hw, h, moves, count in MONSTERS:
        yield data, document([simple_armature(name, sheet, 2 * hw, h, fill(moves, count))])
    for name, data, sheet in BOSS2_PARTS:
        yield data, document([simple_armature(name, sheet, 80, 80, fill(BOSS2_PART, 7))])
    for name, data, sheet, w, h, moves in OTHERS:
        yield data, document([simple_armature(name, sheet or "Role/vip.plist", w, h, moves)],
                             sheets=[sheet] if sheet else None)
    for part in COMIC:
        yield "startanim/%s/%s.ExportJson" % (part[0], part[0]), comic(*part)
    yield "startanim/jryxdh/jryxdh.ExportJson", title()


def main():
    parser = argparse.ArgumentParser(description="write the armature data files")
    parser.add_argument("assets", nargs="?", default=os.path.join(ROOT, "assets"),
                        help="the assets folder to write into (default: the repository's)")
    assets = parser.parse_args().assets
    count = 0
    for path, doc in outputs():
        full = os.path.join(assets, path)
        os.makedirs(os.path.dirname(full) or ".", exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            json.dump(doc, f, indent=1, ensure_ascii=False)
            f.write("\n")
        count += 1
    with open(os.path.join(HERE, "frames.txt"), "w", encoding="utf-8") as f:
        f.write("# sheet : frame WxH  (frames shown by the armature files; written by armgen.py)\n")
        for (sheet, name), (w, h) in sorted(frames_needed.items()):
            f.write("%s : %s %dx%d\n" % (sheet, name, w, h))
    print("armgen: wrote %d armature files under %s" % (count, assets))


if __name__ == "__main__":
    main()
