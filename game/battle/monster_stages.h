#pragma once
// The monster stages shared by monsters.cpp and monster_behaviour.cpp (not for other callers).

class CGameControler;
struct MonsterInfomation;

namespace monster_stages {

/// What one monster's step tells the pass: go on, its record went (the pass ends), the pass ends
/// here, or skip the tail of this monster's step.
enum class Step { Next, Removed, EndFrame, Skip };

/// The per-monster frame step of a live monster (after culling). `bestAim` is the auto-aim
/// distance found so far in this pass.
Step Behave(CGameControler& c, MonsterInfomation& m, float& bestAim);

/// Takes every armature of a record (body and parts) out of the hero's monster set.
void LeaveMonsterSet(MonsterInfomation& m);

/// True when the monster at (x, y) stands on ground (y is then snapped onto it).
bool StandsOnGround(CGameControler& c, float x, float& y);

}  // namespace monster_stages
