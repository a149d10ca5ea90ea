/*
 * Draws placeholder pictures by name, turning an image entry into a canvas of simple vector
 * shapes. styleKey builds the name that patterns are tested against, shapeFor picks a shape name
 * from the entry, the manifest's rules or the built-in rules, and drawShaped looks that name up in
 * the shape table and runs its drawing function on a Ctx. The drawing functions work back to front
 * with paint, flat and fill, so the order of their calls decides what covers what. Colours,
 * chapter, pose and randomness come from the file name through hashOf, frameNumber and a seeded
 * Dice. The tables of rules and shapes are built on first use.
 */
#include "tools/artgen/shapes.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>

#include "tools/artgen/paint.h"

namespace artgen {

namespace {

// Single-precision pi for the star points and burst rays, where a pixel is far coarser than the
// rounding error.
constexpr float kPi = 3.14159265f;

// A 32-bit FNV-1a hash: xor in a byte, multiply by the prime, and let unsigned overflow wrap.
// Hues, window patterns, monster head features and dice seeds hang on it, so a change here would
// recolour and reshuffle much of the generated art. Reading bytes as unsigned char keeps names
// outside ASCII from hashing differently where plain char is signed.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// The file part of a path without its last extension: "fire/3.png" gives "3" and "a.b.png" gives
// "a.b". With no slash, find_last_of returns npos, and npos + 1 wraps to 0, so the whole name is
// kept without a special case.
std::string baseName(const std::string& name) {
    std::string b = name.substr(name.find_last_of('/') + 1);
    const size_t dot = b.find_last_of('.');
    return dot == std::string::npos ? b : b.substr(0, dot);
}

// Everything before the last slash, so "a/b/c.png" gives "a/b" and not just "b". A name without a
// slash has the empty folder, and names of that sort therefore share one hue in nameColour.
std::string folderOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? "" : name.substr(0, slash);
}

/// The last number in a file name ("fire/3.png" -> 3, "a12.png" -> 12), or -1.
int frameNumber(const std::string& name) {
    // Only the base name is searched, so digits in a folder or an extension never count. One scan
    // backs over trailing non-digits and a second over the digits: "12_down" gives 12 and "a1b2"
    // gives 2. A real 0 stays distinct from the -1 for no number, and several callers treat the
    // two differently.
    const std::string b = baseName(name);
    int end = int(b.size());
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(b[size_t(end - 1)]))) --end;
    int start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(b[size_t(start - 1)]))) --start;
    return start == end ? -1 : std::atoi(b.substr(size_t(start), size_t(end - start)).c_str());
}

// A plain substring test that minds case. Callers choose between the full key, where a folder name
// can also match, and the base name, where it can't.
bool contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// --- the shared palette --------------------------------------------------------------------------

constexpr Colour kWhite{255, 255, 255, 255};
// Hero drawings that honour a tint fall back to this colour. The torso, arm and gun sleeve use it
// whatever the entry's colour is, so those pieces keep matching each other when they are
// assembled.
constexpr Colour kJacket{36, 112, 226, 255};  // the hero's, used by nothing else
constexpr Colour kSkin{236, 186, 148, 255};
constexpr Colour kTrousers{58, 56, 74, 255};
constexpr Colour kBoots{52, 38, 30, 255};
constexpr Colour kHair{70, 44, 30, 255};
constexpr Colour kSteel{96, 102, 116, 255};
constexpr Colour kGunDark{52, 56, 66, 255};
constexpr Colour kWood{138, 92, 52, 255};
constexpr Colour kGold{246, 196, 60, 255};
// The neutral base that roundButton mixes a hue into when the entry gives no colour.
constexpr Colour kButton{52, 60, 78, 255};
constexpr Colour kPanel{64, 58, 84, 255};

/// The chapter moods of the backdrops: sky top, sky bottom, far silhouettes, near scenery.
struct Mood {
    Colour top, bottom, far, near;
};
// Indexed directly with chapterOf's result and without a bounds check, so the five rows and its
// range of 0..4 must change together. Row 4 is also the one for which sky draws stars.
const Mood kMoods[] = {
    {{58, 70, 104, 255}, {196, 132, 110, 255}, {92, 86, 116, 255}, {60, 58, 80, 255}},       // rainy dusk
    {{110, 150, 180, 255}, {222, 214, 180, 255}, {120, 118, 120, 255}, {84, 80, 84, 255}},   // ruined town
    {{80, 78, 74, 255}, {196, 150, 96, 255}, {96, 80, 70, 255}, {64, 54, 50, 255}},          // industrial
    {{120, 170, 214, 255}, {244, 214, 150, 255}, {200, 150, 96, 255}, {160, 112, 70, 255}},  // desert
    {{14, 18, 44, 255}, {52, 58, 110, 255}, {34, 38, 70, 255}, {24, 26, 50, 255}},           // night
};

/// The chapter a name belongs to (backdrop number or far-map letter), 0..4.
int chapterOf(const std::string& key) {
    // The letter form is tried first: with an underscore as second character, c, a, b, d and e
    // give chapters 0 to 4 in that order. So "a_far3" is chapter 1, and its number is not looked
    // at. Another first letter falls through to the number.
    const std::string b = baseName(key);
    if (b.size() >= 2 && b[1] == '_') {
        const std::string letters = "cabde";
        const size_t at = letters.find(b[0]);
        if (at != std::string::npos) return int(at);
    }
    // Numbers start at 1 and wrap every five chapters: 1 gives 0, 5 gives 4 and 6 gives 0 again.
    // Zero or no number takes the hash instead, which still lands in 0..4 and stays the same for a
    // given key.
    const int n = frameNumber(key);
    return n > 0 ? (n - 1) % 5 : int(hashOf(key) % 5);
}

/// A colour for a name: the folder picks the hue, the file nudges the brightness.
Colour nameColour(const std::string& key) {
    // Files of one folder share a hue because only the folder is hashed here. The full key then
    // moves the brightness in steps of 0.01 from 0.62 to 0.85, enough to tell neighbours apart
    // while they still look like a set.
    const float hue = float(hashOf(folderOf(key)) % 360);
    return hsv(hue, 0.45f, 0.62f + float(hashOf(key) % 24) / 100.0f);
}

// --- drawing context -----------------------------------------------------------------------------

struct Ctx {
    Canvas& c;
    const ImageEntry& e;
    const std::string& key;
    TextPen& pen;
    // The entry's size as floats, so that the shapes can be laid out in fractions of it. Functions
    // that fill pixel rectangles cast back to int.
    float w, h;
    Colour tint;  // the entry's colour or the name's
    bool tinted;  // the entry gave a colour
    // Seeded from the key, so a picture starts from the same seed each time it is drawn. Drawing
    // advances it: an extra draw placed early in a function shifts the random values that come
    // after it.
    Dice dice;
};

// --- the hero --------------------------------------------------------------------------------------

void heroHead(Ctx& x) {
    // Measured from the shorter side, so the head stays round in an image that isn't square. The
    // centre sits a little below the middle to leave room for the hair, which rises to 1.15 radii
    // above it.
    const float r = std::min(x.w, x.h) * 0.36f;
    const float cx = x.w * 0.5f, cy = x.h * 0.55f;
    paint(x.c, circle(cx, cy, r), kSkin);
    // Hair and a headband in the jacket's colour, an eye looking forward (right).
    paint(x.c,
          polygon({{cx - r, cy - r * 0.1f},
                   {cx - r * 0.9f, cy - r * 0.8f},
                   {cx, cy - r * 1.15f},
                   {cx + r * 0.9f, cy - r * 0.7f},
                   {cx + r * 0.7f, cy - r * 0.35f},
                   {cx - r * 0.4f, cy - r * 0.4f}}),
          kHair);
    // Drawn after the hair so that it lies across it. An entry's colour changes this band alone;
    // skin and hair are fixed.
    flat(x.c, roundBox(cx, cy - r * 0.38f, r * 0.95f, r * 0.12f, 1), x.tinted ? x.tint : kJacket);
    // The minimum of 1.5 takes over when the head's radius is under about 11.5 points, where the
    // proportional eye would shrink to a speck.
    flat(x.c, circle(cx + r * 0.45f, cy + r * 0.05f, std::max(1.5f, r * 0.13f)), kInk);
    flat(x.c, capsule({cx + r * 0.2f, cy + r * 0.5f}, {cx + r * 0.6f, cy + r * 0.45f}, 0.8f),
         darker(kSkin, 0.4f));
}

// A front view without limbs, since those are pictures of their own. The belt and the zip are
// shades of the jacket colour, so they follow if that constant changes.
void heroTorso(Ctx& x) {
    const float w = x.w, h = x.h;
    paint(x.c, roundBox(w * 0.5f, h * 0.5f, w * 0.42f, h * 0.46f, w * 0.25f), kJacket);
    flat(x.c, roundBox(w * 0.5f, h * 0.85f, w * 0.4f, h * 0.07f, 1), darker(kJacket, 0.45f));  // belt
    flat(x.c, capsule({w * 0.62f, h * 0.12f}, {w * 0.45f, h * 0.75f}, 1.2f), lighter(kJacket, 0.35f));  // zip
}

void heroArm(Ctx& x) {
    const float w = x.w, h = x.h, r = w * 0.38f;
    // The sleeve stops 1.6 radii above the bottom to leave room for the hand. For an image 20 by
    // 50, r is 7.6: the sleeve's centre line runs from y 8.6 to 37.84, and the hand, centred at
    // 41.4 with radius 6.84, ends at 48.24, inside the image.
    paint(x.c, capsule({w * 0.5f, r + 1}, {w * 0.5f, h - r * 1.6f}, r), darker(kJacket, 0.2f));
    paint(x.c, circle(w * 0.5f, h - r - 1, r * 0.9f), kSkin);
}

void heroLeg(Ctx& x) {
    const float w = x.w, h = x.h, r = w * 0.38f;
    // Looked for in the whole key, so a folder name containing "back" counts too. The far leg is
    // shaded darker so that the two legs stay apart when they cross.
    const bool back = contains(x.key, "back");
    paint(x.c, capsule({w * 0.5f, r + 1}, {w * 0.5f, h - r * 2.2f}, r),
          back ? darker(kTrousers, 0.25f) : kTrousers);
    // The boot is centred right of the leg's middle, which makes the foot point forward for a
    // figure facing right.
    paint(x.c, roundBox(w * 0.6f, h - r - 1, w * 0.42f, r * 0.95f, 2), kBoots);
}

/// The whole hero in one picture (the old single-bone body and icons); with a colour, another
/// character (the dialogue portraits) in a jacket of that colour.
void heroFigure(Ctx& x) {
    // Limb thickness and body size scale with the height through s, while sideways positions
    // follow the width. At a height of 220, s is 2, so a leg has radius 12 and the torso is 52 by
    // 80; a wider image spreads the legs without thickening them.
    const float w = x.w, h = x.h, s = h / 110;
    const Colour jacket = x.tinted ? x.tint : kJacket;
    const float hip = h * 0.52f;
    // The far leg goes first and darker, then the near leg, and the torso covers the tops of both.
    paint(x.c, capsule({w * 0.45f, hip}, {w * 0.38f, h - 8 * s}, 6 * s), darker(kTrousers, 0.25f));
    paint(x.c, capsule({w * 0.55f, hip}, {w * 0.62f, h - 8 * s}, 6 * s), kTrousers);
    paint(x.c, roundBox(w * 0.5f, h * 0.38f, 13 * s, 20 * s, 8 * s), jacket);
    paint(x.c, circle(w * 0.52f, h * 0.14f, 11 * s), kSkin);
    flat(x.c, roundBox(w * 0.52f, h * 0.09f, 11 * s, 3 * s, 1), jacket);
}

// --- guns ------------------------------------------------------------------------------------------

/// What the gun skins look like, by display index (the weapon order of the gun sheet).
enum class Gun { Pistol, Smg, Shotgun, Rifle, MachineGun, Launcher, Laser, Sniper, Flame };
// Maps a display index to one of the nine looks; indexes 9 to 14 reuse earlier ones. Anything
// outside 0..14, including the -1 of a name without a number, becomes a rifle. The 15 here must
// match the table's length and the modulus in gunIcon.
Gun gunKind(int index) {
    static const Gun kinds[] = {Gun::Pistol,   Gun::Smg,        Gun::Shotgun, Gun::Rifle,    Gun::MachineGun,
                                Gun::Launcher, Gun::Laser,      Gun::Sniper,  Gun::Flame,    Gun::Rifle,
                                Gun::Shotgun,  Gun::MachineGun, Gun::Sniper,  Gun::Launcher, Gun::Launcher};
    return index >= 0 && index < 15 ? kinds[index] : Gun::Rifle;
}

/// A gun drawn from (gx, gy) (the grip) to the right, `len` long and `thick` high, in a canvas.
void gunShape(Canvas& c, Gun kind, float gx, float gy, float len, float thick, Colour accent) {
    const float t = thick;
    switch (kind) {
        case Gun::Pistol:
            paint(c, roundBox(gx + len * 0.5f, gy - t * 0.2f, len * 0.5f, t * 0.45f, 2), kGunDark);
            break;
        case Gun::Shotgun:
            paint(c, roundBox(gx + len * 0.55f, gy - t * 0.1f, len * 0.48f, t * 0.6f, t * 0.4f), kWood);
            paint(c, roundBox(gx + len * 0.6f, gy - t * 0.55f, len * 0.42f, t * 0.28f, 2), kGunDark);
            break;
        case Gun::Flame:
            paint(c, roundBox(gx + len * 0.55f, gy - t * 0.2f, len * 0.45f, t * 0.32f, 2), kSteel);
            paint(c, circle(gx + len * 0.3f, gy + t * 0.35f, t * 0.62f),
                  Colour{200, 60, 40, 255});  // the tank
            paint(c, roundBox(gx + len * 0.97f, gy - t * 0.2f, t * 0.25f, t * 0.45f, 1),
                  Colour{250, 150, 40, 255});
            break;
        case Gun::Launcher:
            paint(c, roundBox(gx + len * 0.5f, gy - t * 0.3f, len * 0.5f, t * 0.6f, t * 0.5f),
                  Colour{80, 96, 60, 255});
            paint(c, circle(gx + len * 0.98f, gy - t * 0.3f, t * 0.45f), kInk);
            break;
        case Gun::Laser:
            paint(c, roundBox(gx + len * 0.5f, gy - t * 0.2f, len * 0.5f, t * 0.4f, t * 0.4f),
                  Colour{210, 214, 226, 255});
            flat(c, roundBox(gx + len * 0.55f, gy - t * 0.2f, len * 0.4f, t * 0.1f, 1), accent);
            break;
        default: {
            // The submachine gun, rifle, machine gun and sniper share one body. With len 60, the
            // rifle's body runs 54 points from gx and its barrel tip from 50.2 to 63.8; the 0.7
            // factor gives the submachine gun 37.8, with the tip from 34 to 47.6. In both the tip
            // starts inside the body, so no gap shows.
            const float body = kind == Gun::Smg ? 0.7f : 1.0f;
            paint(c, roundBox(gx + len * 0.45f * body, gy - t * 0.15f, len * 0.45f * body, t * 0.4f, 2),
                  kGunDark);
            paint(c,
                  roundBox(gx + len * (0.9f * body + 0.05f), gy - t * 0.25f, len * 0.08f + 2, t * 0.14f, 1),
                  kSteel);  // barrel tip
            // The kinds that share this body differ by one extra part each: a scope above for the
            // sniper, and an ammunition box or a slim magazine below for the other two. The
            // submachine gun has none and is told by its length.
            if (kind == Gun::Sniper)
                paint(c, roundBox(gx + len * 0.45f, gy - t * 0.85f, len * 0.15f, t * 0.2f, 2), kInk);
            if (kind == Gun::MachineGun)
                paint(c, roundBox(gx + len * 0.35f, gy + t * 0.45f, t * 0.4f, t * 0.4f, 1),
                      Colour{120, 100, 50, 255});
            if (kind == Gun::Rifle)
                paint(c, roundBox(gx + len * 0.3f, gy + t * 0.4f, t * 0.2f, t * 0.45f, 1), kGunDark);
        }
    }
    // The grip.
    paint(c, roundBox(gx + t * 0.3f, gy + t * 0.35f, t * 0.18f + 1, t * 0.35f, 1), kGunDark);
}

/// A gun skin of the hero's arm: the sleeve from the shoulder (the frame's anchor) to the hand on
/// the grip, then the gun, its length and shape by kind.
void gunSkin(Ctx& x) {
    const int index = frameNumber(x.key);
    const Gun kind = gunKind(index);
    const float w = x.w, h = x.h;
    const P shoulder{w * 0.2f, h * 0.2f};
    // One factor per Gun value, in the order of the enum. They scale the room right of the
    // shoulder: for a width of 100 that room is 78, so a pistol gets 78 * 0.34 = 26.52 and a rifle
    // 56.16, before the fixed 12 percent of the width added below.
    static const float lengths[] = {0.34f, 0.5f, 0.62f, 0.72f, 0.76f, 0.66f, 0.64f, 0.8f, 0.6f};
    const float len = (w - shoulder.x - 2) * lengths[int(kind)];
    const P hand{w * 0.42f, h * 0.55f};
    // Steps of 47 degrees round the colour wheel give neighbouring indexes clearly different hues.
    // 47 shares no factor with 360, so no hue returns until the index has gone up by 360.
    const Colour accent = hsv(float(index * 47 % 360), 0.7f, 0.95f);
    // The sleeve lies under the gun and the hand is painted after both, so the fingers close over
    // the grip. Drawing the gun last would hide the hand.
    paint(x.c, capsule(shoulder, hand, h * 0.16f), darker(kJacket, 0.1f));
    gunShape(x.c, kind, hand.x - h * 0.1f, hand.y, len + w * 0.12f, h * 0.36f, accent);
    paint(x.c, circle(hand.x, hand.y + 1, h * 0.15f), kSkin);
}

/// A weapon picture (shop and pickup icons): the gun alone, centred.
void gunIcon(Ctx& x) {
    // A name without a number counts as index 0 and shows a pistol. Larger numbers wrap: 17
    // becomes 2, a shotgun. The accent uses the number before wrapping, so 17 gets hue 799 % 360 =
    // 79 and not that of index 2.
    const int index = std::max(0, frameNumber(x.key));
    const Gun kind = gunKind(index % 15);
    const float t = x.h * 0.32f;
    gunShape(x.c, kind, x.w * 0.12f, x.h * 0.55f, x.w * 0.74f, t, hsv(float(index * 47 % 360), 0.7f, 0.95f));
}

// The flame starts at the middle of the left edge and points right, so that edge belongs at the
// barrel's end. The pale core is drawn over the orange and overlaps its widest part.
void muzzleFlash(Ctx& x) {
    const float w = x.w, h = x.h;
    flat(x.c,
         polygon({{0, h * 0.5f},
                  {w * 0.35f, h * 0.05f},
                  {w * 0.5f, h * 0.3f},
                  {w, h * 0.5f},
                  {w * 0.5f, h * 0.7f},
                  {w * 0.35f, h * 0.95f}}),
         Colour{255, 190, 60, 230});
    flat(x.c, ellipse(w * 0.35f, h * 0.5f, w * 0.3f, h * 0.22f), Colour{255, 248, 200, 255});
}

// --- monsters --------------------------------------------------------------------------------------

enum class Build {
    Walker,
    Thrower,
    Shooter,
    Bulky,
    Dog,
    Bird,
    Fish,
    Plant,
    Plane,
    Brute,
    Mass,
    Demon,
    Mech,
    Giant,
    Mage,
    Lady,
    Part
};

// One row of the monster table. The name is a prefix of the picture's base name, not the whole of
// it. The second colour is not always clothing: it also serves as a bird's head, a fish's tail, a
// flower and a pair of wings.
struct Kind {
    const char* name;
    Build build;
    Colour skin, cloth;
};

// Searched from the top, and the first prefix that fits wins, so a longer name must stand before a
// shorter one that begins it: "jsboss2_shenti" before "jsboss2_", and "jsboss5_feiji" before
// "jsboss5". "js1dz" doesn't catch "js10dz", because the letters after the number already differ.
const Kind kKinds[] = {
    {"js1dz", Build::Walker, {132, 164, 112, 255}, {156, 62, 52, 255}},
    {"js2dz", Build::Thrower, {150, 150, 138, 255}, {170, 150, 60, 255}},
    {"js3dz", Build::Walker, {118, 146, 96, 255}, {110, 64, 130, 255}},
    {"js4dz", Build::Walker, {160, 160, 150, 255}, {50, 118, 100, 255}},
    {"js5dz", Build::Bulky, {126, 150, 104, 255}, {120, 40, 50, 255}},
    {"js6dz", Build::Walker, {140, 138, 120, 255}, {120, 86, 50, 255}},
    {"js7dz", Build::Bulky, {148, 168, 128, 255}, {190, 150, 40, 255}},
    {"js8dz", Build::Shooter, {138, 150, 126, 255}, {92, 106, 58, 255}},
    {"js9dz", Build::Bird, {120, 110, 104, 255}, {150, 70, 60, 255}},
    {"js10dz", Build::Dog, {120, 116, 100, 255}, {150, 70, 60, 255}},
    {"js11dz", Build::Walker, {168, 176, 150, 255}, {190, 90, 140, 255}},
    {"js12dz", Build::Fish, {110, 150, 120, 255}, {190, 110, 60, 255}},
    {"jsboss1dz", Build::Brute, {120, 140, 96, 255}, {110, 50, 40, 255}},
    {"jsboss2_shenti", Build::Mass, {140, 110, 130, 255}, {90, 60, 90, 255}},
    {"jsboss2_", Build::Part, {150, 110, 130, 255}, {100, 60, 100, 255}},
    {"jsboss3", Build::Demon, {116, 96, 110, 255}, {70, 40, 60, 255}},
    {"jsboss4", Build::Mech, {128, 130, 120, 255}, {150, 110, 50, 255}},
    {"jsboss5_feiji", Build::Plane, {130, 130, 120, 255}, {160, 60, 50, 255}},
    {"jsboss5", Build::Giant, {124, 148, 100, 255}, {96, 70, 50, 255}},
    {"jsboss6", Build::Mage, {150, 150, 170, 255}, {80, 30, 90, 255}},
    {"shirenhua", Build::Plant, {80, 150, 70, 255}, {190, 50, 80, 255}},
    {"nvrenzhidongzuo", Build::Lady, {236, 190, 160, 255}, {226, 110, 140, 255}},
};

const Kind& kindOf(const std::string& key) {
    const std::string b = baseName(key);
    // rfind with position 0 can only match at the start, so this is a prefix test that doesn't
    // search the rest of the name.
    for (const Kind& k : kKinds)
        if (b.rfind(k.name, 0) == 0) return k;
    // Unlisted names share this one object and get a cloth colour from their own hash. The
    // returned reference stays valid, but the next unlisted name changes the colour behind it, so
    // finish with one result before asking for another.
    static Kind other{"", Build::Walker, {140, 156, 120, 255}, {120, 100, 80, 255}};
    other.cloth = hsv(float(hashOf(b) % 360), 0.45f, 0.6f);
    return other;
}

/// A zombie's head: sick skin, dark eye sockets, an open mouth; `r` its radius.
void monsterHeadAt(Canvas& c, float cx, float cy, float r, Colour skin, bool horns = false) {
    if (horns) {
        paint(c,
              polygon({{cx - r * 0.7f, cy - r * 0.5f},
                       {cx - r * 1.2f, cy - r * 1.5f},
                       {cx - r * 0.2f, cy - r * 0.85f}}),
              Colour{220, 210, 190, 255});
        paint(c,
              polygon({{cx + r * 0.7f, cy - r * 0.5f},
                       {cx + r * 1.2f, cy - r * 1.5f},
                       {cx + r * 0.2f, cy - r * 0.85f}}),
              Colour{220, 210, 190, 255});
    }
    paint(c, circle(cx, cy, r), skin);
    flat(c, circle(cx + r * 0.4f, cy - r * 0.1f, std::max(1.5f, r * 0.22f)), darker(skin, 0.6f));
    flat(c, circle(cx + r * 0.42f, cy - r * 0.1f, std::max(0.8f, r * 0.09f)), Colour{250, 230, 90, 255});
    flat(c, roundBox(cx + r * 0.35f, cy + r * 0.5f, r * 0.3f, r * 0.12f, 1), darker(skin, 0.65f));
}

/// A standing figure filling the canvas, facing right.
void humanoid(Canvas& c, float w, float h, const Kind& k, float bulk) {
    const Colour pants = darker(k.cloth, 0.45f);
    const float s = h / 80;
    // The head is limited by the width as well, so that a narrow image doesn't get a head wider
    // than its body can carry.
    const float cx = w * 0.48f, hip = h * 0.58f, head = std::min(h * 0.13f, w * 0.24f);
    const float legR = std::max(2.5f, 4.5f * s * bulk), armR = std::max(2.0f, 3.8f * s * bulk);
    const float shoulderY = h * 0.3f;
    // Back limbs first.
    paint(c, capsule({cx - 3 * s, hip}, {cx - 7 * s, h - legR - 1}, legR), darker(pants, 0.25f));
    const P backShoulder{cx - 2 * s, shoulderY};
    // A thrower's far arm goes up towards the top of the image behind the head; the other builds
    // stretch it forward at shoulder height. It is painted before the torso so that the shoulder
    // joint is hidden.
    if (k.build == Build::Thrower)
        paint(c, capsule(backShoulder, {cx - 12 * s, h * 0.06f + armR}, armR), darker(k.skin, 0.2f));
    else
        paint(c, capsule(backShoulder, {cx + 16 * s * bulk, shoulderY + 6 * s}, armR), darker(k.skin, 0.2f));
    paint(c, capsule({cx + 3 * s, hip}, {cx + 6 * s, h - legR - 1}, legR), pants);
    // Torso, hunched forward.
    const float tw = 11 * s * bulk, th = (hip - shoulderY) * 0.62f + 3 * s;
    // monsterFigure passes 1.0, 1.3 or 1.5, so this picks out the bulky and brute builds. The same
    // limit gives them fists further down; change both together.
    if (bulk > 1.2f) {
        // The bulky kinds: a round belly bursting from the shirt.
        paint(c,
              ellipse(cx + tw * 0.15f, (shoulderY + hip) / 2 + 2 * s, tw * 1.05f, (hip - shoulderY) * 0.62f),
              k.cloth);
        flat(c, ellipse(cx + tw * 0.45f, hip - th * 0.45f, tw * 0.4f, th * 0.3f), lighter(k.skin, 0.08f));
    } else {
        paint(c,
              polygon({{cx - tw, shoulderY - 2 * s},
                       {cx + tw * 0.9f, shoulderY - 4 * s},
                       {cx + tw, hip},
                       {cx - tw * 0.9f, hip + 2 * s}}),
              k.cloth);
        flat(c, roundBox(cx - tw * 0.2f, hip - th * 0.6f, tw * 0.25f, th * 0.14f, 1),
             darker(k.cloth, 0.35f));  // a tear
    }
    const P headAt{cx + 4 * s, shoulderY - head * 0.95f};
    monsterHeadAt(c, headAt.x, headAt.y, head, k.skin, k.build == Build::Brute);
    // One small feature per kind, so kinds of one build still differ: a cap, a tuft, a bandage.
    switch (hashOf(k.name) % 4) {
        case 1:
            paint(c,
                  polygon({{headAt.x - head, headAt.y - head * 0.25f},
                           {headAt.x - head * 0.7f, headAt.y - head * 1.05f},
                           {headAt.x + head * 0.7f, headAt.y - head * 1.05f},
                           {headAt.x + head * 1.5f, headAt.y - head * 0.35f}}),
                  darker(k.cloth, 0.15f));
            break;
        case 2:
            for (int i = 0; i < 3; ++i)
                flat(c,
                     capsule({headAt.x - head * 0.3f + float(i) * head * 0.3f, headAt.y - head * 0.85f},
                             {headAt.x - head * 0.5f + float(i) * head * 0.35f, headAt.y - head * 1.35f},
                             1.2f),
                     kHair);
            break;
        case 3:
            flat(c, roundBox(headAt.x, headAt.y - head * 0.45f, head * 0.95f, head * 0.16f, 1),
                 Colour{226, 220, 200, 255});
            break;
        default:
            break;
    }
    // The front arm: reaching, raised to throw, or holding a gun.
    const P shoulder{cx + 3 * s, shoulderY + 2 * s};
    if (k.build == Build::Shooter) {
        const P hand{cx + 18 * s, shoulderY + 8 * s};
        paint(c, capsule(shoulder, hand, armR), k.skin);
        // The rifle is no longer than the room right of the hand or 26 scaled points, whichever is
        // less, so in a narrow image the gun shortens. It starts 3 scaled points behind the hand
        // so that the grip meets it.
        gunShape(c, Gun::Rifle, hand.x - 3 * s, hand.y, std::min(w - hand.x, 26 * s), 7 * s,
                 Colour{200, 60, 60, 255});
    } else if (k.build == Build::Thrower) {
        paint(c, capsule(shoulder, {cx + 14 * s, shoulderY + 4 * s}, armR), k.skin);
        paint(c, circle(cx + 17 * s, shoulderY + 2 * s, 4 * s), Colour{120, 110, 100, 255});  // the rock
    } else {
        // Keeps the hand inside the image. At 50 by 80 with bulk 1, armR is 3.8 and the room is 50
        // - 24 - 3.8 - 2 = 20.2, less than the wanted 22, so the arm's rounded end stops at x 48,
        // two points short of the edge.
        const float reach = std::min(w - cx - armR - 2, 22 * s * bulk);
        paint(c, capsule(shoulder, {cx + reach, shoulderY + 4 * s}, armR), k.skin);
        if (k.build == Build::Brute || bulk > 1.2f)
            paint(c, circle(cx + reach, shoulderY + 4 * s, armR * 1.5f), k.skin);
    }
}

// Picks a body plan by the kind found from the name and lays it out in fractions of the image. It
// is also the fallback of monsterPart for names that mention no known body part. Within a case,
// far limbs and wings come first and the face last.
void monsterFigure(Ctx& x) {
    const Kind& k = kindOf(x.key);
    Canvas& c = x.c;
    const float w = x.w, h = x.h;
    switch (k.build) {
        case Build::Dog: {
            const float body = h * 0.22f;
            // The two outer legs are darker and go under the body; the pair at 432 height-wise the
            // same is drawn over it in the plain skin colour, which reads as near and far sides.
            paint(c, capsule({w * 0.25f, h * 0.55f}, {w * 0.2f, h - 4}, 3.5f), darker(k.skin, 0.25f));
            paint(c, capsule({w * 0.7f, h * 0.55f}, {w * 0.76f, h - 4}, 3.5f), darker(k.skin, 0.25f));
            paint(c, capsule({w * 0.18f, h * 0.45f}, {w * 0.05f, h * 0.3f}, 2.5f), k.skin);  // tail
            paint(c, ellipse(w * 0.47f, h * 0.48f, w * 0.32f, body), k.skin);
            flat(c, ellipse(w * 0.45f, h * 0.4f, w * 0.2f, body * 0.3f), darker(k.skin, 0.35f));  // ribs
            paint(c, capsule({w * 0.33f, h * 0.55f}, {w * 0.3f, h - 4}, 3.5f), k.skin);
            paint(c, capsule({w * 0.62f, h * 0.55f}, {w * 0.66f, h - 4}, 3.5f), k.skin);
            paint(c,
                  polygon({{w * 0.7f, h * 0.25f},
                           {w * 0.98f, h * 0.38f},
                           {w * 0.96f, h * 0.55f},
                           {w * 0.72f, h * 0.58f}}),
                  k.skin);
            paint(c, polygon({{w * 0.74f, h * 0.28f}, {w * 0.76f, h * 0.08f}, {w * 0.82f, h * 0.3f}}),
                  darker(k.skin, 0.2f));
            flat(c, circle(w * 0.85f, h * 0.36f, 2.2f), Colour{250, 60, 40, 255});
            flat(c, polygon({{w * 0.86f, h * 0.5f}, {w * 0.97f, h * 0.47f}, {w * 0.9f, h * 0.55f}}), kWhite);
            break;
        }
        case Build::Bird: {
            // The far wing and the near wing are split by the body painted between them, so the
            // bird seems to have depth. The head takes the second colour, which sets it apart from
            // the feathers.
            paint(c, polygon({{w * 0.5f, h * 0.45f}, {w * 0.05f, h * 0.08f}, {w * 0.2f, h * 0.5f}}),
                  darker(k.skin, 0.3f));
            paint(c, ellipse(w * 0.5f, h * 0.55f, w * 0.22f, h * 0.2f), k.skin);
            paint(c, polygon({{w * 0.45f, h * 0.5f}, {w * 0.15f, h * 0.95f}, {w * 0.62f, h * 0.62f}}),
                  k.skin);
            paint(c, polygon({{w * 0.5f, h * 0.5f}, {w * 0.92f, h * 0.1f}, {w * 0.78f, h * 0.52f}}),
                  lighter(k.skin, 0.1f));
            paint(c, circle(w * 0.75f, h * 0.5f, h * 0.16f), k.cloth);
            paint(c, polygon({{w * 0.82f, h * 0.46f}, {w * 0.99f, h * 0.56f}, {w * 0.82f, h * 0.6f}}), kGold);
            flat(c, circle(w * 0.78f, h * 0.46f, 2), Colour{250, 230, 60, 255});
            break;
        }
        case Build::Fish: {
            paint(c, polygon({{w * 0.05f, h * 0.15f}, {w * 0.3f, h * 0.5f}, {w * 0.05f, h * 0.85f}}),
                  k.cloth);
            paint(c, ellipse(w * 0.55f, h * 0.5f, w * 0.4f, h * 0.36f), k.skin);
            flat(c, circle(w * 0.78f, h * 0.4f, h * 0.08f), kInk);
            flat(c, polygon({{w * 0.8f, h * 0.62f}, {w * 0.96f, h * 0.56f}, {w * 0.9f, h * 0.68f}}), kWhite);
            break;
        }
        case Build::Plant: {
            // The stem and leaves have fixed greens; of the kind's two colours only the second is
            // used, for the flower and, darkened, for its mouth.
            paint(c, capsule({w * 0.5f, h * 0.96f}, {w * 0.45f, h * 0.45f}, w * 0.07f),
                  Colour{70, 120, 50, 255});
            paint(c, ellipse(w * 0.3f, h * 0.78f, w * 0.22f, h * 0.07f), Colour{80, 150, 60, 255});
            paint(c, ellipse(w * 0.7f, h * 0.74f, w * 0.22f, h * 0.07f), Colour{80, 150, 60, 255});
            paint(c, circle(w * 0.5f, h * 0.3f, w * 0.38f), k.cloth);
            flat(c, polygon({{w * 0.2f, h * 0.3f}, {w * 0.95f, h * 0.18f}, {w * 0.95f, h * 0.42f}}),
                 darker(k.cloth, 0.6f));
            for (int i = 0; i < 4; ++i)
                flat(c,
                     polygon({{w * (0.45f + i * 0.12f), h * 0.22f},
                              {w * (0.5f + i * 0.12f), h * 0.3f},
                              {w * (0.55f + i * 0.12f), h * 0.21f}}),
                     kWhite);
            break;
        }
        case Build::Plane: {
            // The far wing is painted before the fuselage and the near wing after it, so only the
            // far one is partly hidden.
            paint(c, polygon({{w * 0.3f, h * 0.5f}, {w * 0.55f, h * 0.1f}, {w * 0.65f, h * 0.5f}}),
                  darker(k.cloth, 0.2f));
            paint(c, ellipse(w * 0.5f, h * 0.55f, w * 0.45f, h * 0.16f), k.skin);
            paint(c, polygon({{w * 0.35f, h * 0.58f}, {w * 0.55f, h * 0.95f}, {w * 0.65f, h * 0.6f}}),
                  k.cloth);
            flat(c, ellipse(w * 0.78f, h * 0.5f, w * 0.1f, h * 0.07f), Colour{150, 220, 250, 255});
            break;
        }
        case Build::Mech: {
            // The tracks come first and the five wheels lie on them, spread from 0.14 to 0.86 of
            // the width. The hull then covers the upper edge of the tracks.
            paint(c, roundBox(w * 0.5f, h * 0.82f, w * 0.45f, h * 0.14f, h * 0.12f), kInk);  // tracks
            for (int i = 0; i < 5; ++i)
                flat(c, circle(w * (0.14f + i * 0.18f), h * 0.82f, h * 0.07f), kSteel);
            paint(c, roundBox(w * 0.48f, h * 0.52f, w * 0.36f, h * 0.2f, 6), k.cloth);
            paint(c, roundBox(w * 0.8f, h * 0.4f, w * 0.18f, h * 0.05f, 2), kSteel);  // cannons
            paint(c, roundBox(w * 0.78f, h * 0.52f, w * 0.2f, h * 0.05f, 2), kSteel);
            monsterHeadAt(c, w * 0.42f, h * 0.22f, h * 0.13f, k.skin);
            break;
        }
        case Build::Mass:
        case Build::Part:
        case Build::Giant: {
            // A swollen heap of flesh with several heads and an open maw; the giant lies wide.
            const bool part = k.build == Build::Part;
            paint(c, ellipse(w * 0.5f, h * 0.62f, w * 0.46f, h * 0.36f), k.skin);
            flat(c, ellipse(w * 0.35f, h * 0.62f, w * 0.12f, h * 0.1f), darker(k.skin, 0.3f));
            flat(c, ellipse(w * 0.62f, h * 0.72f, w * 0.1f, h * 0.08f), darker(k.skin, 0.3f));
            // A detached part gets one head, the heap three and the giant five. The count also
            // sets their spacing in the loop below.
            const int heads = part ? 1 : (k.build == Build::Giant ? 5 : 3);
            for (int i = 0; i < heads; ++i) {
                // Spreads the heads evenly over the middle half of the width. Three heads land at
                // 0.375, 0.5 and 0.625 of it; a single one would sit at 0.5 and is moved to 0.6,
                // towards the side the figures face.
                const float hx = w * (0.25f + 0.5f * float(i + 1) / float(heads + 1)) + (part ? w * 0.1f : 0);
                monsterHeadAt(c, hx, h * 0.3f, std::min(w, h) * (part ? 0.26f : 0.15f),
                              lighter(k.skin, 0.1f));
            }
            paint(c, roundBox(w * 0.8f, h * 0.62f, w * 0.1f, h * 0.1f, 4), darker(k.cloth, 0.2f));
            if (k.build == Build::Giant)
                for (int i = 0; i < 6; ++i)
                    paint(c,
                          capsule({w * (0.12f + i * 0.15f), h * 0.8f}, {w * (0.1f + i * 0.15f), h - 5},
                                  h * 0.05f),
                          darker(k.skin, 0.2f));
            break;
        }
        case Build::Demon: {
            // The wings must come before the body, since humanoid paints straight over whatever is
            // on the canvas.
            paint(c, polygon({{w * 0.4f, h * 0.35f}, {w * 0.02f, h * 0.05f}, {w * 0.12f, h * 0.5f}}),
                  k.cloth);  // wings
            paint(c, polygon({{w * 0.55f, h * 0.35f}, {w * 0.98f, h * 0.02f}, {w * 0.9f, h * 0.45f}}),
                  k.cloth);
            humanoid(c, w, h, k, 1.0f);
            break;
        }
        case Build::Mage: {
            // The robe is one triangle down to the image's foot, so no legs are needed. The head
            // and the outstretched arm go on top of it.
            paint(c, polygon({{w * 0.5f, h * 0.2f}, {w * 0.9f, h * 0.98f}, {w * 0.1f, h * 0.98f}}),
                  k.cloth);  // robe
            monsterHeadAt(c, w * 0.52f, h * 0.16f, w * 0.2f, k.skin);
            paint(c, capsule({w * 0.55f, h * 0.35f}, {w * 0.92f, h * 0.3f}, w * 0.06f), k.skin);
            paint(c, circle(w * 0.92f, h * 0.28f, w * 0.07f), Colour{250, 80, 200, 255});  // the laser eye
            break;
        }
        case Build::Lady: {
            // Uses the shared human skin colour rather than the one in the kind's row, so editing
            // that row's skin doesn't alter this figure. The dress is painted after the legs and
            // hides their upper ends, and the hair after the face.
            paint(c, capsule({w * 0.42f, h * 0.6f}, {w * 0.4f, h - 4}, w * 0.08f), kSkin);
            paint(c, capsule({w * 0.58f, h * 0.6f}, {w * 0.6f, h - 4}, w * 0.08f), kSkin);
            paint(c, polygon({{w * 0.5f, h * 0.25f}, {w * 0.85f, h * 0.75f}, {w * 0.15f, h * 0.75f}}),
                  k.cloth);
            paint(c, circle(w * 0.5f, h * 0.17f, w * 0.2f), kSkin);
            paint(c,
                  polygon({{w * 0.28f, h * 0.17f},
                           {w * 0.5f, h * 0.0f},
                           {w * 0.74f, h * 0.14f},
                           {w * 0.78f, h * 0.35f},
                           {w * 0.66f, h * 0.2f},
                           {w * 0.3f, h * 0.3f}}),
                  Colour{240, 200, 90, 255});
            break;
        }
        case Build::Bulky:
        case Build::Brute:
            // Both values are above the 1.2 at which humanoid switches to a belly and fists. The
            // brute differs further by its horns.
            humanoid(c, w, h, k, k.build == Build::Brute ? 1.5f : 1.3f);
            break;
        default:
            humanoid(c, w, h, k, 1.0f);
            break;
    }
}

/// A body part of a monster (its own bone): head, torso, arm, leg; coloured by its kind.
void monsterPart(Ctx& x) {
    const Kind& k = kindOf(x.key);
    const std::string b = baseName(x.key);
    const float w = x.w, h = x.h;
    if (contains(b, "head") || contains(b, "tou")) {
        monsterHeadAt(x.c, w * 0.5f, h * 0.52f, std::min(w, h) * 0.4f, k.skin, k.build == Build::Brute);
    } else if (contains(b, "arm") || contains(b, "hand") || contains(b, "shou")) {
        const float r = std::min(w, h) * 0.3f;
        // The limb runs along the longer side, because the pictures may lie or stand. For 40 by 20
        // the radius is 6 and the centre line goes from x 7 to 33, which leaves one point free at
        // each end.
        const bool across = w > h;
        paint(x.c,
              across ? capsule({r + 1, h * 0.5f}, {w - r - 1, h * 0.5f}, r)
                     : capsule({w * 0.5f, r + 1}, {w * 0.5f, h - r - 1}, r),
              k.skin);
    } else if (contains(b, "leg") || contains(b, "foot") || contains(b, "jiao")) {
        const float r = std::min(w, h) * 0.32f;
        paint(x.c, capsule({w * 0.5f, r + 1}, {w * 0.5f, h - r - 1}, r), darker(k.cloth, 0.45f));
    } else if (contains(b, "gun") || contains(b, "weapon")) {
        gunShape(x.c, Gun::Rifle, w * 0.1f, h * 0.55f, w * 0.8f, h * 0.4f, Colour{200, 60, 60, 255});
    } else if (contains(b, "torso") || contains(b, "chest") || contains(b, "trunk")) {
        paint(x.c, roundBox(w * 0.5f, h * 0.5f, w * 0.44f, h * 0.46f, std::min(w, h) * 0.25f), k.cloth);
    } else {
        monsterFigure(x);
    }
}

/// Flying pieces of a torn monster: a head or a chunk of body.
void gore(Ctx& x) {
    // Hues from 90 to 129, a dull green range, vary a little from piece to piece. The kind table
    // isn't consulted, since these names don't say which monster they came from.
    const Colour skin = hsv(float(90 + hashOf(x.key) % 40), 0.25f, 0.6f);
    // Tested on the full key, so a folder called "head" is enough to make its numbered pictures
    // heads. Other names get a limb-like chunk lying diagonally with a red end.
    if (contains(x.key, "head")) {
        monsterHeadAt(x.c, x.w * 0.5f, x.h * 0.5f, std::min(x.w, x.h) * 0.4f, skin);
    } else {
        const float r = std::min(x.w, x.h) * 0.3f;
        paint(x.c, capsule({r + 2, x.h - r - 2}, {x.w - r - 2, r + 2}, r), skin);
        flat(x.c, circle(x.w - r - 2, r + 2, r * 0.7f), Colour{170, 30, 30, 255});
    }
}

// --- the world -------------------------------------------------------------------------------------

void sky(Ctx& x) {
    // Both the colours and the stars follow the chapter in the name, so backdrops of one chapter
    // match even when their sizes differ.
    const Mood& m = kMoods[chapterOf(x.key)];
    gradient(x.c, m.top, m.bottom);
    const float w = x.w, h = x.h;
    // A reference and not a copy: the draws made here advance the context's own dice, and whatever
    // is drawn later with it continues the sequence.
    Dice& d = x.dice;
    // Stars are painted before the moon and the silhouettes so that those cover them. They keep to
    // the upper 60 percent of the height.
    if (chapterOf(x.key) == 4)
        for (int i = 0; i < 60; ++i)
            flat(x.c, circle(d.range(0, w), d.range(0, h * 0.6f), d.range(0.5f, 1.4f)), kWhite);
    flat(x.c, circle(w * 0.78f, h * 0.22f, h * 0.07f), lighter(m.bottom, 0.5f));  // sun or moon
    // Far silhouettes: a skyline or hills, then the near scenery.
    std::vector<P> far{{0, h}};
    for (float xx = 0; xx <= w + 40; xx += d.range(24, 60)) {
        const float top = h * d.range(0.45f, 0.62f);
        far.push_back({xx, top});
        far.push_back({xx + d.range(20, 40), top});
    }
    far.push_back({w + 40, h});
    flat(x.c, polygon(far), m.far);
    // The near ground is a sine wave between 0.72 and 0.84 of the height, sampled every 20 points.
    // Its phase depends on x divided by the width, so the curve has the same form at any width.
    std::vector<P> near{{0, h}};
    for (float xx = 0; xx <= w + 20; xx += 20)
        near.push_back({xx, h * (0.78f + 0.06f * std::sin(xx / w * 7 + 1))});
    near.push_back({w + 20, h});
    flat(x.c, polygon(near), m.near);
}

void soil(Ctx& x) {
    const Colour base = x.tinted ? x.tint : Colour{107, 74, 43, 255};
    // The whole rectangle is filled, without an outline or rounded corners, so that neighbouring
    // cells join without a seam. Speck centres stay 3 points from the edges, and light and dark
    // specks take turns.
    x.c.fill(0, 0, int(x.w), int(x.h), base);
    for (int i = 0; i < 7; ++i)
        flat(x.c,
             ellipse(x.dice.range(3, x.w - 3), x.dice.range(3, x.h - 3), x.dice.range(1.5f, 3.5f),
                     x.dice.range(1, 2.5f)),
             i % 2 ? darker(base, 0.25f) : lighter(base, 0.12f));
}

void stoneFill(Ctx& x) {
    const Colour base = x.tinted ? x.tint : Colour{85, 85, 95, 255};
    // The dark fill is the mortar; it shows through the one-point margins round the blocks laid on
    // top.
    x.c.fill(0, 0, int(x.w), int(x.h), darker(base, 0.35f));
    // Two courses of blocks that join with the neighbouring cells.
    const float hh = x.h / 2;
    for (int row = 0; row < 2; ++row) {
        const float off = row ? x.w / 2 : 0;
        // Runs from -1 so that blocks hanging over either edge are drawn. For a width of 40 the
        // first course has centres at -20, 20 and 60, and the shifted second course at 0, 40 and
        // 80: the halves at 0 and 40 complete each other across two neighbouring cells.
        for (int col = -1; col < 2; ++col) {
            const float cx = off + col * x.w + x.w / 2;
            paint(x.c, roundBox(cx, hh * row + hh / 2, x.w / 2 - 1, hh / 2 - 1, 2), base,
                  Look{false, true, 0});
        }
    }
}

/// A ground top of N points drawn from the cell bottom: soil below, the edge material on top.
void cap(Ctx& x, bool grass) {
    const Colour top = grass ? (x.tinted ? x.tint : Colour{79, 138, 47, 255})
                             : (x.tinted ? x.tint : Colour{138, 138, 150, 255});
    const float w = x.w, h = x.h;
    const float band = std::min(h, 9.0f);
    if (h > band) {
        // A second context on the same canvas. It carries a fixed tint marked as given, so the
        // entry's colour reaches the edge only and the ground below keeps its own. Its dice start
        // afresh from the key and leave those of x untouched.
        Ctx under{x.c,
                  x.e,
                  x.key,
                  x.pen,
                  w,
                  h,
                  grass ? Colour{107, 74, 43, 255} : Colour{85, 85, 95, 255},
                  true,
                  Dice(hashOf(x.key))};
        if (grass)
            soil(under);
        else
            stoneFill(under);
    }
    x.c.fill(0, 0, int(w), int(band), top);
    x.c.fill(0, 0, int(w), 2, lighter(top, 0.35f));
    x.c.fill(0, int(band) - 1, int(w), 1, darker(top, 0.4f));
    // Grass blades hang below the band. Their length cycles because x moves by 5: x 2, 7 and 12
    // give remainders 2, 1 and 0, so blades of 5, 4 and 3 points. Stone gets upright joints every
    // 20 points instead, between the light top line and the dark bottom one.
    if (grass)
        for (float xx = 2; xx < w; xx += 5)
            flat(x.c, polygon({{xx - 2, band}, {xx, band + 3 + float(int(xx) % 3)}, {xx + 2, band}}),
                 darker(top, 0.15f));
    else
        for (float xx = 10; xx < w; xx += 20) x.c.fill(int(xx), 2, 1, int(band) - 3, darker(top, 0.3f));
}

void foliage(Ctx& x) {
    // The default colour is translucent, so overlapping circles build up denser spots. Centres
    // stay out of the top 30 percent, and circles may be cut off at the edges, which lets cells
    // run into each other.
    const Colour leaf = x.tinted ? x.tint : Colour{47, 95, 47, 160};
    for (int i = 0; i < 9; ++i)
        flat(x.c, circle(x.dice.range(0, x.w), x.dice.range(x.h * 0.3f, x.h), x.dice.range(6, 12)),
             i % 2 ? leaf : darker(leaf, 0.2f));
}

/// A cell of a building silhouette (scenery: low contrast, no outline), with lit windows.
void buildings(Ctx& x) {
    const Colour wall = x.tinted ? x.tint : Colour{42, 49, 64, 255};
    x.c.fill(0, 0, int(x.w), int(x.h), wall);
    // Looks for a 2 anywhere in the key, folder included. Those cells get brighter windows, with
    // 55 percent of the lamp colour mixed in rather than 35.
    const bool near = contains(x.key, "2");
    const Colour lit = mix(wall, Colour{250, 210, 120, 255}, near ? 0.55f : 0.35f);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            // The lowest four bits of the hash switch the four windows, one bit for each place:
            // row 1, column 0 uses bit 2. A given cell therefore keeps its pattern, while
            // differently named cells vary.
            const bool on = (hashOf(x.key) >> (row * 2 + col)) & 1;
            x.c.fill(col * int(x.w / 2) + 6, row * int(x.h / 2) + 6, int(x.w / 2) - 12, int(x.h / 2) - 10,
                     on ? lit : darker(wall, 0.2f));
        }
}

void hills(Ctx& x) {
    // Without a colour of its own the cell takes the far silhouette colour of its chapter, so it
    // matches the skyline that sky paints. The patches are mixed in at only 8 percent, which keeps
    // this scenery behind the action.
    const Colour base = x.tinted ? x.tint : Mood(kMoods[chapterOf(x.key)]).far;
    x.c.fill(0, 0, int(x.w), int(x.h), base);
    for (int i = 0; i < 3; ++i)
        flat(
            x.c, ellipse(x.dice.range(0, x.w), x.dice.range(0, x.h), x.dice.range(4, 9), x.dice.range(2, 4)),
            mix(base, contains(x.key, "near") ? Colour{20, 30, 20, 255} : Colour{200, 200, 220, 255}, 0.08f));
}

void crate(Ctx& x) {
    const float w = x.w, h = x.h;
    const Colour wood = x.tinted ? x.tint : Colour{176, 124, 64, 255};
    // The board comes first, then the crossed braces, then the rails at top and bottom, which
    // cover the ends of the braces. The top rail is lighter and the bottom one darker, as if lit
    // from above.
    paint(x.c, roundBox(w / 2, h / 2, w / 2 - 2, h / 2 - 2, 3), wood);
    flat(x.c, capsule({8, 8}, {w - 8, h - 8}, 2.5f), darker(wood, 0.3f));
    flat(x.c, capsule({8, h - 8}, {w - 8, 8}, 2.5f), darker(wood, 0.3f));
    Look inner{true, false, 1.5f};
    paint(x.c, roundBox(w / 2, 5, w / 2 - 3, 3, 1), lighter(wood, 0.15f), inner);
    paint(x.c, roundBox(w / 2, h - 5, w / 2 - 3, 3, 1), darker(wood, 0.1f), inner);
}

void platform(Ctx& x) {
    const float w = x.w, h = x.h;
    const Colour slab = x.tinted ? x.tint : Colour{128, 124, 118, 255};
    // The walkable top (the record lies 24 points below the image top) and supports.
    paint(x.c, roundBox(w / 2, h * 0.3f, w / 2 - 2, h * 0.24f, 4), slab);
    x.c.fill(4, int(h * 0.1f), int(w) - 8, 3, Colour{79, 138, 47, 255});
    // Steps of 0.6 of the width give supports at 0.2 and 0.8; the next would be at 1.4, outside
    // the loop.
    for (float xx = w * 0.2f; xx < w; xx += w * 0.6f)
        paint(x.c, roundBox(xx, h * 0.72f, 5, h * 0.22f, 2), darker(slab, 0.2f));
    // Compares the whole base name, so "a31" or "xa3" stay uncracked. Each crack shifts between 2
    // points left and right every three rows, which makes a zigzag. It starts at 8 percent of the
    // height and runs for half of it, through the slab.
    if (baseName(x.key) == "a3") {  // the crumbling one: cracked through, in three pieces
        const Colour crack{30, 28, 26, 255};
        for (float cx : {w * 0.33f, w * 0.68f})
            for (int i = 0; i < int(h * 0.5f); ++i)
                x.c.fill(int(cx + float((i / 3) % 2 ? 2 : -2)), int(h * 0.08f) + i, 2, 1, crack);
    }
}

/// A cell of water (drawn in front of the hero and the fish): a translucent body with light ripples.
void water(Ctx& x) {
    const float w = x.w, h = x.h;
    const Colour body = x.tinted ? x.tint : Colour{58, 126, 200, 150};
    x.c.fill(0, 0, int(w), int(h), body);
    // The ripple is the body colour moved 60 percent towards white, so it fits a tinted pool as
    // well, and it is a little more opaque than the default body. The three ripples lie at 0.2,
    // 0.5 and 0.8 of the height and alternate sides.
    const Colour ripple = withAlpha(mix(body, Colour{235, 245, 255, 255}, 0.6f), 190);
    for (int i = 0; i < 3; ++i) {
        const int y = int(h * (0.2f + 0.3f * float(i)));
        const int x0 = (i % 2) ? int(w * 0.1f) : int(w * 0.45f);
        x.c.fill(x0, y, int(w * 0.4f), 2, ripple);
    }
}

void wall(Ctx& x) {
    const float w = x.w, h = x.h;
    const Colour base = x.tinted ? x.tint : Colour{120, 110, 100, 255};
    paint(x.c, roundBox(w / 2, h / 2, w / 2 - 2, h / 2 - 2, 3), base);
    // Course height is a fifth of the wall, held between 12 and 24: a wall 100 high gets 20, one
    // 40 high gets 12 and one 200 high gets 24. Very low or tall walls thus change the number of
    // courses and not the look of the bricks.
    const float bh = std::max(12.0f, std::min(24.0f, h / 5));
    for (float y = 4 + bh; y < h - 4; y += bh) x.c.fill(4, int(y), int(w) - 8, 2, darker(base, 0.3f));
    int row = 0;
    // Joints in odd rows start at 20 and in even rows at 40, both repeating every 40, so each row
    // is shifted by half a brick. The rows start at the same y 4 as the horizontal lines above,
    // which keeps the joints inside their course.
    for (float y = 4; y < h - 4; y += bh, ++row)
        for (float xx = (row % 2) ? 20 : 40; xx < w - 6; xx += 40)
            x.c.fill(int(xx), int(y), 2, int(bh), darker(base, 0.3f));
}

void door(Ctx& x) {
    const float w = x.w, h = x.h;
    const Colour metal = x.tinted ? x.tint : Colour{110, 116, 130, 255};
    paint(x.c, roundBox(w / 2, h / 2, w / 2 - 2, h / 2 - 2, 4), metal);
    for (float y = h * 0.2f; y < h; y += h * 0.2f) x.c.fill(8, int(y), int(w) - 16, 3, darker(metal, 0.35f));
    paint(x.c, circle(w * 0.75f, h * 0.5f, 5), kGold);
}

void keyShape(Ctx& x) {
    const float w = x.w, h = x.h;
    paint(x.c, circle(w * 0.32f, h * 0.38f, w * 0.2f), kGold);
    flat(x.c, circle(w * 0.32f, h * 0.38f, w * 0.08f), kInk);
    // The shaft and the bit are united before painting so that they are drawn as one piece and no
    // edge appears between them.
    paint(x.c,
          unite({roundBox(w * 0.62f, h * 0.55f, w * 0.3f, h * 0.06f, 2),
                 roundBox(w * 0.82f, h * 0.66f, w * 0.05f, h * 0.1f, 1)}),
          kGold);
}

// Spikes: a row of steel points on a dark base, so the hero sees at once what not to walk into.
void spikes(Ctx& x) {
    const float w = x.w, h = x.h;
    const Colour steel = x.tinted ? x.tint : Colour{176, 182, 196, 255};
    paint(x.c, roundBox(w / 2, h - h * 0.14f - 2, w / 2 - 2, h * 0.14f, 2), Colour{70, 58, 54, 255});
    // About one spike for every 20 points, but at least three. At a width of 100 there are five,
    // each 19.2 apart; the first stands on x 3 to 20.2 with its tip at 11.6. The feet lie just
    // below the top of the base, so no gap opens under them.
    const int n = std::max(3, int(w / 20));
    const float step = (w - 4) / float(n);
    for (int i = 0; i < n; ++i) {
        const float l = 2 + step * float(i);
        paint(x.c,
              polygon({{l + 1, h - h * 0.26f}, {l + step / 2, h * 0.12f}, {l + step - 1, h - h * 0.26f}}),
              steel);
    }
}

// The sinking trap: a toothed iron jaw over a patch of mire.
void trap(Ctx& x) {
    const float w = x.w, h = x.h;
    paint(x.c, ellipse(w / 2, h * 0.72f, w / 2 - 3, h * 0.24f), Colour{74, 60, 40, 255});
    std::vector<P> jaw = {{w * 0.1f, h * 0.62f}};
    // Seven points alternate between 0.18 and 0.36 of the height, giving four teeth with three
    // notches between them. The points before and after the loop close the jaw along its lower
    // edge, above the mire painted first.
    for (int i = 0; i <= 6; ++i)
        jaw.push_back({w * (0.12f + 0.76f * float(i) / 6), h * (i % 2 ? 0.36f : 0.18f)});
    jaw.push_back({w * 0.9f, h * 0.62f});
    paint(x.c, polygon(jaw), Colour{120, 120, 130, 255});
    paint(x.c, circle(w / 2, h * 0.62f, std::min(w, h) * 0.12f), Colour{84, 84, 92, 255});
}

// A barricade: planks nailed across two posts.
void barricade(Ctx& x) {
    const float w = x.w, h = x.h;
    paint(x.c, roundBox(w * 0.18f, h / 2, w * 0.07f, h / 2 - 2, 2), darker(kWood, 0.2f));
    paint(x.c, roundBox(w * 0.82f, h / 2, w * 0.07f, h / 2 - 2, 2), darker(kWood, 0.2f));
    for (int i = 0; i < 3; ++i) {
        const float y = h * (0.22f + 0.28f * float(i));
        // Planks lean to opposite sides in turn, so that they look nailed up in haste and not like
        // a ladder.
        const float tilt = (i % 2 ? -1.0f : 1.0f) * h * 0.06f;
        paint(x.c, capsule({w * 0.06f, y - tilt}, {w * 0.94f, y + tilt}, h * 0.07f), kWood);
        // The posts are 0.32 of the width from the middle and a plank's ends 0.44, so at a post
        // the plank has about 0.7 of its full tilt. That factor keeps the nail on the plank; it
        // must follow if the posts move.
        flat(x.c, circle(w * 0.18f, y - tilt * 0.7f, 2), kSteel);
        flat(x.c, circle(w * 0.82f, y + tilt * 0.7f, 2), kSteel);
    }
}

// A wall that can be shot down: bricks with a crack running through them.
void crackedWall(Ctx& x) {
    // The wall is drawn first with the entry's tint, and the crack goes on top of the finished
    // bricks. wall draws nothing from the dice, so changing its bricks doesn't move the crack.
    wall(x);
    const float w = x.w, h = x.h;
    std::vector<P> crack;
    float xx = w * 0.55f;
    for (float y = h * 0.08f; y < h * 0.92f; y += h * 0.12f) {
        crack.push_back({xx, y});
        // A random walk: each point moves sideways from the last by up to 12 percent of the width,
        // so neighbouring pieces always join up, whatever direction the crack takes.
        xx += x.dice.range(-w * 0.12f, w * 0.12f);
    }
    for (size_t i = 1; i < crack.size(); ++i) flat(x.c, capsule(crack[i - 1], crack[i], 2.2f), kInk);
}

// An area gate: a steel frame and its bars (the bars alone for the moving part).
void gate(Ctx& x) {
    const float w = x.w, h = x.h;
    const Colour steel{84, 96, 118, 255};
    // An image less than 1.5 times as high as it is wide is taken for the moving bars. 60 by 80 is
    // under 90, so it has bars only; 60 by 120 also gets the frame and its two cross beams.
    const bool barsOnly = h < w * 1.5f;
    if (!barsOnly) {
        paint(x.c, roundBox(w / 2, h / 2, w / 2 - 2, h / 2 - 2, 4), Colour{0, 0, 0, 0}, Look{true, false, 3});
        paint(x.c, roundBox(w / 2, 10, w / 2 - 2, 8, 3), steel);
        paint(x.c, roundBox(w / 2, h - 10, w / 2 - 2, 8, 3), steel);
    }
    // In a full gate the bars stop 18 points from the top and bottom, exactly where the beams end,
    // since those reach from 2 to 18. Bars alone have no beams and run to 4 points from the edges.
    for (float xx = 14; xx < w - 8; xx += 26)
        paint(x.c, roundBox(xx, h / 2, 4, h / 2 - (barsOnly ? 4 : 18), 2), Colour{200, 60, 50, 255});
}

// The hidden collectible: a gold star on a dark disc.
void relic(Ctx& x) {
    const float w = x.w, h = x.h, r = std::min(w, h) / 2 - 3;
    paint(x.c, circle(w / 2, h / 2, r), Colour{60, 40, 90, 255});
    std::vector<P> star;
    for (int i = 0; i < 10; ++i) {
        // Ten points at 36-degree steps, starting straight up, with even ones far out and odd ones
        // near in, make a five-pointed star. Starting at another angle would tilt it.
        const float a = -kPi / 2 + float(i) * kPi / 5;
        const float rr = i % 2 ? r * 0.36f : r * 0.82f;
        star.push_back({w / 2 + rr * std::cos(a), h / 2 + rr * std::sin(a)});
    }
    paint(x.c, polygon(star), kGold);
}

// An oil can: a red barrel with a flame mark; its burning frames glow at the top.
void barrel(Ctx& x) {
    const float w = x.w, h = x.h;
    const Colour red{196, 52, 40, 255};
    paint(x.c, roundBox(w / 2, h / 2, w / 2 - 3, h / 2 - 3, 5), red);
    for (float y : {h * 0.3f, h * 0.7f}) x.c.fill(4, int(y), int(w) - 8, 3, darker(red, 0.35f));
    paint(x.c, polygon({{w / 2, h * 0.38f}, {w * 0.64f, h * 0.58f}, {w * 0.36f, h * 0.58f}}), kGold);
    // The glow depends on the last number in the name being exactly 2. It is painted last, over
    // the barrel's top edge.
    if (frameNumber(x.key) == 2)
        flat(x.c, ellipse(w / 2, h * 0.1f, w * 0.4f, h * 0.12f), Colour{255, 190, 60, 220});
}

// Acid: a green drop, its splash and the stain it leaves.
void acid(Ctx& x) {
    const float w = x.w, h = x.h;
    const Colour green{120, 220, 60, 235};
    // The base name picks the stage: exactly "di" is the stain, a leading b is the splash and
    // anything else is the falling drop.
    const std::string b = baseName(x.key);
    if (b == "di") {
        flat(x.c, ellipse(w / 2, h / 2, w / 2 - 1, h / 2 - 1), withAlpha(darker(green, 0.3f), 200));
    } else if (!b.empty() && b[0] == 'b') {  // the splash
        for (int i = 0; i < 6; ++i)
            flat(x.c,
                 circle(x.dice.range(w * 0.15f, w * 0.85f), x.dice.range(h * 0.3f, h * 0.9f),
                        std::min(w, h) * x.dice.range(0.06f, 0.14f)),
                 green);
    } else {
        // Bounded by the height too, so the round part, centred at 0.66 of the height, ends at
        // 0.94 at the latest. The circle and the pointed triangle are united to give one drop
        // without an inner edge.
        const float r = std::min(w * 0.32f, h * 0.28f);
        paint(x.c,
              unite({circle(w / 2, h * 0.66f, r),
                     polygon({{w / 2, h * 0.1f}, {w / 2 + r, h * 0.62f}, {w / 2 - r, h * 0.62f}})}),
              green);
    }
}

// --- the interface ---------------------------------------------------------------------------------

/// The white glyph of an action, drawn in a box of side `s` centred on (cx, cy).
void glyph(Canvas& c, const std::string& action, float cx, float cy, float s) {
    const Colour g = kWhite;
    const float r = s / 2;
    // A stroke with round ends; t is the radius, so the line is twice as wide as the number
    // passed.
    auto line = [&](P a, P b, float t) { flat(c, capsule(a, b, t), g); };
    if (action == "fire") {
        flat(c, circle(cx, cy, r * 0.62f), g);
        flat(c, circle(cx, cy, r * 0.45f), withAlpha(kButton, 0));
        paint(c, circle(cx, cy, r * 0.42f), mix(kButton, Colour{200, 40, 40, 255}, 0.6f),
              Look{false, false, 0});
        line({cx - r, cy}, {cx - r * 0.3f, cy}, r * 0.09f);
        line({cx + r * 0.3f, cy}, {cx + r, cy}, r * 0.09f);
        line({cx, cy - r}, {cx, cy - r * 0.3f}, r * 0.09f);
        line({cx, cy + r * 0.3f}, {cx, cy + r}, r * 0.09f);
        flat(c, circle(cx, cy, r * 0.12f), g);
    } else if (action == "jump" || action == "up") {
        flat(c,
             polygon({{cx, cy - r},
                      {cx + r * 0.8f, cy},
                      {cx + r * 0.3f, cy},
                      {cx + r * 0.3f, cy + r * 0.8f},
                      {cx - r * 0.3f, cy + r * 0.8f},
                      {cx - r * 0.3f, cy},
                      {cx - r * 0.8f, cy}}),
             g);
    } else if (action == "left" || action == "right" || action == "back") {
        // One arrow serves both directions: f mirrors each x about the centre. "back" shares the
        // left-pointing form.
        const float f = action == "right" ? 1 : -1;
        flat(c,
             polygon({{cx + f * r, cy},
                      {cx, cy - r * 0.8f},
                      {cx, cy - r * 0.3f},
                      {cx - f * r * 0.8f, cy - r * 0.3f},
                      {cx - f * r * 0.8f, cy + r * 0.3f},
                      {cx, cy + r * 0.3f},
                      {cx, cy + r * 0.8f}}),
             g);
    } else if (action == "grenade") {
        flat(c, circle(cx, cy + r * 0.15f, r * 0.62f), g);
        flat(c, roundBox(cx + r * 0.05f, cy - r * 0.6f, r * 0.28f, r * 0.18f, 1), g);
        line({cx + r * 0.3f, cy - r * 0.7f}, {cx + r * 0.7f, cy - r * 0.95f}, r * 0.08f);
    } else if (action == "heal") {
        flat(c, roundBox(cx, cy, r * 0.25f, r * 0.8f, 2), g);
        flat(c, roundBox(cx, cy, r * 0.8f, r * 0.25f, 2), g);
    } else if (action == "pause") {
        flat(c, roundBox(cx - r * 0.35f, cy, r * 0.18f, r * 0.7f, 2), g);
        flat(c, roundBox(cx + r * 0.35f, cy, r * 0.18f, r * 0.7f, 2), g);
    } else if (action == "resume" || action == "play") {
        flat(c,
             polygon({{cx - r * 0.5f, cy - r * 0.75f}, {cx + r * 0.8f, cy}, {cx - r * 0.5f, cy + r * 0.75f}}),
             g);
    } else if (action == "skill") {
        flat(c,
             polygon({{cx + r * 0.2f, cy - r},
                      {cx - r * 0.6f, cy + r * 0.15f},
                      {cx - r * 0.05f, cy + r * 0.15f},
                      {cx - r * 0.25f, cy + r},
                      {cx + r * 0.6f, cy - r * 0.2f},
                      {cx + r * 0.05f, cy - r * 0.2f}}),
             g);
    } else if (action == "special") {
        line({cx - r * 0.7f, cy + r * 0.7f}, {cx + r * 0.6f, cy - r * 0.6f}, r * 0.14f);
        line({cx - r * 0.6f, cy + r * 0.1f}, {cx - r * 0.1f, cy + r * 0.6f}, r * 0.12f);
    } else if (action == "swap") {
        flat(c,
             polygon({{cx - r * 0.9f, cy - r * 0.3f},
                      {cx + r * 0.4f, cy - r * 0.3f},
                      {cx + r * 0.4f, cy - r * 0.7f},
                      {cx + r, cy - r * 0.1f},
                      {cx - r * 0.9f, cy - r * 0.1f}}),
             g);
        flat(c,
             polygon({{cx + r * 0.9f, cy + r * 0.3f},
                      {cx - r * 0.4f, cy + r * 0.3f},
                      {cx - r * 0.4f, cy + r * 0.7f},
                      {cx - r, cy + r * 0.1f},
                      {cx + r * 0.9f, cy + r * 0.1f}}),
             g);
    } else if (action == "store" || action == "buy") {
        flat(c, circle(cx, cy, r * 0.7f), kGold);
        flat(c, circle(cx, cy, r * 0.5f), darker(kGold, 0.15f));
        line({cx, cy - r * 0.3f}, {cx, cy + r * 0.3f}, r * 0.1f);
    } else if (action == "close") {
        line({cx - r * 0.6f, cy - r * 0.6f}, {cx + r * 0.6f, cy + r * 0.6f}, r * 0.14f);
        line({cx - r * 0.6f, cy + r * 0.6f}, {cx + r * 0.6f, cy - r * 0.6f}, r * 0.14f);
    } else if (action == "ok") {
        line({cx - r * 0.6f, cy}, {cx - r * 0.15f, cy + r * 0.5f}, r * 0.14f);
        line({cx - r * 0.15f, cy + r * 0.5f}, {cx + r * 0.7f, cy - r * 0.5f}, r * 0.14f);
    } else if (action == "star") {
        std::vector<P> v;
        for (int i = 0; i < 10; ++i) {
            const float a = -kPi / 2 + float(i) * kPi / 5, rr = i % 2 ? r * 0.4f : r;
            v.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
        }
        flat(c, polygon(v), g);
    } else if (action == "shield") {
        flat(c,
             polygon({{cx - r * 0.7f, cy - r * 0.7f},
                      {cx + r * 0.7f, cy - r * 0.7f},
                      {cx + r * 0.7f, cy},
                      {cx, cy + r * 0.9f},
                      {cx - r * 0.7f, cy}}),
             g);
    } else if (action == "gift") {  // a parcel with a ribbon and a bow
        flat(c, roundBox(cx, cy + r * 0.2f, r * 0.75f, r * 0.55f, 2), g);
        flat(c, roundBox(cx, cy - r * 0.45f, r * 0.85f, r * 0.15f, 2), g);
        flat(c, roundBox(cx, cy + r * 0.05f, r * 0.14f, r * 0.72f, 1), Colour{220, 60, 70, 255});
        flat(c, circle(cx - r * 0.28f, cy - r * 0.72f, r * 0.2f), Colour{220, 60, 70, 255});
        flat(c, circle(cx + r * 0.28f, cy - r * 0.72f, r * 0.2f), Colour{220, 60, 70, 255});
    } else if (action == "lock") {
        flat(c, roundBox(cx, cy + r * 0.25f, r * 0.6f, r * 0.45f, 2), g);
        paint(c, capsule({cx - r * 0.35f, cy - r * 0.1f}, {cx - r * 0.35f, cy - r * 0.5f}, r * 0.1f), g,
              Look{false, false, 0});
        paint(c, capsule({cx + r * 0.35f, cy - r * 0.1f}, {cx + r * 0.35f, cy - r * 0.5f}, r * 0.1f), g,
              Look{false, false, 0});
        line({cx - r * 0.35f, cy - r * 0.6f}, {cx + r * 0.35f, cy - r * 0.6f}, r * 0.1f);
    } else {
        flat(c, circle(cx, cy, r * 0.3f), g);
    }
}

/// The action a button's name stands for.
std::string actionOf(const std::string& key) {
    // Only the base name is searched, so a folder such as "shop" can't give a button its meaning.
    const std::string b = baseName(key);
    // Fragments are tried in this order and may match anywhere in the name, so a longer one must
    // stand before a shorter one it contains: "button_zdan3" gives heal through "zdan3", while
    // "button_zdan1" goes on to "zdan" and gives special. Two-letter fragments catch many names;
    // put new entries ahead of them.
    static const std::pair<const char*, const char*> table[] = {
        {"gongji", "fire"}, {"tao", "jump"},       {"shoulei", "grenade"}, {"zuo", "left"},
        {"you", "right"},   {"huanqiang", "swap"}, {"skillbtn", "skill"},  {"button_zt0", "pause"},
        {"ztyg", "resume"}, {"zdan3", "heal"},     {"zdan", "special"},    {"img_zddz", "skill"},
        {"addjl", "store"}, {"fh", "back"},        {"gm", "buy"},          {"sj", "up"},
        {"qd", "ok"},       {"lq", "ok"},          {"ks", "play"},         {"x0", "close"},
        {"x1", "close"},    {"tsktc", "close"},    {"close", "close"},     {"jump", "play"},
        {"next", "play"},   {"xx", "close"},       {"zb", "shield"},       {"bq", "buy"},
        {"hd", "star"},     {"xg", "play"},        {"dianji", "play"},     {"lban", "gift"},
        {"jngjl", "skill"}, {"wqgjl", "special"},
    };
    for (const auto& [part, action] : table)
        if (b.find(part) != std::string::npos) return action;
    // An empty result means no known meaning. rectButton then draws no glyph and icon picks one
    // from the hash.
    return "";
}

// Tells a pressed picture by "_down" or "selected" in its name. In the folder "tu4" a final 2 also
// means pressed, as in "tu4/gongji2.png", except for names with "zddz" or "ghdy", where the number
// has another use. Elsewhere a final 2 is just a number.
bool pressed(const std::string& key) {
    const std::string b = baseName(key);
    return contains(b, "_down") || contains(b, "selected") ||
           (folderOf(key) == "tu4" && !b.empty() && b.back() == '2' && b.find("zddz") == std::string::npos &&
            b.find("ghdy") == std::string::npos);
}

/// A round battle button with its glyph; pressed: darker and slightly smaller.
void roundButton(Ctx& x) {
    const bool down = pressed(x.key);
    const float s = std::min(x.w, x.h), shrink = down ? 0.92f : 1.0f;
    const float r = (s / 2 - 3) * shrink;
    // The hue comes from the action and not the file name, so the normal and pressed pictures of
    // one button agree. Fire is always red, even when the entry gives a colour, because its line
    // follows.
    Colour face =
        x.tinted ? x.tint : mix(kButton, hsv(float(hashOf(actionOf(x.key)) % 360), 0.5f, 0.7f), 0.35f);
    if (actionOf(x.key) == "fire") face = Colour{170, 48, 44, 255};
    // Darkened only once the face is settled, so a tinted or a fire button also shows that it is
    // pressed. For an image of 80 the radius drops from 37 to about 34, and the glyph shrinks with
    // it.
    if (down) face = darker(face, 0.3f);
    paint(x.c, circle(x.w / 2, x.h / 2, r), withAlpha(face, 225));
    flat(x.c, circle(x.w / 2, x.h / 2, r * 0.82f), withAlpha(lighter(face, 0.12f), 90));
    glyph(x.c, actionOf(x.key), x.w / 2, x.h / 2, r * 1.1f);
}

/// A rounded menu button; with a glyph when its name says what it does.
void rectButton(Ctx& x) {
    const bool down = pressed(x.key);
    const float shrink = down ? 0.94f : 1.0f;
    // Hashes the folder and the first eight characters of the name, so "button_ok" and
    // "button_ok_down" share a hue while their difference lies beyond the eighth character.
    // Shorter names are used whole.
    Colour face = x.tinted
                      ? x.tint
                      : hsv(float(hashOf(folderOf(x.key) + baseName(x.key).substr(0, 8)) % 360), 0.5f, 0.72f);
    if (down) face = darker(face, 0.3f);
    const float hw = (x.w / 2 - 3) * shrink, hh = (x.h / 2 - 3) * shrink;
    paint(x.c, roundBox(x.w / 2, x.h / 2, hw, hh, std::min(hw, hh) * 0.45f), face);
    // A button given a word (`shape=button text=RESUME`) carries the word instead of a glyph.
    if (!x.e.text.empty()) {
        // The word gets 80 percent of the face's width and 62 percent of its height. For 200 by
        // 60, unpressed, that is 155 by 33, placed at (23, 14), with the thicker outline because
        // 33 is at least 24. A pressed button's box shrinks along with its face.
        const int iw = int(hw * 2 * 0.8f), ih = int(hh * 2 * 0.62f);
        outlinedText(x.c, x.pen, x.e.text, int(x.w / 2) - iw / 2, int(x.h / 2) - ih / 2, iw, ih,
                     int(ih * 1.1f), 5, Colour{255, 255, 255, 255}, kInk, ih >= 24 ? 2 : 1);
        return;
    }
    const std::string action = actionOf(x.key);
    if (!action.empty()) glyph(x.c, action, x.w / 2, x.h / 2, std::min(x.w, x.h) * 0.5f * shrink);
}

/// A sign-in day: a plate like a menu button's, its top sixth left clear so that a row of days
/// placed just under a panel's title band stays off the band.
void dayCard(Ctx& x) {
    const Colour face =
        x.tinted ? x.tint
                 : hsv(float(hashOf(folderOf(x.key) + baseName(x.key).substr(0, 8)) % 360), 0.5f, 0.72f);
    // For a height of 90 the clear strip is 15, and the plate, with half height 36, reaches from
    // 15 to 87. Rounding the strip to a whole point keeps the plate's upper edge from falling
    // between two rows. The colour rule is the one of rectButton, so both look alike for the same
    // name.
    const float top = std::round(x.h / 6), hw = x.w / 2 - 3, hh = (x.h - top - 3) / 2;
    paint(x.c, roundBox(x.w / 2, top + hh, hw, hh, std::min(hw, hh) * 0.3f), face);
}

/// The back of a card: a rounded plate with a star, the same both ways round (the game mirrors the
/// cards while they lie face down).
void cardBack(Ctx& x) {
    const Colour face = x.tinted ? x.tint : Colour{59, 111, 168, 255};
    // No light from the upper left here: that would show on the wrong side while mirrored.
    paint(x.c, roundBox(x.w / 2, x.h / 2, x.w / 2 - 3, x.h / 2 - 3, std::min(x.w, x.h) * 0.18f), face,
          Look{true, false, 2});
    paint(x.c, roundBox(x.w / 2, x.h / 2, x.w / 2 - 10, x.h / 2 - 10, std::min(x.w, x.h) * 0.12f),
          lighter(face, 0.15f), Look{false, false, 0});
    glyph(x.c, "star", x.w / 2, x.h / 2, std::min(x.w, x.h) * 0.55f);
}

/// A panel: a body with a border and a title band (nine-slices keep their corners in the insets).
void panel(Ctx& x) {
    const float w = x.w, h = x.h;
    const Colour body = x.tinted ? x.tint : kPanel;
    // The corner radius is 12 percent of the shorter side, held between 3 and 18 so that small
    // panels stay rounded and large ones don't turn into ovals.
    const float r = std::clamp(std::min(w, h) * 0.12f, 3.0f, 18.0f);
    paint(x.c, roundBox(w / 2, h / 2, w / 2 - 2, h / 2 - 2, r), body, Look{true, false, 2});
    paint(x.c, roundBox(w / 2, h / 2, w / 2 - 6, h / 2 - 6, r * 0.7f), darker(body, 0.15f),
          Look{false, false, 0});
    // A nine-slice panel takes the band from its inset: 30 gives 18, so the band covers y 4 to 22
    // and stays within those 30 rows. Other panels use 16 percent of the height, at most 24.
    // Panels 40 high or less have no band at all.
    const float band = x.e.nineSlice ? std::max(4.0f, float(x.e.nine[1]) * 0.6f) : std::min(h * 0.16f, 24.0f);
    if (h > 40)
        paint(x.c, roundBox(w / 2, 4 + band / 2, w / 2 - 6, band / 2, r * 0.5f), lighter(body, 0.18f),
              Look{false, false, 0});
}

/// A plate for a caption or a name the game lays a label over: rounded, bevelled, no text.
void plate(Ctx& x) {
    const float w = x.w, h = x.h;
    // Without a given colour the panel tone is mixed with 45 percent of the name's own, so that
    // plates differ slightly but still belong to the panels. The Look below gives up detail as the
    // shorter side falls under 16, 12 and 8.
    const Colour c = x.tinted ? x.tint : mix(kPanel, nameColour(x.key), 0.45f);
    paint(x.c, roundBox(w / 2, h / 2, w / 2 - 2, h / 2 - 2, std::min(w, h) * 0.3f), c,
          Look{std::min(w, h) >= 8, std::min(w, h) >= 12, std::min(w, h) >= 16 ? 2.0f : 1.0f});
}

// A dark rounded frame that ignores the entry's colour. barWindow and bossBar start from it, so a
// change here shows in those as well. On thin bars the radius is limited by half the height, and
// the Look becomes simpler.
void barFrame(Ctx& x) {
    const float w = x.w, h = x.h;
    const float r = std::min(h / 2 - 1, 6.0f);
    paint(x.c, roundBox(w / 2, h / 2, w / 2 - 1, h / 2 - 1, r), Colour{40, 36, 48, 255},
          Look{h >= 6, false, h >= 12 ? 2.0f : 1.0f});
}

/// The battle's purse: the strip the gold and medal counts are drawn on, which opens the store when
/// tapped. A coin stands left of the gold count, a gem left of the medal count and a plus badge at
/// the right end (the counts are centred at x 69 and 168 of the strip; it is 224 wide).
void purse(Ctx& x) {
    const bool down = pressed(x.key);
    const float w = x.w, h = x.h, cy = h / 2, r = std::min(h / 2 - 1, 10.0f);
    const Colour body = down ? Colour{28, 24, 34, 220} : Colour{40, 36, 48, 200};
    paint(x.c, roundBox(w / 2, cy, w / 2 - 1, h / 2 - 1, r), body, Look{true, false, 2});
    // Positions and sizes scale with the height, not the width. On a strip 28 high the coin covers
    // x 11 to 29 and the gem 126 to 140, which leaves room for the counts at 69 and 168. The plus
    // badge is measured from the right end and so follows the width.
    const float k = h / 28;  // drawn for a strip 28 high
    paint(x.c, circle(20 * k, cy, 9 * k), kGold);
    flat(x.c, circle(20 * k, cy, 6 * k), darker(kGold, 0.12f));
    flat(x.c, roundBox(20 * k, cy, 1.2f * k, 4 * k, 1), lighter(kGold, 0.4f));
    const float gx = 133 * k;
    paint(x.c,
          polygon({{gx, cy - 9 * k}, {gx + 7 * k, cy - 3 * k}, {gx, cy + 9 * k}, {gx - 7 * k, cy - 3 * k}}),
          Colour{90, 200, 240, 255});
    const float px = w - 14 * k;
    paint(x.c, circle(px, cy, 10 * k), down ? Colour{40, 130, 60, 255} : Colour{60, 180, 80, 255});
    flat(x.c, roundBox(px, cy, 6 * k, 1.6f * k, 1), kWhite);
    flat(x.c, roundBox(px, cy, 1.6f * k, 6 * k, 1), kWhite);
}

/// The front of the big boss bar: a frame with a clear window, so that the back and the fill
/// (drawn behind it) show through.
void barWindow(Ctx& x) {
    barFrame(x);
    // The rim is an eighth of the shorter side but at least 2: 200 by 32 gives 4, so the window is
    // 192 by 24. fill puts transparent pixels in place of the frame's, which is why the frame has
    // to be drawn first.
    const int rim = std::max(2, int(std::min(x.w, x.h) / 8));
    x.c.fill(rim, rim, int(x.w) - 2 * rim, int(x.h) - 2 * rim, Colour{0, 0, 0, 0});
}

/// The front of the boss's bar: its upper half a name strip with a skull and BOSS, its lower half a
/// clear window over the back and the fill (which fills the frame's lower half from the left).
void bossBar(Ctx& x) {
    barFrame(x);
    const float w = x.w, h = x.h, half = h / 2;
    const int rim = std::max(2, int(h / 12));
    // The hole starts at half height and leaves the rim on three sides. For a height of 48 the rim
    // is 4 and the hole reaches from y 24 to 44. It must be cut before the skull and the text,
    // though both stay in the upper half.
    x.c.fill(rim, int(half), int(w) - 2 * rim, int(h) - rim - int(half), Colour{0, 0, 0, 0});
    // Skull and text are placed from the left in turn. With a height of 48 the skull has radius
    // 9.12 and its centre at x 17.12, and the text begins at x 30, four points after it.
    const float r = half * 0.38f, cx = rim + 4 + r, cy = half / 2 + 1;
    const Colour bone{236, 230, 214, 255};
    paint(x.c, circle(cx, cy - r * 0.15f, r), bone, Look{true, false, 1});
    flat(x.c, roundBox(cx, cy + r * 0.7f, r * 0.55f, r * 0.3f, 1), bone);
    flat(x.c, circle(cx - r * 0.38f, cy - r * 0.1f, r * 0.26f), kInk);
    flat(x.c, circle(cx + r * 0.38f, cy - r * 0.1f, r * 0.26f), kInk);
    const int tx = int(cx + r + 4);
    outlinedText(x.c, x.pen, "BOSS", tx, 1, int(half * 3.2f), int(half) - 1, int(half), 6,
                 Colour{240, 70, 60, 255}, kInk, 1);
}

void barFill(Ctx& x) {
    const float w = x.w, h = x.h;
    // Health bars are recognised by "xue" or "zhong" in the key and become red; other bars are
    // gold. An entry's colour overrides both.
    const Colour c = x.tinted
                         ? x.tint
                         : (contains(x.key, "xue") || contains(x.key, "zhong") ? Colour{220, 50, 50, 255}
                                                                               : Colour{250, 190, 50, 255});
    x.c.fill(0, 0, int(w), int(h), c);
    // The light strip and the dark one below are at least one row each, so a bar only a few points
    // high keeps its shading. Square corners and a full-width fill let the bar be cut at any point
    // along its length.
    x.c.fill(0, 0, int(w), std::max(1, int(h / 3)), lighter(c, 0.3f));
    x.c.fill(0, int(h) - std::max(1, int(h / 4)), int(w), std::max(1, int(h / 4)), darker(c, 0.25f));
}

/// A grade letter (the result's S .. D): the letter the game shows, large and outlined.
void grade(Ctx& x) {
    const std::string b = baseName(x.key);
    // The grade is the last character of the base name in upper case, so "img_pfs" shows S. The
    // name must not be empty; the built-in patterns for grades demand a character there. Letters
    // outside the list are shown in white.
    const std::string letter(1, char(std::toupper(static_cast<unsigned char>(b.back()))));
    static const std::map<std::string, Colour> colours = {{"S", kGold},
                                                          {"A", {240, 90, 70, 255}},
                                                          {"B", {90, 170, 240, 255}},
                                                          {"C", {110, 200, 110, 255}},
                                                          {"D", {170, 170, 170, 255}}};
    const Colour c = colours.count(letter) ? colours.at(letter) : kWhite;
    paint(x.c, circle(x.w / 2, x.h / 2, std::min(x.w, x.h) / 2 - 3), withAlpha(darker(c, 0.55f), 200));
    outlinedText(x.c, x.pen, letter, 0, 0, int(x.w), int(x.h), int(x.h * 0.9f), 6, c, kInk,
                 std::max(1, int(x.h / 24)));
}

/// A digit atlas: the characters in the label font, crisp, with a dark edge.
void glyphAtlas(Ctx& x) {
    const Colour c = x.tinted ? x.tint : Colour{255, 236, 150, 255};
    // One byte of the glyph string is one cell, and the cell width is rounded down: ten glyphs in
    // a width of 205 give cells of 20 and leave 5 columns empty on the right. The max avoids a
    // division by zero when there are no glyphs.
    const int cells = int(x.e.glyphs.size()), cell = int(x.w) / std::max(1, cells);
    const int edge = x.h >= 20 ? 2 : 1;
    // Tries to set all the cells in one call and stops if that succeeds. Otherwise each character
    // is drawn by itself into its own cell, with the same size, colour and edge.
    if (outlinedCells(x.c, x.pen, x.e.glyphs, cell, int(x.h), int(x.h) + 4, 4, c, kInk, edge)) return;
    for (int i = 0; i < cells; ++i)
        outlinedText(x.c, x.pen, std::string(1, x.e.glyphs[size_t(i)]), i * cell, 0, cell, int(x.h),
                     int(x.h) + 4, 4, c, kInk, edge);
}

/// A level-map medal: a round stage marker; bosses get a skull-like face.
void medal(Ctx& x, bool boss) {
    const bool down = pressed(x.key);
    // A pressed medal is 8 percent smaller and darker, as with the round buttons. The boss flag
    // comes from the shape table and not from the name.
    const float r = (std::min(x.w, x.h) / 2 - 3) * (down ? 0.92f : 1);
    Colour c = boss ? Colour{180, 50, 50, 255} : Colour{70, 140, 200, 255};
    if (down) c = darker(c, 0.3f);
    paint(x.c, circle(x.w / 2, x.h / 2, r), c);
    paint(x.c, circle(x.w / 2, x.h / 2, r * 0.7f), lighter(c, 0.2f), Look{false, true, 0});
    if (boss)
        monsterHeadAt(x.c, x.w / 2, x.h / 2, r * 0.5f, Colour{200, 200, 190, 255}, true);
    else
        glyph(x.c, "star", x.w / 2, x.h / 2, r);
}

// --- items and effects -----------------------------------------------------------------------------

void item(Ctx& x) {
    const float w = x.w, h = x.h, r = std::min(w, h) / 2 - 3;
    const std::string b = baseName(x.key);
    const int n = frameNumber(x.key);
    const float cx = w / 2, cy = h / 2;
    if (contains(x.key, "item/0/")) {  // skill energy: a glowing orb
        flat(x.c, circle(cx, cy, r), Colour{120, 220, 255, 90});
        // The orb grows from 0.45 to 0.6 of the radius over frames 0 to 3 and then starts again,
        // so a run of frames pulses.
        paint(x.c, circle(cx, cy, r * (0.45f + 0.05f * float(n % 4))), Colour{150, 235, 255, 255});
        glyph(x.c, "skill", cx, cy, r * 0.6f);
        return;
    }
    if (x.key.rfind("item/item", 0) == 0) {  // the drops of a broken box, by their picture number
        if (n >= 3 && n <= 5) {              // gold: one coin, two, a heap
            for (int i = 0; i < n - 2; ++i) {
                // Centres the row of n - 2 coins. For n 5 the offsets are -0.5, 0 and 0.5 radii,
                // for n 4 they are -0.25 and 0.25, and a single coin stays in the middle. Odd
                // coins sit a little lower, which makes a heap.
                const float ox = cx + (float(i) - float(n - 3) / 2) * r * 0.5f,
                            oy = cy + float(i % 2) * r * 0.2f;
                paint(x.c, circle(ox, oy, r * 0.62f), kGold);
                flat(x.c, roundBox(ox, oy, r * 0.1f, r * 0.3f, 1), lighter(kGold, 0.4f));
            }
        } else if (n == 7) {  // a grenade
            paint(x.c, circle(cx, cy + r * 0.15f, r * 0.75f), Colour{80, 100, 60, 255});
            paint(x.c, roundBox(cx, cy - r * 0.65f, r * 0.3f, r * 0.2f, 1), kSteel);
        } else if (n == 8 || n == 9) {  // health: a heart, bigger for more
            const float k = n == 8 ? 0.7f : 0.95f;
            paint(x.c,
                  unite({circle(cx - r * 0.35f * k, cy - r * 0.2f * k, r * 0.42f * k),
                         circle(cx + r * 0.35f * k, cy - r * 0.2f * k, r * 0.42f * k),
                         polygon({{cx - r * 0.75f * k, cy - r * 0.05f * k},
                                  {cx + r * 0.75f * k, cy - r * 0.05f * k},
                                  {cx, cy + r * 0.8f * k}})}),
                  Colour{226, 50, 60, 255});
        } else {  // the heal box
            paint(x.c, roundBox(cx, cy, r * 0.9f, r * 0.75f, 4), kWhite);
            flat(x.c, roundBox(cx, cy, r * 0.16f, r * 0.5f, 1), Colour{220, 40, 40, 255});
            flat(x.c, roundBox(cx, cy, r * 0.5f, r * 0.16f, 1), Colour{220, 40, 40, 255});
        }
        return;
    }
    // Weapon index 0 is the heal box of the goods lists (shop, level panel, wheel): its picture
    // lives with the guns' but shows the box.
    const bool goods = x.key == "tu3/qiang/0.png";
    if (contains(b, "zs") || contains(x.key, "itemicon/img_zs")) {  // a gem
        paint(
            x.c,
            polygon(
                {{cx, cy - r}, {cx + r * 0.8f, cy - r * 0.3f}, {cx, cy + r}, {cx - r * 0.8f, cy - r * 0.3f}}),
            Colour{90, 200, 240, 255});
    } else if (contains(x.key, "bullet")) {  // ammunition
        paint(x.c, roundBox(cx, cy + r * 0.3f, r * 0.9f, r * 0.55f, 3), Colour{96, 110, 60, 255});
        for (int i = -1; i <= 1; ++i)
            paint(x.c, capsule({cx + i * r * 0.45f, cy - r * 0.7f}, {cx + i * r * 0.45f, cy}, r * 0.16f),
                  kGold);
    } else if ((contains(b, "qb") || contains(x.key, "shop/item_zb") || n == 3 || n == 0) &&
               !goods) {  // gold
        paint(x.c, circle(cx, cy, r * 0.9f), kGold);
        flat(x.c, circle(cx, cy, r * 0.6f), darker(kGold, 0.12f));
        flat(x.c, roundBox(cx, cy, r * 0.12f, r * 0.4f, 1), lighter(kGold, 0.4f));
    } else if (n == 4 || n == 9 || goods) {  // a heal box
        paint(x.c, roundBox(cx, cy, r * 0.9f, r * 0.75f, 4), kWhite);
        flat(x.c, roundBox(cx, cy, r * 0.16f, r * 0.5f, 1), Colour{220, 40, 40, 255});
        flat(x.c, roundBox(cx, cy, r * 0.5f, r * 0.16f, 1), Colour{220, 40, 40, 255});
    } else if (n == 5) {  // a grenade
        paint(x.c, circle(cx, cy + r * 0.15f, r * 0.75f), Colour{80, 100, 60, 255});
        paint(x.c, roundBox(cx, cy - r * 0.65f, r * 0.3f, r * 0.2f, 1), kSteel);
    } else if (n == 7 || n == 10) {  // invincibility
        paint(x.c,
              polygon({{cx - r * 0.8f, cy - r * 0.7f},
                       {cx + r * 0.8f, cy - r * 0.7f},
                       {cx + r * 0.8f, cy},
                       {cx, cy + r * 0.95f},
                       {cx - r * 0.8f, cy}}),
              Colour{120, 200, 250, 255});
    } else {  // a skill charge
        paint(x.c, circle(cx, cy, r * 0.9f), hsv(float(hashOf(b) % 360), 0.6f, 0.8f));
        glyph(x.c, "skill", cx, cy, r);
    }
}

void icon(Ctx& x) {
    // Half the shorter side, used both ways, so the tile stays square and is centred in an oblong
    // image.
    const float r = std::min(x.w, x.h) / 2 - 3;
    const Colour c = x.tinted ? x.tint : nameColour(x.key);
    paint(x.c, roundBox(x.w / 2, x.h / 2, r, r, r * 0.35f), c);
    const std::string action = actionOf(x.key);
    // For names without a known action the hash picks one of these, so an icon keeps its picture
    // from run to run. The 6 in the modulus is the length of this list.
    static const char* cycle[] = {"star", "skill", "shield", "heal", "fire", "up"};
    glyph(x.c, action.empty() ? cycle[hashOf(x.key) % 6] : action, x.w / 2, x.h / 2, r * 1.1f);
}

/// How far an animation frame is through its effect, 0..1, from its number in the folder.
float phaseOf(const std::string& key) {
    const int n = frameNumber(key);
    // Frame 3 gives 0.5, and frames from 6 on give 1, so a longer animation holds its final state.
    // Frame 0 or a single picture without a number shows the effect at half way, where it is easy
    // to recognise.
    return n <= 0 ? 0.5f : std::min(1.0f, float(n) / 6.0f);
}

void burst(Ctx& x, Colour core, Colour rim, int spikes) {
    const float t = phaseOf(x.key), w = x.w, h = x.h;
    const float cx = w / 2, cy = h / 2, r = std::min(w, h) * (0.25f + 0.22f * t);
    // Later frames are larger and fainter: the radius grows from about a quarter towards 0.47 of
    // the shorter side, while the opacity falls to 184 at half way and 114 at the end.
    const uint8_t a = uint8_t(255 * (1 - 0.55f * t));
    std::vector<P> star;
    for (int i = 0; i < spikes * 2; ++i) {
        // Points alternate between long and short rays, each slightly off in angle and length so
        // that the star isn't regular. The number of rays divides the circle here and must be
        // above zero.
        const float ang = float(i) * kPi / float(spikes) + x.dice.range(-0.15f, 0.15f);
        const float rr = (i % 2 ? r * 0.55f : r) * x.dice.range(0.85f, 1.1f);
        star.push_back(
            {cx + rr * std::cos(ang) * w / std::min(w, h), cy + rr * std::sin(ang) * h / std::min(w, h)});
    }
    flat(x.c, polygon(star), withAlpha(rim, a));
    flat(x.c, ellipse(cx, cy, r * 0.5f * w / std::min(w, h), r * 0.5f * h / std::min(w, h)),
         withAlpha(core, a));
}

void explosion(Ctx& x) {
    // Flash first, then grey puffs over it. The puffs get larger and denser as the frames go on
    // while the flash fades, so the last frames are mostly smoke. They continue the dice sequence
    // that burst began.
    burst(x, Colour{255, 250, 200, 255}, Colour{255, 140, 40, 255}, 9);
    const float t = phaseOf(x.key);
    for (int i = 0; i < 5; ++i)
        flat(x.c,
             circle(x.dice.range(x.w * 0.2f, x.w * 0.8f), x.dice.range(x.h * 0.2f, x.h * 0.7f),
                    std::min(x.w, x.h) * 0.08f * (1 + t)),
             Colour{90, 80, 80, uint8_t(120 + 100 * t)});
}

void fire(Ctx& x) {
    const float w = x.w, h = x.h;
    // Flames are about 30 percent of the height wide, but at least 20 points, and there are never
    // fewer than two. 200 by 100 gives 200 / 30, rounded down to 6.
    const int tongues = std::max(2, int(w / std::max(20.0f, h * 0.3f)));
    for (int layer = 0; layer < 3; ++layer) {
        const Colour c = layer == 0   ? Colour{230, 70, 30, 220}
                         : layer == 1 ? Colour{255, 150, 40, 230}
                                      : Colour{255, 236, 150, 240};
        // Three layers from red through orange to pale yellow, each narrower and lower, with
        // scales 1, 0.72 and 0.44. Later layers lie on top, so the hottest colour ends up in the
        // middle at the foot of the fire.
        const float scale = 1 - layer * 0.28f;
        for (int i = 0; i < tongues; ++i) {
            const float cx = w * (float(i) + 0.5f) / float(tongues) + x.dice.range(-4, 4);
            const float tw = w / float(tongues) * 0.6f * scale,
                        top = h * (1 - scale * x.dice.range(0.7f, 0.95f));
            flat(x.c,
                 polygon({{cx - tw, h - 2},
                          {cx - tw * 0.5f, h * 0.6f},
                          {cx + x.dice.range(-tw, tw) * 0.4f, top},
                          {cx + tw * 0.5f, h * 0.6f},
                          {cx + tw, h - 2}}),
                 c);
        }
    }
}

void ice(Ctx& x) {
    const float w = x.w, h = x.h;
    for (int i = 0; i < 5; ++i) {
        // Each shard stands on the same ground line, 3 points above the lower edge, and only its
        // place, width and tip vary. Shards may overlap, and their slight transparency lets the
        // ones behind show.
        const float cx = x.dice.range(w * 0.2f, w * 0.8f), cw = x.dice.range(w * 0.08f, w * 0.16f);
        paint(x.c, polygon({{cx - cw, h - 3}, {cx, x.dice.range(h * 0.1f, h * 0.5f)}, {cx + cw, h - 3}}),
              Colour{190, 230, 250, 210}, Look{true, true, 1.5f});
    }
}

void lightning(Ctx& x) {
    const float w = x.w, h = x.h;
    std::vector<P> path{{w / 2, 0}};
    // Each point is offset from the centre line and not from the point before it, so the bolt
    // zigzags but can't wander out of the image. Eight steps of h / 8 end exactly at the lower
    // edge.
    for (float y = h / 8; y <= h; y += h / 8) path.push_back({w / 2 + x.dice.range(-w * 0.3f, w * 0.3f), y});
    for (size_t i = 1; i < path.size(); ++i) {
        // The wide bluish stroke goes under the thin white one, giving a bright core with a glow
        // round it.
        flat(x.c, capsule(path[i - 1], path[i], w * 0.06f), Colour{150, 180, 255, 160});
        flat(x.c, capsule(path[i - 1], path[i], w * 0.025f), kWhite);
    }
}

void cloud(Ctx& x, Colour c) {
    const float t = phaseOf(x.key);
    // The cloud thins out to 60 percent of the opacity passed in while its puffs grow from 0.8
    // towards 1.3 times their size, so it seems to spread. The caller's alpha is thus the upper
    // limit; the smoke's 170 ends near 102.
    const uint8_t a = uint8_t(c.a * (1 - 0.4f * t));
    for (int i = 0; i < 9; ++i)
        flat(x.c,
             circle(x.dice.range(x.w * 0.25f, x.w * 0.75f), x.dice.range(x.h * 0.3f, x.h * 0.8f),
                    std::min(x.w, x.h) * x.dice.range(0.12f, 0.22f) * (0.8f + 0.5f * t)),
             withAlpha(i % 2 ? c : lighter(c, 0.15f), a));
}

void heal(Ctx& x) {
    // The haze is laid first so that the little crosses stand out on it. The crosses don't change
    // with the frame number, only the haze does.
    cloud(x, Colour{120, 240, 140, 120});
    for (int i = 0; i < 4; ++i) {
        const float cx = x.dice.range(x.w * 0.2f, x.w * 0.8f), cy = x.dice.range(x.h * 0.2f, x.h * 0.8f),
                    s = std::min(x.w, x.h) * 0.06f;
        flat(x.c, roundBox(cx, cy, s * 0.35f, s, 1), Colour{230, 255, 230, 230});
        flat(x.c, roundBox(cx, cy, s, s * 0.35f, 1), Colour{230, 255, 230, 230});
    }
}

// A faint filled disc, a ring and a highlight at the upper left. The ring is painted with a
// transparent body so that only its edge shows. The radius is a parameter because shield fills the
// image with it and shieldBadge does not.
void shieldBubble(Ctx& x, float r) {
    flat(x.c, circle(x.w / 2, x.h / 2, r), Colour{130, 200, 255, 70});
    paint(x.c, circle(x.w / 2, x.h / 2, r), Colour{0, 0, 0, 0}, Look{true, false, 3});
    flat(x.c, ellipse(x.w / 2 - r * 0.35f, x.h / 2 - r * 0.45f, r * 0.3f, r * 0.15f),
         Colour{255, 255, 255, 120});
}

void shield(Ctx& x) {
    shieldBubble(x, std::min(x.w, x.h) / 2 - 3);
}

/// The invincibility pickup: a smaller bubble round a star, so that a prize cell's name under the
/// picture stays readable at the image's full size.
void shieldBadge(Ctx& x) {
    const float r = std::min(x.w, x.h) * 0.3f, cx = x.w / 2, cy = x.h / 2;
    shieldBubble(x, r);
    std::vector<P> v;
    for (int i = 0; i < 10; ++i) {
        const float a = -kPi / 2 + float(i) * kPi / 5, rr = i % 2 ? r * 0.22f : r * 0.55f;
        v.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    paint(x.c, polygon(v), kGold, Look{true, false, 1});
}

// Drops spread over the whole image and grow with the frame number; unlike the clouds, they don't
// fade. Every third one, starting with the first, is darker.
void blood(Ctx& x) {
    const Colour c{170, 24, 30, 230};
    const float t = phaseOf(x.key);
    for (int i = 0; i < 8; ++i)
        flat(x.c,
             circle(x.dice.range(x.w * 0.15f, x.w * 0.85f), x.dice.range(x.h * 0.15f, x.h * 0.85f),
                    std::min(x.w, x.h) * x.dice.range(0.04f, 0.12f) * (0.6f + t)),
             i % 3 ? c : darker(c, 0.3f));
}

void rock(Ctx& x) {
    const float w = x.w, h = x.h;
    paint(x.c,
          polygon({{w * 0.1f, h * 0.6f},
                   {w * 0.3f, h * 0.12f},
                   {w * 0.75f, h * 0.08f},
                   {w * 0.92f, h * 0.5f},
                   {w * 0.7f, h * 0.92f},
                   {w * 0.25f, h * 0.9f}}),
          Colour{126, 116, 104, 255});
}

void bullet(Ctx& x) {
    // A tracer: a glow in the shot's colour (the manifest's, else hot orange) round a pale core.
    const float w = x.w, h = x.h;
    const Colour glow = x.tinted ? x.tint : Colour{255, 170, 40, 255};
    // The capsule's ends are set in by half the height plus one, so its round caps stay within the
    // image. The core starts only at 0.35 of the width, which leaves a dimmer tail on the left and
    // a bright head on the right.
    flat(x.c, capsule({1 + h / 2, h / 2}, {w - h / 2 - 1, h / 2}, h * 0.45f), withAlpha(glow, 170));
    flat(x.c, capsule({w * 0.35f, h / 2}, {w - h / 2 - 1, h / 2}, h * 0.22f), lighter(glow, 0.75f));
}

void shell(Ctx& x) {
    // Red for shotgun cartridges, told by "shortgun" anywhere in the key, and brass for the rest.
    const bool red = contains(x.key, "shortgun");
    paint(x.c, roundBox(x.w / 2, x.h / 2, x.w / 2 - 1, x.h / 2 - 1, 1),
          red ? Colour{200, 50, 40, 255} : Colour{214, 170, 60, 255}, Look{true, false, 1});
}

void grenade(Ctx& x) {
    const float r = std::min(x.w, x.h) / 2 - 2;
    paint(x.c, circle(x.w / 2, x.h / 2 + 1, r * 0.85f), Colour{80, 100, 60, 255}, Look{true, true, 1.5f});
    flat(x.c, roundBox(x.w / 2, x.h / 2 - r * 0.8f, r * 0.3f, r * 0.2f, 1), kSteel);
}

void blade(Ctx& x) {
    paint(x.c, polygon({{x.w * 0.3f, 2}, {x.w - 2, 2}, {x.w - 6, x.h - 3}, {x.w * 0.3f, x.h - 3}}),
          Colour{200, 206, 216, 255}, Look{true, true, 1.5f});
    paint(x.c, roundBox(x.w * 0.15f, x.h / 2, x.w * 0.13f, x.h * 0.25f, 2), kWood, Look{true, false, 1.5f});
}

/// The title: the game's name in large outlined letters on a banner.
void logo(Ctx& x) {
    paint(x.c, roundBox(x.w / 2, x.h / 2, x.w / 2 - 4, x.h / 2 - 8, 18), Colour{120, 30, 30, 255});
    outlinedText(x.c, x.pen, "OUTBREAK", 10, 8, int(x.w) - 20, int(x.h) - 16, int(x.h * 0.7f), 10,
                 Colour{250, 220, 90, 255}, kInk, 4);
}

/// A comic panel: a street scene under the panel's mood, framed; the actors are bones of their own.
void comic(Ctx& x) {
    // The frame has to follow the scene, as sky fills the whole canvas. The panel's mood is the
    // one chapterOf finds in its name. The transparent body lets the scene show inside the frame.
    sky(x);
    paint(x.c, roundBox(x.w / 2, x.h / 2, x.w / 2 - 2, x.h / 2 - 2, 4), Colour{0, 0, 0, 0},
          Look{true, false, 4});
}

void glow(Ctx& x) {
    const Colour c = x.tinted ? x.tint : lighter(nameColour(x.key), 0.3f);
    const float cx = x.w / 2, cy = x.h / 2, rx = x.w / 2, ry = x.h / 2;
    for (int y = 0; y < int(x.h); ++y)
        for (int xx = 0; xx < int(x.w); ++xx) {
            // Distance from the middle as a share of the half width and half height, so 1 is the
            // ellipse that touches the edges. The half point aims at the pixel's centre, which
            // keeps the glow symmetrical.
            const float d = std::hypot((float(xx) + 0.5f - cx) / rx, (float(y) + 0.5f - cy) / ry);
            // A squared falloff: strength 200 in the middle, 50 half way out and 0 at the rim, so
            // no edge shows where the glow ends. Pixels outside the ellipse are left alone.
            if (d < 1) x.c.blend(xx, y, c, int(200 * (1 - d) * (1 - d)));
        }
}

/// A warning band: diagonal stripes of the tint (yellow by default) and near-black.
void hazard(Ctx& x) {
    const Colour c = x.tinted ? x.tint : Colour{240, 196, 40, 255};
    x.c.fill(0, 0, int(x.w), int(x.h), kInk);
    const float step = x.h * 1.2f;
    // Starts one height left of the image because each stripe leans right by that much on its way
    // up. For 100 by 20 a stripe is 24 wide, and stripes begin at x -20, 28 and 76, which also
    // fills the upper left corner. The dark lines drawn afterwards trim their ends.
    for (float s = -x.h; s < x.w + x.h; s += step * 2)
        flat(x.c, polygon({{s, x.h}, {s + step, x.h}, {s + step + x.h, 0}, {s + x.h, 0}}), c);
    x.c.fill(0, 0, int(x.w), 3, kInk);
    x.c.fill(0, int(x.h) - 3, int(x.w), 3, kInk);
}

/// A full-screen flash that colours only the edges: clear in the middle, so play stays in sight.
void vignette(Ctx& x) {
    // The alpha of a given colour is replaced by full opacity; how strong the flash is depends
    // only on the distance computed below.
    const Colour c = x.tinted ? Colour{x.tint.r, x.tint.g, x.tint.b, 255} : Colour{200, 30, 30, 255};
    const float cx = x.w / 2, cy = x.h / 2;
    for (int y = 0; y < int(x.h); ++y)
        for (int xx = 0; xx < int(x.w); ++xx) {
            const float d = std::hypot((float(xx) + 0.5f - cx) / cx, (float(y) + 0.5f - cy) / cy);
            // Nothing is drawn within 0.6 of the way to the edge. The strength then rises: at the
            // middle of a side the distance is about 1 and the strength about 146, and in the
            // corners it reaches the full 220.
            const float t = std::clamp((d - 0.6f) / 0.6f, 0.0f, 1.0f);
            if (t > 0) x.c.blend(xx, y, c, int(220 * t));
        }
}

void arrowGo(Ctx& x) {
    const float w = x.w, h = x.h * 0.6f;  // the upper part: a platform record lies below it
    paint(x.c,
          polygon({{4, h * 0.3f},
                   {w * 0.65f, h * 0.3f},
                   {w * 0.65f, 4},
                   {w - 4, h * 0.5f},
                   {w * 0.65f, h - 4},
                   {w * 0.65f, h * 0.7f},
                   {4, h * 0.7f}}),
          Colour{250, 200, 40, 255});
    outlinedText(x.c, x.pen, "GO", 8, int(h * 0.3f), int(w * 0.55f), int(h * 0.4f), int(h * 0.4f), 6, kWhite,
                 kInk, 1);
}

/// The joystick: a translucent ring with arrows left and right, and the knob that moves in it.
void stickBase(Ctx& x) {
    const float r = std::min(x.w, x.h) / 2 - 3, cx = x.w / 2, cy = x.h / 2;
    flat(x.c, circle(cx, cy, r), Colour{30, 34, 46, 110});
    // Two rings made of edges alone, one 3 points inside the other, over the translucent disc. The
    // knob is a separate picture, so nothing is drawn at the centre here.
    paint(x.c, circle(cx, cy, r), Colour{0, 0, 0, 0}, Look{true, false, 3});
    paint(x.c, circle(cx, cy, r - 3), Colour{0, 0, 0, 0}, Look{true, false, 1.5f});
    for (float f : {-1.0f, 1.0f})
        flat(x.c,
             polygon({{cx + f * r * 0.88f, cy},
                      {cx + f * r * 0.7f, cy - r * 0.14f},
                      {cx + f * r * 0.7f, cy + r * 0.14f}}),
             Colour{255, 255, 255, 170});
}

void stickKnob(Ctx& x) {
    const float r = std::min(x.w, x.h) / 2 - 3;
    paint(x.c, circle(x.w / 2, x.h / 2, r), Colour{120, 126, 140, 235});
    flat(x.c, circle(x.w / 2, x.h / 2, r * 0.55f), Colour{96, 100, 114, 235});
}

/// A plain arrow filling the image: pointing right (`arrow`, the game mirrors it as needed), up
/// (`arrow-up`, the guides' pointer, which the game turns towards its target), down (`arrow-down`,
/// a mark over a spot) or both ways (`arrow-both`, the drag hint of the stick).
void arrow(Ctx& x, char way) {
    const Colour c = x.tinted ? x.tint : Colour{250, 200, 40, 255};
    // Drawn along a length `l` and a breadth `b`, then laid into the image by `at`.
    const bool upright = way == 'u' || way == 'd';
    const float l = upright ? x.h : x.w, b = upright ? x.w : x.h;
    // Turns a position along the arrow and one across it into image coordinates. Up runs against
    // y, so that the tip, at the far end of the length, lands at the top. The two-way arrow lies
    // flat and uses the same mapping as the one pointing right.
    auto at = [&](float along, float across) -> P {
        switch (way) {
            case 'u':
                return {across, x.h - along};
            case 'd':
                return {across, along};
            default:
                return {along, across};
        }
    };
    // The head takes at most 45 percent of the length, and otherwise 90 percent of the breadth. An
    // arrow of 100 by 40 gets a head of 36, from x 60 to the tip at 96, on a shaft 14.4 thick.
    const float head = std::min(l * 0.45f, b * 0.9f), shaft = b * 0.18f;
    std::vector<P> pts;
    if (way == 'b') {
        pts = {at(4, b / 2),
               at(4 + head, 4),
               at(4 + head, b / 2 - shaft),
               at(l - 4 - head, b / 2 - shaft),
               at(l - 4 - head, 4),
               at(l - 4, b / 2),
               at(l - 4 - head, b - 4),
               at(l - 4 - head, b / 2 + shaft),
               at(4 + head, b / 2 + shaft),
               at(4 + head, b - 4)};
    } else {
        pts = {at(4, b / 2 - shaft), at(l - 4 - head, b / 2 - shaft), at(l - 4 - head, 4),
               at(l - 4, b / 2),     at(l - 4 - head, b - 4),         at(l - 4 - head, b / 2 + shaft),
               at(4, b / 2 + shaft)};
    }
    paint(x.c, polygon(pts), c);
}

/// A word the game shows as an image ("COMBO", a unit): outlined letters filling the image.
void caption(Ctx& x) {
    // Choosing between a new string and the entry's text yields a temporary copy, and binding it
    // to this reference keeps it alive until the function ends. The question mark makes a caption
    // without a word visible.
    const std::string& word = x.e.text.empty() ? std::string("?") : x.e.text;
    const Colour c = x.tinted ? x.tint : Colour{255, 220, 90, 255};
    // The outline gets thinner on low images, where a 3-point edge would close up the letters.
    const int edge = x.h >= 30 ? 3 : x.h >= 16 ? 2 : 1;
    outlinedText(x.c, x.pen, word, 0, 0, int(x.w), int(x.h), int(x.h * 1.1f), 5, c, kInk, edge);
}

// --- the table -------------------------------------------------------------------------------------

using Draw = std::function<void(Ctx&)>;

// The one list of shape names: knownShape, shapeNames and drawShaped all read it. A name used in a
// built-in rule must have an entry here, or its pictures stay undrawn. The table is built on the
// first call and kept, and being a map it is ordered by name.
const std::map<std::string, Draw>& shapes() {
    static const std::map<std::string, Draw> table = {
        {"hero", heroFigure},
        {"hero-head", heroHead},
        {"hero-torso", heroTorso},
        {"hero-arm", heroArm},
        {"hero-leg", heroLeg},
        {"gun", gunSkin},
        {"gun-icon", gunIcon},
        {"muzzle", muzzleFlash},
        {"monster", monsterFigure},
        {"monster-part", monsterPart},
        {"gore", gore},
        {"sky", sky},
        {"soil", soil},
        {"stone", stoneFill},
        {"cap-grass", [](Ctx& x) { cap(x, true); }},
        {"cap-stone", [](Ctx& x) { cap(x, false); }},
        {"foliage", foliage},
        {"buildings", buildings},
        {"hills", hills},
        {"crate", crate},
        {"platform", platform},
        {"water", water},
        {"wall", wall},
        {"door", door},
        {"key", keyShape},
        {"spikes", spikes},
        {"trap", trap},
        {"barricade", barricade},
        {"cracked-wall", crackedWall},
        {"gate", gate},
        {"relic", relic},
        {"barrel", barrel},
        {"acid", acid},
        {"button-round", roundButton},
        {"button", rectButton},
        {"day-card", dayCard},
        {"panel", panel},
        {"plate", plate},
        {"bar-frame", barFrame},
        {"bar-window", barWindow},
        {"boss-bar", bossBar},
        {"purse", purse},
        {"bar-fill", barFill},
        {"grade", grade},
        {"glyphs", glyphAtlas},
        {"medal", [](Ctx& x) { medal(x, false); }},
        {"medal-boss", [](Ctx& x) { medal(x, true); }},
        {"item", item},
        {"icon", icon},
        {"burst",
         [](Ctx& x) {
             burst(x, Colour{255, 255, 220, 255}, lighter(nameColour(x.key), 0.25f), 7);
         }},
        {"spark",
         [](Ctx& x) {
             burst(x, Colour{255, 255, 230, 255}, Colour{255, 200, 80, 255}, 5);
         }},
        {"explosion", explosion},
        {"fire", fire},
        {"ice", ice},
        {"lightning", lightning},
        {"smoke",
         [](Ctx& x) {
             cloud(x, Colour{150, 146, 140, 170});
         }},
        {"dust",
         [](Ctx& x) {
             cloud(x, Colour{200, 180, 140, 150});
         }},
        {"gas",
         [](Ctx& x) {
             cloud(x, Colour{130, 200, 80, 140});
         }},
        {"ash",
         [](Ctx& x) {
             cloud(x, Colour{70, 64, 60, 200});
         }},
        {"heal", heal},
        {"shield", shield},
        {"shield-badge", shieldBadge},
        {"blood", blood},
        {"rock", rock},
        {"bullet", bullet},
        {"shell", shell},
        {"grenade", grenade},
        {"blade", blade},
        {"logo", logo},
        {"comic", comic},
        {"glow", glow},
        {"arrow-go", arrowGo},
        {"vignette", vignette},
        {"hazard", hazard},
        {"card-back", cardBack},
        {"arrow", [](Ctx& x) { arrow(x, 'r'); }},
        {"arrow-up", [](Ctx& x) { arrow(x, 'u'); }},
        {"arrow-down", [](Ctx& x) { arrow(x, 'd'); }},
        {"arrow-both", [](Ctx& x) { arrow(x, 'b'); }},
        {"caption", caption},
        {"stick-knob", stickKnob},
        {"stick-base", stickBase},
    };
    return table;
}

/// The built-in rules: a shell pattern on the style name and the shape it gets; the first match wins.
const std::vector<std::pair<const char*, const char*>>& builtInRules() {
    static const std::vector<std::pair<const char*, const char*>> rules = {
        // The hero and his guns.
        {"gun/gun_*", "gun"},
        {"zhujiao*/*head*", "hero-head"},
        {"zhujiao*/*torso*", "hero-torso"},
        {"zhujiao*/*arm*", "hero-arm"},
        {"zhujiao*/*leg*", "hero-leg"},
        {"zhujiao*/*", "hero"},
        {"qianghuo*/*", "muzzle"},
        // Monsters, bosses, the companion; parts by their names.
        {"Monster/head/*", "gore"},
        {"Monster/body/*", "gore"},
        {"Monster/*/*_body.png", "monster"},
        {"Monster/*/*", "monster-part"},
        {"Role/vip/*", "monster"},
        {"Monster/xue1*", "bar-frame"},
        {"Monster/xue2*", "bar-fill"},
        {"Monster/shang*", "boss-bar"},
        {"Monster/xia*", "bar-frame"},
        {"Monster/zhong*", "bar-fill"},
        // The comic and the title.
        {"startanim/*logo*", "logo"},
        {"startanim/*shine*", "glow"},
        {"startanim/*_hero.png", "hero"},
        {"startanim/*_zombie.png", "monster"},
        {"startanim/*", "comic"},
        // The world.
        {"Tile/tiles/grass*", "cap-grass"},
        {"Tile/tiles/stone*", "cap-stone"},
        {"Tile/tiles/dirt*", "soil"},
        {"Tile/tiles/rock*", "stone"},
        {"Tile/tiles/front*", "foliage"},
        {"Tile/tiles/water*", "water"},
        {"Tile/tiles/jg*", "buildings"},
        {"Tile/tiles/*_far*", "hills"},
        {"Tile/tiles/*_near*", "hills"},
        {"Tile/beijing*", "sky"},
        {"Tile/xingde*", "sky"},  // the picture that slides across a section switch
        {"tu/img_bj*", "sky"},
        {"Tile/xiangzi*", "crate"},
        {"Tile/key.png", "key"},
        {"Tile/keytip*", "plate"},
        {"Tile/men*", "door"},
        {"Tile/a4.png", "spikes"},
        {"Tile/b4.png", "spikes"},
        {"Tile/c1.png", "trap"},
        {"Tile/a[1-3].png", "platform"},
        {"Tile/a8.png", "platform"},
        {"Tile/c[2-4].png", "platform"},
        {"Tile/b[1-2].png", "wall"},
        {"Tile/a[5-6].png", "barricade"},
        {"Tile/[ab]7.png", "cracked-wall"},
        {"Tile/z[0-9]*", "gate"},
        {"Tile/xun*", "relic"},
        {"Tile/tishi/*", "arrow-go"},
        {"tu4/img_go*", "arrow-go"},
        {"tu4/img_exit*", "arrow-go"},
        {"Tile/*", "plate"},
        // Shots, throws, casings.
        {"bullet/*/sprite*", "spark"},
        {"bullet/*", "bullet"},
        {"shells*", "shell"},
        {"shortgunshell*", "shell"},
        {"Animation/grenade/0.png", "grenade"},
        {"Animation/grenade/dan*", "grenade"},
        {"caidao*", "blade"},
        {"yan1*", "smoke"},
        // Effects, by folder.
        {"Animation/fire/*", "fire"},
        {"Animation/inFire/*", "fire"},
        {"Animation/beFire/*", "fire"},
        {"Animation/skill/1/huo/*", "fire"},
        {"tu/fire_effect/*", "fire"},
        {"Animation/boss6skill/*", "fire"},
        {"Animation/beCool/*", "ice"},
        {"Animation/skill/1/dian*", "lightning"},
        {"Animation/grenade/[1-6].png", "explosion"},
        {"Animation/skill/3/*", "explosion"},
        {"Animation/boss*", "explosion"},
        {"Animation/grenade/d*", "smoke"},
        {"Animation/poisongas/*", "gas"},
        {"Animation/beWeak/*", "gas"},
        {"Animation/heal/*", "heal"},
        {"Animation/gethealbox/*", "heal"},
        {"Animation/nohurt/*", "shield"},
        {"Animation/JumpOver/*", "dust"},
        {"Animation/drops/*", "acid"},
        {"Animation/oilcan/you*", "barrel"},
        {"Animation/oilcan/*", "explosion"},
        {"Animation/rock/*", "rock"},
        {"Animation/beHandi/rock*", "rock"},
        {"Animation/FireDead/*", "ash"},
        {"Animation/MonsterDaed/*", "blood"},
        {"Animation/MonsterBeShotted/*", "spark"},
        {"Animation/*", "burst"},
        {"tu4/blood*", "blood"},
        {"*effect*", "burst"},
        {"*action/*", "glow"},
        {"shop/skillanima/*", "glow"},
        {"sell/relife/*", "glow"},
        // The battle's controls and HUD.
        {"tu4/gongji*", "button-round"},
        {"tu4/tao*", "button-round"},
        {"tu4/shoulei*", "button-round"},
        {"tu4/zuo*", "button-round"},
        {"tu4/you*", "button-round"},
        {"tu4/huanqiang*", "button-round"},
        {"tu4/skillbtn*", "button-round"},
        {"tu4/button_zt0*", "button-round"},
        {"tu4/button_ztyg1*", "stick-knob"},
        {"tu4/button_ztyg0*", "stick-base"},
        {"tu4/button_zdan*", "button-round"},
        {"tu4/img_zddz0*", "button-round"},
        {"tu4/img_zddz*", "icon"},
        {"tu4/button_addjl*", "button"},
        {"tu4/buttonbj*", "spark"},  // the badge behind a critical hit's number
        {"tu4/img_ghdy1*", "bar-fill"},
        {"tu4/img_ghdy2*", "bar-frame"},
        {"tu4/img_zdxt*", "bar-frame"},
        {"tu4/target/*", "icon"},
        {"tu4/weapon_show*", "panel"},
        {"tu3/qiang/skill/*", "icon"},
        {"tu3/qiang/img_skill*", "icon"},
        {"tu3/qiang/wudi*", "shield"},
        {"tu3/qiang*/*", "gun-icon"},
        // Results, level map, shop.
        {"tu/img_pj?.png", "grade"},
        {"tu5/img_pf?.png", "grade"},
        {"tu/button_xgboss*", "medal-boss"},
        {"tu/button_xg[0-9]*", "medal"},
        {"item/*", "item"},
        {"itemicon/*", "item"},
        {"shop/item_*", "item"},
        {"tu10/*", "icon"},
        {"tu/unlock/[0-9]*", "gun-icon"},
        {"sell/8/[0-9].png", "icon"},
        {"shop/img_jnms*", "icon"},
        {"img_cjxx*", "medal"},  // the achievement toast's icon
        {"plot/pic_next.png", "button"},
        {"shop/img_qd*", "button"},
        {"shop/img_tsktc*", "button"},
        {"*button*", "button"},
        {"*btn*", "button"},
        {"*bnt*", "button"},
        {"*img_x[01]*", "button"},
        {"*img_bj*", "panel"},
        {"*_bg*", "panel"},
        {"*img_frame*", "panel"},
        {"guide/dikuang*", "panel"},
        {"*img_gettx*", "panel"},
        {"*img_tyk*", "panel"},
        {"*img_tsk*", "panel"},
        {"*img_hdwq1*", "panel"},
        {"main/img_gyms*", "panel"},
        {"sell/8/tu*", "panel"},
        {"xue_bg*", "glow"},
        {"Role/*tip*", "icon"},
        {"guide/*", "icon"},
    };
    return rules;
}

// A shell-style match over the whole key, not a part of it. With no flags set, a star or question
// mark may also stand for a slash. Any result but 0, an error included, counts as no match.
bool match(const std::string& pattern, const std::string& key) {
    return fnmatch(pattern.c_str(), key.c_str(), 0) == 0;
}

}  // namespace

// The name that patterns, hashes and dice work with. A free-standing image uses its own name; one
// from a sheet gets the sheet's name in front, so equal picture names in two sheets can have
// different styles.
std::string styleKey(const ImageEntry& e, const std::string& sheet) {
    if (sheet.empty()) return e.name;
    // Drops the last six characters of the sheet's name, whatever they are: a name of 12
    // characters leaves its first 6. The shortened name then acts as a folder for folderOf and the
    // patterns.
    return sheet.substr(0, sheet.size() - 6) + "/" + e.name;
}

// Asks from the most explicit source to the most general: the entry's shape, a glyph atlas, a
// text, the manifest's rules, the nine-slice flag, the built-in rules and at last a plate, so the
// answer is never empty. The entry's text therefore beats a manifest rule, and a nine-slice is a
// panel even if a built-in pattern fits its name.
std::string shapeFor(const ImageEntry& e, const std::string& key, const std::vector<StyleRule>& rules,
                     std::optional<Colour>* ruleColour) {
    if (!e.shape.empty()) return e.shape;
    if (e.style == Style::Glyphs) return "glyphs";
    if (!e.text.empty()) return "caption";
    for (const auto& r : rules)
        if (match(r.pattern, key)) {
            // Written only when a manifest rule decides; in the other cases the caller's value is
            // left as it was, and null means the caller doesn't want it. drawShaped takes its
            // colour from the entry alone, so a rule's colour has an effect only if the caller
            // passes it on.
            if (ruleColour) *ruleColour = r.colour;
            return r.shape;
        }
    if (e.nineSlice) return "panel";
    for (const auto& [pattern, shape] : builtInRules())
        if (match(pattern, key)) return shape;
    return "plate";
}

// Lets a caller check a name before drawing, since drawShaped gives no error for an unknown one.
// The comparison is exact and minds case.
bool knownShape(const std::string& shape) {
    return shapes().count(shape) != 0;
}

const std::vector<std::string>& shapeNames() {
    // Filled once by a lambda that runs on the first call. The names come out in alphabetical
    // order because the table is a map, and the returned reference stays valid for the rest of the
    // run.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const auto& [name, draw] : shapes()) v.push_back(name);
        return v;
    }();
    return names;
}

// Draws one entry at its own size. The key, not the entry's name, feeds the colours, the dice and
// the tests on names, so pass the one styleKey made; another string would give a different
// picture.
Canvas drawShaped(const ImageEntry& e, const std::string& key, const std::string& shape, TextPen& pen) {
    Canvas canvas(e.width, e.height);
    const auto it = shapes().find(shape);
    // An unknown shape gives back the canvas as it was created, with nothing drawn on it.
    if (it == shapes().end()) return canvas;
    Ctx ctx{canvas,
            e,
            key,
            pen,
            float(e.width),
            float(e.height),
            e.colour.value_or(nameColour(key)),
            e.colour.has_value(),
            Dice(hashOf(key))};
    it->second(ctx);
    return canvas;
}

}  // namespace artgen
