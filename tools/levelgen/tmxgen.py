"""Level sections as Python data, written out as Tiled TMX maps.

A `Section` is described in game coordinates: map points, x to the right, y up from the bottom
of the map (the bottom-left corner of every object). The writer turns it into an orthogonal TMX
map with 40-point tiles: four tile layers ("back", "ground", "props", "front"; the fourth is
the overlay the game lifts over the hero) drawn from the solid shapes, and the four object
groups "pengzhuang" (solid rectangles), "zuobiao3" (slopes), "zuobiao1" (map objects) and
"zuobiao2" (spawn records or escort waves). Object kinds and sub-types are written as custom
"id"/"type" properties, which our reader lets win over the editor's own object ids.

All maps share the image-collection tileset "Tile/tiles.tsx" (one placeholder image per tile).
"""

import math
import random

TILE = 40
SCREEN_W = 800
SCREEN_H = 480
CAP_STEP = 5  # partial top tiles come in 5-point heights

# Tile ids of Tile/tiles.tsx, in file order: (name, image, width, height).
TILES = []


def _tile(name, w=TILE, h=TILE):
    TILES.append((name, "tiles/%s.png" % name, w, h))
    return len(TILES) - 1


DIRT = _tile("dirt")
ROCK = _tile("rock")
GRASS = {h: _tile("grass%d" % h, TILE, h) for h in range(CAP_STEP, TILE + 1, CAP_STEP)}
STONE = {h: _tile("stone%d" % h, TILE, h) for h in range(CAP_STEP, TILE + 1, CAP_STEP)}
FRONT = _tile("front")
JG = [_tile("jg1"), _tile("jg2")]
FAR = {c: (_tile("%s_far" % c), _tile("%s_near" % c)) for c in "cabde"}
WATER = _tile("water")  # drawn in the front layer: the hero and the fish are under its surface

# Record sizes of map object kinds (for the editor's view; the game takes sizes from the kind or
# its image). Kind 19 reads its width and height from the map.
KIND_SIZE = {0: (170, 800), 1: (68, 50), 2: (160, 40), 3: (160, 40), 4: (200, 40), 5: (120, 40),
             6: (160, 40), 9: (100, 40), 10: (500, 800), 11: (130, 111), 13: (117, 63),
             14: (49, 80), 15: (20, 20), 16: (100, 200), 17: (10, 10), 18: (56, 42), 20: (40, 40)}


class Section:
    """One map: its solid shapes, objects and spawns, and the tile layers drawn from them."""

    def __init__(self, name, screens, high=1, escort=False):
        self.name = name  # asset name, e.g. "Tile/0_0.tmx"
        self.width = screens * SCREEN_W
        self.height = high * SCREEN_H
        self.escort = escort
        self.rects = []  # (x, y, w, h, material)
        self.slopes = []  # (x, y, w, h, poid)
        self.objects = []  # dicts with "id", "x", "y" and keys
        self.spawns = []  # dicts with "id", "x", "y" and keys
        self.overlays = []  # (x0, x1, y, tile) foreground patches

    # --- geometry -------------------------------------------------------------------------------

    def ground(self, x0, x1, top):
        """A ground run: solid from y 0 to `top` between x0 and x1."""
        return self.block(x0, x1, 0, top, "ground")

    def block(self, x0, x1, bottom, top, material="rock"):
        """A solid rectangle (wall, ledge, floating platform) from `bottom` to `top`."""
        _check(x0 % TILE == 0 and x1 % TILE == 0 and x1 > x0, "%s: block x %s..%s not on 40" % (self.name, x0, x1))
        _check(bottom % TILE == 0 and top > bottom, "%s: block bottom %s not on 40" % (self.name, bottom))
        _check(0 <= x0 and x1 <= self.width and top <= self.height, "%s: block outside the map" % self.name)
        self.rects.append((x0, bottom, x1 - x0, top - bottom, material))
        return self

    def slope(self, x0, x1, base, rise, up=True):
        """A slope on ground of height `base`: rises by `rise` from x0 to x1 (falls when not `up`).
        The ground under it is added too."""
        self.ground(x0, x1, base)
        self.slopes.append((x0, base, x1 - x0, rise, 0 if up else 1))
        return self

    def profile(self, x0, runs):
        """Consecutive ground: runs of ("flat", length, top), ("up"/"down", length, rise)."""
        x, top = x0, None
        for kind, length, value in runs:
            if kind == "flat":
                top = value
                self.ground(x, x + length, top)
            elif kind in ("up", "down"):
                _check(top is not None, "%s: a slope needs ground before it" % self.name)
                base = top if kind == "up" else top - value
                self.slope(x, x + length, base, value, up=(kind == "up"))
                top = top + value if kind == "up" else top - value
            else:
                raise ValueError("unknown run " + kind)
            x += length
        return x

    def overlay(self, x0, x1, y, tile=None):
        """A foreground patch (drawn over the hero) one tile high from y between x0 and x1; foliage
        unless another tile of the set is given."""
        self.overlays.append((x0, x1, y, FRONT if tile is None else tile))
        return self

    def water(self, x0, x1, bottom, surface):
        """Water in front from `bottom` up to `surface` (whole tiles) between x0 and x1."""
        for y in range(bottom - bottom % TILE, surface, TILE):
            self.overlay(x0, x1, y, WATER)
        return self

    # --- content --------------------------------------------------------------------------------

    def obj(self, kind, x, y, **keys):
        """A map object ("zuobiao1") of a kind 0..20 with its bottom-left corner at (x, y)."""
        o = {"id": kind, "x": x, "y": y}
        o.update(keys)
        self.objects.append(o)
        return self

    def spawn(self, mid, x, y, **keys):
        """A spawn record ("zuobiao2"): monster id 101..118, feet at (x, y)."""
        _check(101 <= mid <= 118, "%s: monster id %d outside 101..118" % (self.name, mid))
        tmax, tmin = keys.get("timemax", 0), keys.get("timmin", 0)
        _check(tmax == 0 or tmax > tmin, "%s: timemax %s must exceed timmin %s" % (self.name, tmax, tmin))
        s = {"id": mid, "x": x, "y": y}
        s.update(keys)
        self.spawns.append(s)
        return self

    def wave(self, wave, num, mid, toward, y):
        """An escort wave entry ("zuobiao2" of escort maps)."""
        self.spawns.append({"id": mid, "x": 0, "y": y, "wave": wave, "num": num, "toward": toward})
        return self

    def killable(self):
        """Monsters the spawn records give (num N gives N + 1); None when some record is endless."""
        total = 0
        for s in self.spawns:
            n = s.get("num", 0)
            if n < 0:
                return None
            total += n + 1
        return total

    def top_at(self, x):
        """The highest solid top over x among rectangles (None when nothing)."""
        tops = [y + h for (rx, y, w, h, _) in self.rects if rx <= x < rx + w]
        return max(tops) if tops else None

    # --- tiles ----------------------------------------------------------------------------------

    def tile_layers(self):
        cols, rows = self.width // TILE, self.height // TILE
        ground = [[0] * cols for _ in range(rows)]
        for c in range(cols):
            cx0, mid = c * TILE, c * TILE + TILE / 2
            spans = []  # (bottom, top, material)
            for (x, y, w, h, mat) in self.rects:
                if x <= cx0 and cx0 + TILE <= x + w:
                    spans.append((y, y + h, mat))
            for (x, y, w, h, poid) in self.slopes:
                if x <= cx0 and cx0 + TILE <= x + w:
                    d = (mid - x) if poid == 0 else (x + w - mid)
                    surface = d * h / w
                    spans.append((y, y + surface, "ground"))
            for bottom, top, mat in _merge(spans):
                r0 = int(bottom // TILE)
                rtop = int(math.ceil(top / TILE - 1e-9)) - 1
                for r in range(r0, rtop + 1):
                    if r >= rows:
                        break
                    if r < rtop:
                        tid = DIRT if mat == "ground" else ROCK
                    else:
                        cap = int(round((top - r * TILE) / CAP_STEP)) * CAP_STEP
                        cap = min(TILE, max(CAP_STEP, cap))
                        tid = (GRASS if mat == "ground" else STONE)[cap]
                    ground[rows - 1 - r][c] = tid + 1
        front = [[0] * cols for _ in range(rows)]
        for (x0, x1, y, tid) in self.overlays:
            r = int(y // TILE)
            for c in range(x0 // TILE, min(cols, x1 // TILE)):
                if 0 <= r < rows:
                    front[rows - 1 - r][c] = tid + 1
        empty = [[0] * cols for _ in range(rows)]
        return [("back", empty), ("ground", ground), ("props", [row[:] for row in empty]), ("front", front)]

    def tmx(self):
        return write_map(self.width, self.height, self.tile_layers(), self._groups())

    def _groups(self):
        H = self.height
        walls = [(None, x, H - y - h, w, h, {}) for (x, y, w, h, _) in self.rects]
        slopes = [(None, x, H - y - h, w, h, {"poid": poid}) for (x, y, w, h, poid) in self.slopes]
        objs = []
        for o in self.objects:
            kind = o["id"]
            w, h = KIND_SIZE.get(kind, (0, 0))
            if kind == 19:
                w, h = o["width"], o["height"]
            keys = {k: v for k, v in o.items() if k not in ("x", "y", "width", "height")}
            keys.setdefault("type", 0)
            objs.append((None, o["x"], H - o["y"] - h, w, h, keys))
        spawns = []
        for s in self.spawns:
            keys = {k: v for k, v in s.items() if k not in ("x", "y")}
            # A point's y is its position already (no height): the reader gives back s["y"].
            spawns.append(("point", s["x"], H - s["y"], 0, 0, keys))
        return [("pengzhuang", walls), ("zuobiao3", slopes), ("zuobiao1", objs), ("zuobiao2", spawns)]


class Scenery:
    """A scenery ("jg") twin: building silhouettes behind the front map, tile layers only."""

    def __init__(self, name, width, height, seed):
        self.name, self.width, self.height, self.seed = name, width, height, seed

    def tmx(self):
        cols, rows = self.width // TILE, self.height // TILE
        rnd = random.Random(self.seed)
        far = [[0] * cols for _ in range(rows)]
        near = [[0] * cols for _ in range(rows)]
        for layer, tid, lo, hi in ((far, JG[0], 5, 9), (near, JG[1], 3, 6)):
            c = rnd.randrange(0, 3)
            while c < cols:
                w, h = rnd.randrange(2, 5), rnd.randrange(lo, hi)
                for cc in range(c, min(cols, c + w)):
                    for r in range(min(rows, h)):
                        layer[rows - 1 - r][cc] = tid + 1
                c += w + rnd.randrange(1, 4)
        return write_map(self.width, self.height, [("far", far), ("near", near)], [])


class FarBackground:
    """A far background ("levmg"): hills that repeat every 1600 points, at least 2400 wide."""

    PERIOD = 1600

    def __init__(self, name, letter, variant, width=2400, height=720):
        self.name, self.letter, self.variant = name, letter, variant
        self.width, self.height = width, height

    def tmx(self):
        cols, rows = self.width // TILE, self.height // TILE
        period = self.PERIOD // TILE
        far_tid, near_tid = FAR[self.letter]
        layers = []
        for tid, base, amp, phase in ((far_tid, 7, 3, 0.0), (near_tid, 3, 2, 1.3)):
            grid = [[0] * cols for _ in range(rows)]
            for c in range(cols):
                t = 2 * math.pi * (c % period) / period
                h = base + amp * math.sin(t * self.variant + phase) + 1.5 * math.sin(3 * t + phase)
                for r in range(min(rows, max(1, int(round(h))))):
                    grid[rows - 1 - r][c] = tid + 1
            layers.append(("far" if tid == far_tid else "near", grid))
        return write_map(self.width, self.height, layers, [])


def tileset_tsx():
    """The shared image-collection tileset."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<tileset version="1.10" name="tiles" tilewidth="%d" tileheight="%d" tilecount="%d" columns="0">'
           % (TILE, TILE, len(TILES)),
           ' <grid orientation="orthogonal" width="1" height="1"/>']
    for i, (_, image, w, h) in enumerate(TILES):
        out.append(' <tile id="%d">' % i)
        out.append('  <image width="%d" height="%d" source="%s"/>' % (w, h, image))
        out.append(' </tile>')
    out.append('</tileset>')
    return "\n".join(out) + "\n"


def write_map(width, height, layers, groups):
    cols, rows = width // TILE, height // TILE
    _check(width % TILE == 0 and height % TILE == 0, "map size not on 40")
    next_layer = 1
    next_object = 1
    body = []
    for name, grid in layers:
        body.append(' <layer id="%d" name="%s" width="%d" height="%d">' % (next_layer, name, cols, rows))
        body.append('  <data encoding="csv">')
        lines = [",".join(str(g) for g in row) for row in grid]
        body.append(",\n".join(lines))
        body.append('</data>')
        body.append(' </layer>')
        next_layer += 1
    for gname, objects in groups:
        body.append(' <objectgroup id="%d" name="%s">' % (next_layer, gname))
        next_layer += 1
        for shape, x, y, w, h, props in objects:
            attrs = 'id="%d" x="%s" y="%s"' % (next_object, _num(x), _num(y))
            next_object += 1
            if w or h:
                attrs += ' width="%s" height="%s"' % (_num(w), _num(h))
            if not props and shape is None:
                body.append('  <object %s/>' % attrs)
                continue
            body.append('  <object %s>' % attrs)
            if props:
                body.append('   <properties>')
                for k, v in props.items():
                    kind = "int" if isinstance(v, int) else "float"
                    body.append('    <property name="%s" type="%s" value="%s"/>' % (k, kind, _num(v)))
                body.append('   </properties>')
            if shape == "point":
                body.append('   <point/>')
            body.append('  </object>')
        body.append(' </objectgroup>')
    head = ['<?xml version="1.0" encoding="UTF-8"?>',
            '<map version="1.10" orientation="orthogonal" renderorder="right-down" width="%d" height="%d" '
            'tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="%d" nextobjectid="%d">'
            % (cols, rows, TILE, TILE, next_layer, next_object),
            ' <tileset firstgid="1" source="tiles.tsx"/>']
    return "\n".join(head + body + ['</map>']) + "\n"


def _merge(spans):
    """Merges vertical spans of one column; the material of a merged span is that of its top."""
    out = []
    for bottom, top, mat in sorted(spans):
        if out and bottom <= out[-1][1]:
            if top >= out[-1][1]:
                out[-1] = (out[-1][0], top, mat)
        else:
            out.append((bottom, top, mat))
    return out


def _num(v):
    if isinstance(v, float) and v.is_integer():
        v = int(v)
    return str(v)


def _check(ok, message):
    if not ok:
        raise ValueError(message)
