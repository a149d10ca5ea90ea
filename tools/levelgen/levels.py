"""Every level section, scenery twin and far background, as data for tmxgen.

Hand-laid: the tutorial (its sections follow the coordinates the guide steps use) and level 0.
The other levels are laid out by `generic_level` from a fixed seed per section, by mission type.
"""

import random

from tmxgen import SCREEN_W, TILE, FarBackground, Scenery, Section

# Sections per level index 0..29 (fixed in the game).
SECTIONS = [3, 1, 3, 1, 4, 4] * 4 + [3, 1, 1, 1, 4, 4]
# Mission type per level index: 0 ordinary, 1 time limit, 2 escort, 3 distance, 5 boss, 8 countdown/climb.
TYPES = [0, 1, 0, 3, 0, 5, 0, 2, 0, 8, 0, 5, 0, 1, 0, 2, 0, 5, 0, 2, 0, 8, 0, 5, 0, 8, 0, 8, 0, 5]
# Kill targets of the ordinary levels.
KILLS = {0: 30, 2: 35, 4: 40, 6: 35, 8: 40, 10: 40, 12: 40, 14: 55, 16: 65, 18: 50, 20: 50, 22: 50,
         24: 60, 26: 60, 28: 60}
# The gun each level lends (a kind-20 pickup with this "type").
LENT_GUN = {2: 7, 5: 11, 7: 9, 9: 18, 11: 16, 14: 8, 17: 12, 20: 10}
# The boss monster id of each boss level (kinds 5, 8, 12, 13, 14).
BOSS = {5: 106, 11: 109, 17: 113, 23: 114, 29: 115}
# Climb levels: the hero must be above this y at the right end (0: simply reach the end).
CLIMB_EXIT = {9: 560, 21: 0, 25: 600, 27: 760}
# Walker and flyer ids by chapter.
WALKERS = [[101, 103, 104], [101, 103, 104, 108, 110], [101, 103, 110, 111, 112],
           [101, 103, 104, 108, 110, 111, 112], [101, 103, 104, 108, 110, 111, 112]]
FLYER = 107
THROWER = 102
BOX_ITEMS = [3, 4, 7, 8, 9, 10, 1, 2, 5]
FAR_LETTERS = "cabde"


def spikes_allowed(level):
    """Spikes have a picture (and are meant to be placed) in levels up to 11 and in 25."""
    return level <= 11 or level == 25


def far_background_name(level):
    return "Tile/%s%dlevmg.tmx" % (FAR_LETTERS[level // 6], 1 if level % 2 == 0 else 2)


# --- tutorial -------------------------------------------------------------------------------------


def tutorial():
    s0 = Section("Tile/yindao_0.tmx", screens=5)
    s0.ground(0, 1000, 90)          # ground top 90 from x 0 (hints at x 440, 640, 920)
    s0.ground(1000, 1120, 205)      # first ledge: one jump from the ground
    s0.ground(1120, 1440, 380)      # higher ledge: a double jump from the first
    s0.ground(1440, 4000, 90)       # ground again to the end
    s0.spawn(101, 2200, 90, num=2, range=120)  # try the special weapon and the grenade here
    s0.spawn(103, 2350, 90)
    s0.spawn(101, 2850, 90, num=1, range=80)
    for x in (3100, 3220, 3340):   # spikes hurt the hero before the heal step at x 3520
        s0.obj(5, x, 90)
    s0.overlay(560, 680, 90).overlay(1600, 1720, 90).overlay(3700, 3840, 90)

    s1 = Section("Tile/yindao_1.tmx", screens=3)
    s1.ground(0, 1200, 90).ground(1200, 1600, 110).ground(1600, 2400, 90)
    s1.spawn(101, 900, 90, num=2, range=120)   # targets for the gun picked up at x 310
    s1.spawn(103, 1450, 110)
    s1.spawn(101, 2000, 90, num=1, range=100)
    s1.overlay(1800, 1920, 90)

    s2 = Section("Tile/yindao_2.tmx", screens=4)
    s2.ground(0, 1600, 90).ground(1600, 3200, 100)  # the arena floor top is 100 for the box rain
    s2.spawn(101, 1000, 90, num=1, range=100)
    s2.spawn(103, 1900, 100)
    s2.spawn(106, 2900, 100)        # the kind-5 boss the thunder strike finishes
    s2.overlay(1200, 1320, 90)

    return [s0, s1, s2], [Scenery("Tile/yindaojg.tmx", 5 * SCREEN_W, 480, "yindaojg")]


# --- level 0 --------------------------------------------------------------------------------------


def level0():
    a = Section("Tile/0_0.tmx", screens=4)
    a.profile(0, [("flat", 640, 90), ("flat", 360, 110),    # a 20-point step: walked up
                  ("flat", 400, 150),                       # a 40-point step: jumped
                  ("down", 240, 60), ("flat", 560, 90), ("up", 240, 80), ("flat", 280, 170),
                  ("flat", 480, 130)])
    a.block(1800, 1960, 200, 240)   # floating ledge with the hidden collectible
    a.obj(17, 1875, 240)
    a.obj(5, 1680, 90)
    a.obj(1, 880, 110, item=8).obj(1, 2040, 90, item=3).obj(1, 2560, 170, item=7)
    a.spawn(101, 340, 90)           # walks up to a hero who stands still at the start
    a.spawn(101, 720, 110, num=1, range=80)
    a.spawn(101, 1300, 150, num=1, range=80)
    a.spawn(103, 1900, 90)
    a.spawn(102, 2650, 170)
    a.spawn(107, 2900, 330)
    a.spawn(101, 3000, 130, num=1, range=100)
    a.overlay(400, 520, 90).overlay(1720, 1800, 90).overlay(2900, 3000, 130)

    b = Section("Tile/0_1.tmx", screens=4)
    b.ground(0, 560, 90)
    b.block(560, 640, 0, 250)       # a wall 160 over the ground: a double jump
    b.profile(640, [("flat", 560, 90), ("up", 200, 60), ("flat", 400, 150), ("down", 200, 60),
                    ("flat", 400, 90), ("flat", 240, 114),  # 24 points: still walked up
                    ("flat", 560, 139)])                     # 25 points: stops the hero
    b.obj(2, 1460, 270, type=1, max=1700)
    b.obj(5, 2100, 90)
    b.obj(1, 300, 90, item=9).obj(1, 1500, 150, item=4).obj(1, 2900, 139, item=10)
    b.spawn(101, 800, 90, num=2, range=100)
    b.spawn(104, 1100, 90, num=1, range=60)
    b.spawn(102, 1650, 150)
    b.spawn(107, 1900, 330, num=1, range=100)
    b.spawn(101, 2300, 90, num=1, range=80)
    b.spawn(103, 2950, 139, num=1, range=60)
    b.overlay(1000, 1120, 90).overlay(2200, 2320, 90)

    c = Section("Tile/0_2.tmx", screens=3)
    c.profile(0, [("flat", 800, 90), ("up", 240, 40), ("flat", 560, 130), ("down", 240, 40),
                  ("flat", 560, 90)])
    c.obj(1, 1200, 130, item=8).obj(1, 2000, 90, item=7).obj(5, 400, 90)
    c.spawn(101, 600, 90, num=-1, range=200, timemax=4, timmin=2)
    c.spawn(103, 1300, 130, num=-1, range=150, timemax=5, timmin=2)
    c.spawn(105, 1500, 330, num=1, dist=200)
    c.spawn(107, 2100, 330, num=-1, range=200, timemax=6, timmin=3)
    c.spawn(101, 2200, 90, num=-1, range=200, timemax=4, timmin=1)
    c.overlay(1400, 1520, 130)
    return [a, b, c]


# --- every other level ----------------------------------------------------------------------------


def _terrain(s, rnd, x0, x1, top, low=90, high=250):
    """Random ground from x0 to x1 starting at `top`: small and big steps, slopes both ways,
    flat runs with floating ledges. Returns the flat pieces (x0, x1, top) and the end top."""
    flats = []
    x = x0
    while x < x1:
        length = min(rnd.choice([240, 320, 400, 480]), x1 - x)
        if x1 - x - length < 240:
            length = x1 - x
        what = rnd.choice(["small", "big", "up", "down", "flat", "ledge"])
        if what in ("up", "down") and length <= 480:
            rise = rnd.choice([40, 80])
            if what == "up" and top + rise <= high:
                s.slope(x, x + length, top, rise, up=True)
                top += rise
                x += length
                continue
            if what == "down" and top - rise >= low:
                s.slope(x, x + length, top - rise, rise, up=False)
                top -= rise
                x += length
                continue
        if what == "small":
            top = min(high, max(low, top + rnd.choice([-20, 20])))
        elif what == "big":
            top = min(high, max(low, top + rnd.choice([-60, -40, 40, 60])))
        s.ground(x, x + length, top)
        if what == "ledge" and length >= 320:
            bottom = ((top + 120) // 40) * 40
            s.block(x + 80, x + 240, bottom, bottom + 40)
        flats.append((x, x + length, top))
        x += length
    return flats, top


def _place(s, rnd, level, flats, spawns, boxes, spikes, finite=True, endless=0, avoid_from=None):
    """Spawn records giving `spawns` monsters, `endless` endless records, boxes and spikes on the
    flat pieces (none at or right of `avoid_from`)."""
    chapter = level // 6
    places = [f for f in flats if avoid_from is None or f[1] <= avoid_from]
    places = [f for f in places if f[0] >= 320 and f[1] <= s.width - 320] or places
    for k in range(spikes):
        x0, x1, top = places[(2 * k + 1) % len(places)]
        if x1 - x0 >= 200:
            s.obj(5, x0 + 40, top)
    for k in range(boxes):
        x0, x1, top = places[(3 * k) % len(places)]
        s.obj(1, x1 - 110, top, item=rnd.choice(BOX_ITEMS))
    left = spawns
    k = 0
    while left > 0:
        x0, x1, top = places[k % len(places)]
        n = min(left, rnd.randrange(1, 4))
        mid = rnd.choice(WALKERS[chapter] + [FLYER, THROWER])
        y = top + 240 if mid == FLYER else top
        x = (x0 + x1) // 2 + ((k // len(places)) % 3 - 1) * 40
        if n == 1:
            s.spawn(mid, x, y)
        else:
            s.spawn(mid, x, y, num=n - 1, range=80)
        left -= n
        k += 1
    for k in range(endless):
        x0, x1, top = places[(k * 2) % len(places)]
        mid = WALKERS[chapter][k % len(WALKERS[chapter])]
        s.spawn(mid, (x0 + x1) // 2, top, num=-1, range=160, timemax=5 + k % 3, timmin=2)


def _section(level, part, screens, high=1):
    return Section("Tile/%d_%d.tmx" % (level, part), screens=screens, high=high), \
        random.Random("level %d section %d" % (level, part))


def _ordinary(level, part, count, rnd_spawns, last, screens=3):
    s, rnd = _section(level, part, screens)
    s.ground(0, 320, 90)
    flats, top = _terrain(s, rnd, 320, s.width - 320, 90)
    s.ground(s.width - 320, s.width, top)  # walkable right end
    flats.append((s.width - 320, s.width, top))
    _place(s, rnd, level, flats, rnd_spawns, boxes=2, spikes=1 if spikes_allowed(level) else 0,
           endless=3 if last else 0)
    return s


# Levels with a gold target (gold picked up in the battle): their boxes must hold at least this.
GOLD_TARGET = {1: 40, 7: 1, 9: 1, 13: 50, 15: 1, 19: 1, 21: 1, 25: 50, 27: 1}
BOX_GOLD = {3: 20, 4: 80, 5: 150}
# The scene objects each chapter's sections show, one a section in turn: rainy dusk, ruined town,
# industrial, desert, night.
CHAPTER_HAZARDS = [["drip", "oilcans"], ["crumbling", "plant"], ["oilcans", "vent"], ["plant", "trap"],
                   ["drip", "vent"]]


def _flats(s):
    """The flat ground pieces of a section (x0, x1, top), left to right, away from its ends."""
    flats = []
    for (x, y, w, h, material) in sorted(s.rects):
        if material != "ground" or y != 0 or w < 240 or x < 480 or x + w > s.width - 480:
            continue
        if any(sx < x + w and sx + sw > x for (sx, _, sw, _, _) in s.slopes):
            continue  # a slope starts on it
        if any(bx < x + w and bx + bw > x and by > 0 for (bx, by, bw, _, _) in s.rects):
            continue  # a ledge over it: a trap or a falling ledge there could shut the way
        flats.append((x, x + w, h))
    return flats


def _free(s, x0, x1):
    """No object of the section lies between x0 and x1 (with a margin for the hero)."""
    return all(not (x0 - 120 < o["x"] < x1 + 120) for o in s.objects)


def _hazard(s, what, x0, x1, top):
    mid = (x0 + x1) // 2
    if what == "oilcans":    # two cans close enough for one to set off the other
        s.obj(14, x0 + 80, top).obj(14, x0 + 170, top)
    elif what == "drip":     # from high over the ground down to it
        s.obj(7, mid, min(top + 330, s.height - 30), type=mid // 40 % 5, max=top)
    elif what == "vent":
        s.obj(8, mid, top)
    elif what == "plant":
        s.obj(12, mid, top)
    elif what == "trap":     # the sinking trap lies on the ground: the hero steps or jumps onto it
        s.obj(13, mid - 58, top)
    elif what == "crumbling":  # a ledge over the ground that falls once stood on
        s.obj(4, mid - 100, top + 120)


# Areas: (level, section) -> x of the trigger that shuts the way ahead until the area's monsters
# are dead (None: the first place in the section's middle where one fits). The gate behind closes
# when the trigger fires; the monsters come between the two. Ordinary levels get theirs in the
# last section, where any number of kills may come before the target's.
AREAS = {(2, 2): None, (4, 3): None, (6, 2): None, (8, 2): None, (12, 2): None,
         (14, 2): None, (16, 3): None, (18, 2): None, (20, 2): None, (22, 3): None,
         (26, 0): None}
AREA_DEPTH = 900      # from the gate's left edge to the trigger
AREA_MONSTERS = 5
AREA_SIGHT = 360      # how far left of the trigger the camera shows a spawn point


def _area_spots(s, xt):
    """Where an area's monsters stand: flat ground with nothing over it, 150 right of the gate's
    box and 200 left of the trigger, where the camera shows them while the hero stands at the
    trigger's wall (a record spawns only on screen: the camera's left edge is then about 400 left
    of the trigger)."""
    xg = xt - AREA_DEPTH
    flats = _flats(s)
    return [x for x in range(max(xg + 320, xt - AREA_SIGHT), xt - 200, 40)
            if any(x0 + 40 <= x <= x1 - 40 for x0, x1, _ in flats)]


def _area_fits(s, xt, ledges=True):
    xg = xt - AREA_DEPTH
    if xg < 480 or xt > s.width - 640:
        return False
    # Better no ledge in it: a hero fighting from one shoots over the monsters' heads.
    if not ledges and any(rx < xt and rx + w > xg and ry > 0 for (rx, ry, w, h, m) in s.rects):
        return False
    # Boxes may stay; spikes go (see _area).
    if any(xg - 120 < o["x"] < xt + 290 and o["id"] not in (1, 5) for o in s.objects):
        return False
    return len(_area_spots(s, xt)) >= 2


def _find_area(s):
    middle = s.width // 2
    for ledges in (False, True):
        for xt in sorted(range(1200, s.width - 600, 40), key=lambda x: abs(x - middle)):
            if _area_fits(s, xt, ledges):
                return xt
    raise AssertionError("%s: no room for an area" % s.name)


def _area(s, level, xt, index=0):
    """Area `index` + 1 of a section: a trigger at xt (fires once the hero is within 300 of it), a
    gate AREA_DEPTH behind it and spawn records with "z" = index + 1 on the ground between them,
    as many monsters as the trigger asks for."""
    if xt is None:
        xt = _find_area(s)
    assert _area_fits(s, xt), (s.name, xt)
    xg = xt - AREA_DEPTH
    # No spikes where the hero stands and fights.
    s.objects = [o for o in s.objects if not (o["id"] == 5 and xg - 120 < o["x"] < xt + 290)]
    walkers = WALKERS[level // 6]
    spots = _area_spots(s, xt)
    # The area number stays up once the area is cleared, so the records beyond it belong to the
    # new area; those the camera shows during the fight (up to 400 right of the trigger) would
    # only crowd behind its wall and go. The records of the area itself are the ones below.
    endless = any(r.get("num", 0) < 0 for r in s.spawns)
    s.spawns = [r for r in s.spawns if not (xg - 100 <= r["x"] < xt + 500)]
    for r in s.spawns:
        if r["x"] >= xt:
            r["z"] = index + 1
    if endless and not any(r.get("num", 0) < 0 and r["x"] >= xt for r in s.spawns):
        x = max(s.width - 240, xt + 440)  # the kill target still needs monsters after the area
        s.spawn(walkers[0], x, s.top_at(x), z=index + 1, num=-1, range=160, timemax=5, timmin=2)
    left = AREA_MONSTERS
    k = 0
    while left > 0:
        x = spots[(k * 7) % len(spots)]
        n = min(left, 2)
        mid = walkers[k % len(walkers)]
        if n == 1:
            s.spawn(mid, x, s.top_at(x), z=index + 1)
        else:
            s.spawn(mid, x, s.top_at(x), z=index + 1, num=n - 1, range=80)
        left -= n
        k += 1
    # Both stand from the map's bottom up: whatever the ground does there, the way is shut.
    s.obj(0, xt, 0, type=0, index=index, add=1, num=AREA_MONSTERS)
    s.obj(0, xg, 0, type=0, index=index + 1, add=0)


def _furnish(level, sections):
    """What a level's maps show besides the ground and the monsters: the chapter's scene objects,
    gold enough for a gold target, the hidden collectible."""
    hazards = CHAPTER_HAZARDS[level // 6]
    for k, s in enumerate(sections):
        if s.escort:
            continue
        flats = [f for f in _flats(s) if _free(s, f[0], f[1])]
        if TYPES[level] == 5 and k == len(sections) - 1:
            flats = [f for f in flats if f[1] <= s.width - SCREEN_W - 240]  # not in the boss arena
        for j, f in enumerate(flats[-2:]):
            _hazard(s, hazards[(k + j) % len(hazards)], *f)
    if TYPES[level] == 3:
        # The long walk is cut once by a wall that only gun shots (or a grenade) break down.
        s = sections[0]
        flats = [f for f in _flats(s) if _free(s, f[0], f[0] + 620) and f[0] > s.width // 3]
        if flats:
            x0, x1, top = flats[0]
            s.obj(10, x0 + 80, top, type=1 + level // 6 % 2)
    need = GOLD_TARGET.get(level, 0)
    gold = sum(BOX_GOLD.get(o.get("item", 0), 0) for s in sections for o in s.objects if o["id"] == 1)
    if gold < need:
        s0 = sections[0]
        for x0, x1, top in _flats(s0) + [(s0.width - 320, s0.width, s0.top_at(s0.width - 200))]:
            if _free(s0, x0, x1) or x0 == s0.width - 320:
                s0.obj(1, x0 + 40, top, item=5)  # gold 150
                break
    # The collectible: on the ground of the middle section, where walking finds it.
    s = sections[len(sections) // 2]
    x = s.width // 2 + 60
    top = s.top_at(x)
    while (top is None or not _free(s, x, x + 10)) and x < s.width - 400:
        x += 40
        top = s.top_at(x)
    s.obj(17, x, top)


# --- rides: platforms, lifts, pits -----------------------------------------------------------------

# Climb maps: steps of 120 every 400 up to the exit ledge at the right edge, but for one wall two
# steps high. The lift rises through the floor at the end of the second step and takes a hero
# standing there up past the third; the vertical platform stands before the high wall, 40 short of
# it (a hero at the wall jumps clear of it), and rises from over his head to above the wall's top.
CLIMB_STEP, CLIMB_RUN = 120, 400
CLIMB_TOWER = 4  # the run before the wall two steps high (a double jump, or the platform)
LIFT_W = PLATFORM_W = 160
PLATFORM_PICTURES = [1, 2, 6, 7, 8]  # "type" of kinds 2, 3, 6: the 160 x 40 slabs of the catalogue
# Hero measures the rides are laid out by: his height, how far a jump and a double jump rise.
HERO_H, JUMP, DOUBLE_JUMP = 88, 122, 245
# A holding zone takes the hero's jumps below this y.
ZONE_FLOOR = 30


def _platform_picture(s):
    return PLATFORM_PICTURES[sum(map(ord, s.name)) % len(PLATFORM_PICTURES)]


def _climb(s):
    """The climb's steps, its lift (kind 6, going up, wrapping from 480 to 0: it never comes
    down on anybody) and its vertical platform (kind 3). Returns the flat runs for monsters and
    boxes, off the lift's column and the platform's."""
    runs = [(0, 480, 90)]
    x, top = 480, 90
    while x < s.width - 480:
        top += CLIMB_STEP
        if x == 480 + CLIMB_TOWER * CLIMB_RUN:  # the run before the wall goes on under this step
            x0, _, low = runs.pop()
            runs.append((x0, x + CLIMB_RUN, low))
        else:
            runs.append((x, x + CLIMB_RUN, top))
        x += CLIMB_RUN
    runs.append((x, s.width, top))  # the exit ledge reaches the right edge
    for x0, x1, h in runs:
        s.ground(x0, x1, h)
    x0, x1, low = runs[1]
    s.obj(6, x1 - LIFT_W, 0, type=_platform_picture(s), to=0)
    x0, x1, low = runs[CLIMB_TOWER]
    wall = runs[CLIMB_TOWER + 1][2]
    px = x1 - 40 - PLATFORM_W
    s.obj(3, px, low + HERO_H + 12, type=_platform_picture(s), max=wall + 20)
    return [(x0, x1 - LIFT_W if k == 1 else px if k == CLIMB_TOWER else x1, h)
            for k, (x0, x1, h) in enumerate(runs)]


# Rides put into ordinary sections: (level, section) -> what, each in a screen of its own opened
# in the section's flat ground (the section grows by one screen; everything right of the cut moves
# along). "ferry": a horizontal platform across a pit; "crumble": a crumbling bridge over one;
# "sink": sinking pillars standing in water; "fish": a water gap with a jumping fish; "zone": a
# water gap that holds the hero up (kind 19), with a fish; "lift": a lift shaft up to a ledge;
# "tower": a vertical platform up a wall one double jump high. Every pit can be climbed out of
# to the right, and no moving object ever comes down on a place the hero can stand.
RIDES = {(2, 1): ["ferry"], (3, 0): ["fish", "sink"], (4, 1): ["crumble"], (5, 1): ["lift"],
         (6, 1): ["fish"], (8, 0): ["sink"], (10, 1): ["ferry"], (11, 1): ["crumble"],
         (12, 1): ["sink"], (14, 1): ["zone"], (16, 1): ["ferry"], (16, 2): ["crumble"], (17, 1): ["tower"],
         (18, 1): ["crumble"], (20, 1): ["fish"], (21, 0): ["lift"], (22, 2): ["ferry"],
         (23, 1): ["sink"], (24, 0): ["zone"], (28, 0): ["tower"], (28, 1): ["ferry"], (28, 2): ["sink"],
         (29, 1): ["crumble"]}


# What the box past a ride holds (gold 80).
RIDE_REWARD = 4


def _cut_fits(s, x):
    """x on flat ground (40 of it each side), clear of ledges and slopes, with no object reaching
    over it from the left (what lies right of it moves along) and outside every area."""
    runs = [(rx, rx + w, h) for (rx, ry, w, h, m) in s.rects if ry == 0 and rx + 40 <= x <= rx + w - 40]
    if not runs or runs[0][2] > 250 or s.top_at(x) != runs[0][2]:
        return False
    if any(rx < x + 80 and rx + w > x - 120 for (rx, ry, w, h, m) in s.rects if ry > 0):
        return False
    if any(sx < x + 40 and sx + sw > x - 40 for (sx, _, sw, _, _) in s.slopes):
        return False
    if any(x - 240 < o["x"] < x for o in s.objects):
        return False
    if any(x0 - 80 <= x <= x0 + SCREEN_W + 80 for x0 in getattr(s, "rides", [])):
        return False
    gates = [o["x"] for o in s.objects if o["id"] == 0 and o.get("add") == 0]
    triggers = [o["x"] for o in s.objects if o["id"] == 0 and o.get("add") == 1]
    for xg in gates:
        xt = min([t for t in triggers if t > xg] or [xg])
        if xg - 200 <= x <= xt + 600:
            return False
    return True


def _cut(s):
    """Where to open a section: the flat place nearest its middle, clear of its last screen (the
    exit, or a boss arena)."""
    middle = s.width // 2
    for x in sorted(range(640, s.width - SCREEN_W - 240, TILE), key=lambda x: abs(x - middle)):
        if _cut_fits(s, x):
            return x
    raise AssertionError("%s: no flat place for a ride" % s.name)


def _open(s, x, by=SCREEN_W):
    """Widens the section by `by` at x: everything right of x moves right, the ground run under x
    is cut in two."""
    s.width += by
    rects = []
    for (rx, ry, w, h, m) in s.rects:
        if rx >= x:
            rects.append((rx + by, ry, w, h, m))
        elif rx + w > x:
            rects.append((rx, ry, x - rx, h, m))
            rects.append((x + by, ry, rx + w - x, h, m))
        else:
            rects.append((rx, ry, w, h, m))
    s.rects = rects
    s.slopes = [(sx + by if sx >= x else sx, sy, w, h, p) for (sx, sy, w, h, p) in s.slopes]
    for o in s.objects + s.spawns:
        if o["x"] >= x:
            o["x"] += by
    s.rides = [x0 + by if x0 >= x else x0 for x0 in getattr(s, "rides", [])] + [x]


def _ride(s, what):
    x = _cut(s)
    top = s.top_at(x - 1)
    _open(s, x)
    if what == "lift":
        _lift_screen(s, x, top)
    elif what == "tower":
        _tower_screen(s, x, top)
    else:
        _pit_screen(s, x, top, what)


def _pit_screen(s, x, top, what):
    """A screen with a pit between two banks. The banks stand at least high enough over the pit's
    floor for a hero down there to pass under a bridge (its 40 points and his 88), one jump above
    the ground beside them; the pit's far side is a double jump at most."""
    width = 240                      # a double jump clears it
    bank = max(top, 150 if what != "zone" else 170)
    rise = bank - top
    assert rise <= JUMP - 20, (s.name, top)
    if what == "sink":
        floor = bank - 111           # the pillars (111 high) stand on it, their tops level with the banks
    else:
        floor = bank - 140           # room under a bridge: 140 - 40 > the hero's 88
    assert bank - floor < DOUBLE_JUMP - 40 and floor >= 10, (s.name, bank)
    p0, p1 = x + 200, x + 200 + width
    s.ground(x, x + 120, top).ground(x + 120, p0, bank)
    s.ground(p0, p1, floor)
    s.ground(p1, p1 + 80, bank).ground(p1 + 80, x + SCREEN_W, top)
    s.obj(1, p1 + 160, top, item=RIDE_REWARD)  # past the pit, the crossing pays
    if what == "ferry":
        s.obj(2, p0, bank - 40, type=_platform_picture(s), max=p1 - PLATFORM_W)
    elif what == "crumble":  # 20 short of each bank: stepped onto, not fallen past
        s.obj(4, p0 + 20, bank - 40)
    elif what == "sink":
        # Sinking into the water's bed: nothing is ever under it.
        s.obj(11, p0 + 55, floor, type=0, max=max(0, floor - 60))
        s.water(p0, p1, floor, bank - 40)
    elif what in ("fish", "zone"):
        # The fish waits on the bed at the far side and jumps at whoever crosses (its arc rises
        # about 190 and runs 440 to the left).
        s.obj(18, p1 - 40, floor)
        s.water(p0, p1, floor, bank - (10 if what == "zone" else 40))
        if what == "zone":
            # The water's top holds a hero who falls in up (he cannot walk in it, he jumps on).
            # It stays clear of a hero standing on the bed: inside it he could not walk, and feet
            # a landing sank into the bed would stay there, his head held by the bed itself.
            bottom = floor + HERO_H + 12
            assert bottom >= ZONE_FLOOR and bank - 10 > bottom, s.name
            s.obj(19, p0, bottom, width=width, height=bank - 10 - bottom)


def _lift_screen(s, x, top):
    """A lift shaft (open down to y 10) before a ledge 120 over the ground: the lift (going up,
    kind 6) rises out of the shaft's floor, takes a hero who fell in up past the ledge and wraps
    from 480 to 0 (never coming down on anybody). A jump clears the shaft too."""
    ledge = top + 120
    assert ledge + HERO_H < s.height, s.name
    s.ground(x, x + 240, top).ground(x + 240, x + 240 + LIFT_W, 10)
    s.ground(x + 240 + LIFT_W, x + 680, ledge).ground(x + 680, x + SCREEN_W, top + 60)
    s.obj(6, x + 240, 0, type=_platform_picture(s), to=0)
    s.obj(1, x + 520, ledge, item=RIDE_REWARD)


def _tower_screen(s, x, top):
    """A wall up to a ledge, a double jump high at most, with a vertical platform before it that
    moves between just over the hero's head and above the wall's top; 40 points of ground between
    the two let a hero at the wall jump clear of the platform."""
    ledge = min(top + 240, s.height - HERO_H - 20)
    s.ground(x, x + 560, top).ground(x + 560, x + 720, ledge).ground(x + 720, x + SCREEN_W, top)
    s.obj(3, x + 560 - 40 - PLATFORM_W, top + HERO_H + 12, type=_platform_picture(s), max=ledge + 20)
    s.obj(1, x + 600, ledge, item=RIDE_REWARD)


def generic_level(level):
    t, n = TYPES[level], SECTIONS[level]
    sections = []
    if t == 0:
        target = KILLS[level]
        before = (target - 6) // max(1, n - 1) if n > 1 else 0
        for part in range(n):
            last = part == n - 1
            sections.append(_ordinary(level, part, n, 6 if last else before, last))
    elif t == 5:
        for part in range(n - 1):
            sections.append(_ordinary(level, part, n, 8, False))
        s, rnd = _section(level, n - 1, 3)
        s.ground(0, 320, 90)
        arena = s.width - SCREEN_W
        flats, top = _terrain(s, rnd, 320, arena - 240, 90)
        s.ground(arena - 240, arena, 90)    # steps of 10 from here: walked up
        s.ground(arena, s.width, 100)       # the arena floor top 100, where the boxes land
        flats.append((arena - 240, arena, 90))
        _place(s, rnd, level, flats, 8, boxes=2, spikes=1 if spikes_allowed(level) else 0,
               avoid_from=arena - 100)
        s.spawn(BOSS[level], s.width - 150, 100)
        sections.append(s)
    elif t == 1:
        s, rnd = _section(level, 0, 2)
        s.ground(0, 640, 90).ground(640, 960, 130).ground(960, 1600, 90)
        s.block(240, 400, 240, 280).block(1200, 1360, 240, 280)
        for x, item in ((200, 4), (700, 3), (1100, 5), (1500, 8)):
            s.obj(1, x, s.top_at(x), item=item)
        for k, x in enumerate((500, 800, 1500)):
            s.spawn(WALKERS[level // 6][k % len(WALKERS[level // 6])], x, s.top_at(x), num=-1, range=200,
                    timemax=5, timmin=2)
        s.spawn(FLYER, 1000, 360, num=-1, range=300, timemax=8, timmin=4)
        if spikes_allowed(level):
            s.obj(5, 1000, 90)
        sections.append(s)
    elif t == 3:
        s, rnd = _section(level, 0, 13)
        s.ground(0, 320, 90)
        flats, top = _terrain(s, rnd, 320, s.width - 320, 90)
        s.ground(s.width - 320, s.width, top)
        flats.append((s.width - 320, s.width, top))
        _place(s, rnd, level, flats, 40, boxes=5, spikes=3 if spikes_allowed(level) else 0)
        sections.append(s)
    elif t == 2:
        sections.append(_escort(level))
    elif t == 8:
        if CLIMB_EXIT[level] == 0:
            sections.append(_ordinary(level, 0, 1, 30, False, screens=6))
        else:
            s, rnd = _section(level, 0, 4, high=2)
            flats = _climb(s)
            assert s.top_at(s.width - 1) > CLIMB_EXIT[level], level
            _place(s, rnd, level, flats, 20, boxes=3, spikes=1 if spikes_allowed(level) else 0)
            sections.append(s)
    for (lv, part), xt in AREAS.items():
        if lv == level:
            _area(sections[part], level, xt)
    _furnish(level, sections)
    if level in LENT_GUN:
        s0 = sections[0]
        x = 400 if TYPES[level] != 2 else 700
        s0.obj(20, x, s0.top_at(x), type=LENT_GUN[level])
    for (lv, part), rides in sorted(RIDES.items()):
        if lv == level:
            for what in rides:
                _ride(sections[part], what)
    for s in sections:
        for x0 in range(200, s.width - 200, 1000):
            top = s.top_at(x0)
            if top is not None:
                s.overlay(x0, x0 + 80, top)
    return sections


# Monster ids that walk in escort waves: the melee walkers (kinds 0, 2, 3, 7, 9, 11), which head
# straight for the companion from beyond the map's ends. The others keep their own ways there: the
# cleaver thrower (102) never walks and the gunner (111) walks only on ground, so from outside the
# map neither could ever come in, and their wave, and with it the battle, would never end.
ESCORT_WALKERS = (101, 103, 104, 108, 110, 112)


def _escort(level):
    """An escort map: two screens of flat ground, the companion at the centre between two
    barricades, and the waves coming from both ends (walkers on the ground, flyers over it)."""
    g = 90 if level == 15 else 100
    s, rnd = _section(level, 0, 2)
    s.ground(0, s.width, g)
    s.obj(9, 560, g, type=0).obj(9, 940, g, type=1)  # barricades either side of the companion
    s.obj(1, 300, g, item=8).obj(1, 1260, g, item=3)
    if spikes_allowed(level):
        s.obj(5, 120, g)
    waves = 4 if level // 6 == 3 else 3
    walkers = [m for m in WALKERS[level // 6] if m in ESCORT_WALKERS]
    for w in range(1, waves + 1):
        s.wave(w, 2 + w, walkers[w % len(walkers)], 0, g)
        s.wave(w, 2 + w, walkers[(w + 1) % len(walkers)], 1, g)
        if w >= 2:
            s.wave(w, w - 1, FLYER, w % 2, g + 220)
    s.escort = True
    return s


def everything():
    """(front sections, scenery maps, far backgrounds) of the whole game."""
    fronts, scenery = [], []
    tut, tut_jg = tutorial()
    fronts += tut
    scenery += tut_jg
    for level in range(30):
        sections = level0() if level == 0 else generic_level(level)
        assert len(sections) == SECTIONS[level], level
        for s in sections:
            fronts.append(s)
            scenery.append(Scenery(s.name.replace(".tmx", "jg.tmx"), s.width, s.height, s.name))
    far = []
    for letter in FAR_LETTERS:
        for variant in (1, 2):
            far.append(FarBackground("Tile/%s%dlevmg.tmx" % (letter, variant), letter, variant))
    return fronts, scenery, far
