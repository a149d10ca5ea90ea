// The controller's wall tests against the current map: solid map objects, the rectangles of
// "pengzhuang" and the slopes of "zuobiao3". Every body is an upright box standing on its feet
// (x, y) with a half width and a height; the hero is tested as a line, half width 0, height 88.
#include <algorithm>

#include "game/battle/game_controler.h"
#include "game/battle/map_layers.h"

namespace {

// Jumps the hero may make before he touches ground again; a kind-19 zone near the bottom of the
// map uses them all up.
constexpr int kMaxJumps = 2;
// Below this y a kind-19 zone takes the hero's jumps instead of holding him up.
constexpr float kZoneFloor = 30;
// Bodies climb steps whose top is less than this above their feet.
constexpr float kStepHeight = 25;
// Feet stand this far over a top.
constexpr float kStandGap = 0.8f;
// A slope's collision base lies this far under its y.
constexpr float kSlopeSink = 2;
// Just above a slope (less than this over its surface) a walking body keeps to it.
constexpr float kSlopeSnap = 8;

bool BlocksLikeAWall(const MapObject& o) {
    return o.solid || o.id == 19;
}

// Does the body's width reach over the box? The box spans [x, x + width): ground runs meet edge to
// edge, and a body standing exactly on the seam must stand on one of them, not fall between.
bool Across(float x, float halfWidth, const CrashBox& b) {
    return x + halfWidth >= b.x && x - halfWidth < b.x + b.width;
}

}  // namespace

bool CGameControler::RectInRect(float a, float la, float b, float lb) {
    return (a >= b && a <= b + lb) || (a + la >= b && a + la <= b + lb) || (b >= a && b <= a + la) ||
           (b + lb >= a && b + lb <= a + la);
}

bool CGameControler::CheckInWall(float x, float y, float halfWidth, float height) {
    if (!m_pFrontground) return false;
    for (const MapObject& o : m_pFrontground->GetMapObjects()) {
        if (!BlocksLikeAWall(o)) continue;
        if (x + halfWidth < o.x || x - halfWidth > o.x + o.width) continue;
        if (!RectInRect(y, height, o.y, o.height)) continue;
        m_bOnObject = true;
        if (o.id != 19) return true;
        // A holding zone is never a wall: it ends the jumps near the bottom, else it holds a
        // falling hero up and slows him.
        if (m_fHeroY < kZoneFloor) {
            m_iJumps = kMaxJumps;
        } else if (m_fVy < 0) {
            m_fVy = 0;
            m_iJumps = 0;
            m_iSpeedDiv = 2;
            m_bHeldUp = true;
        }
    }
    for (const CrashBox& r : m_pFrontground->CrashRects()) {
        if (Across(x, halfWidth, r) && RectInRect(y, height, r.y, r.height)) return true;
    }
    for (const CrashBox& t : m_pFrontground->CrashTrias()) {
        if (!Across(x, halfWidth, t)) continue;
        if (RectInRect(y - t.y, height, 0, t.SurfaceAt(x))) return true;
    }
    return false;
}

bool CGameControler::MonsterWalksIntoWall(float fromX, float toX, float y, float halfWidth,
                                          float height) const {
    if (!m_pFrontground) return false;
    for (const MapObject& o : m_pFrontground->GetMapObjects()) {
        // The full-height walls that shut the way. The hero's shots stop in them, so a monster
        // inside one could not be hit while it hits him.
        if (!o.solid || (o.id != 0 && o.id != 10 && o.id != 16)) continue;
        if (!RectInRect(y, height, o.y, o.height)) continue;
        auto inside = [&](float x) { return x + halfWidth > o.x && x - halfWidth < o.x + o.width; };
        if (inside(toX) && !inside(fromX)) return true;
    }
    return false;
}

bool CGameControler::CheckCrash(float x, float& y, float halfWidth, float height, float lift, bool stopAtWall,
                                bool zonesBlock) {
    if (!m_pFrontground) return false;
    float top = -1;
    // 1. The first solid map object the body would stand in.
    for (const MapObject& o : m_pFrontground->GetMapObjects()) {
        if (!BlocksLikeAWall(o) || (o.id == 19 && !zonesBlock)) continue;
        if (x + halfWidth < o.x || x - halfWidth > o.x + o.width) continue;
        if (!RectInRect(y, height, o.y, o.height)) continue;
        if (o.id == 13) m_bOnObject = true;
        if (o.id == 19) return true;  // a holding zone cannot be walked into
        top = o.y + o.height + lift + kStandGap;
        break;
    }
    // 2. Else the first slope it would stand in; just above one, a walking body keeps to it.
    if (top < 0) {
        m_iSlopeMark = 0;
        for (const CrashBox& t : m_pFrontground->CrashTrias()) {
            if (!Across(x, halfWidth, t)) continue;
            const float base = t.y - kSlopeSink;
            const float surface = t.SurfaceAt(x);
            if (RectInRect(y - base, height, 0, surface)) {
                top = std::max(top, base + surface + lift + kStandGap);
                m_iSlopeMark = m_fVy >= -3 ? 1 : 0;
                break;
            }
            const float above = y - base - surface;
            if (above >= 0 && above < kSlopeSnap) m_iSlopeMark = (m_pMoveKeys[0] || m_pMoveKeys[1]) ? -1 : 0;
        }
    }
    // 3. Else the first rectangle it would stand in.
    if (top < 0) {
        for (const CrashBox& r : m_pFrontground->CrashRects()) {
            if (Across(x, halfWidth, r) && RectInRect(y, height, r.y, r.height)) {
                top = std::max(top, r.y + r.height + lift + kStandGap);
                break;
            }
        }
    }
    // 4. Free, a step climbed, or a wall.
    if (top <= 0) return false;
    if (top - y > 0 && top - y < kStepHeight) {
        y = top;
        return false;
    }
    if (stopAtWall) return true;
    y = top;
    return false;
}
