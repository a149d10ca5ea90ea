// The hero's monster operations: preloading the monster armatures a map uses, creating a monster's
// body, and the monster set (every monster armature, paused and resumed with the hero).
#include <algorithm>
#include <string>

#include "engine/armature/armature_data_manager.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/platform/log.h"
#include "engine/tilemap/tile_map.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/data/resource_catalogue.h"

namespace {

// Kinds that have no files are skipped silently, so callers need not test first.
void RegisterKind(int kind) {
    if (!catalogue::IsMonsterKind(kind)) return;
    const catalogue::MonsterKindFiles& f = catalogue::MonsterFiles(kind);
    engine::armatureData().addFile(f.texture, f.sheet, f.animation);
}

void AddSheet(const std::string& base) {
    engine::spriteFrames().addSpriteFramesWithFile(base + ".plist");
}

// A kind and the extra files and kinds it brings.
void Preload(int kind) {
    // The kind's own files come first, then the extras its case adds. Kinds without a case need
    // nothing more.
    RegisterKind(kind);
    switch (kind) {
        case 5:
            AddSheet("Monster/jsboss1dz1");
            RegisterKind(4);  // its rock rain
            break;
        case 8:
            for (int i = 1; i <= 3; ++i) {
                const std::string base = "Monster/jsboss2_" + std::to_string(i);
                // Each part is an armature of its own with three files sharing one base name, such
                // as Monster/jsboss2_1 with .png, .plist and .json.
                engine::armatureData().addFile(base + ".png", base + ".plist", base + ".json");
            }
            break;
        case 12:
            AddSheet("Monster/jsboss3_2");
            AddSheet("Monster/jsboss3_3");
            break;
        case 13:
            AddSheet("Monster/jsboss4_2");
            AddSheet("Monster/jsboss4_3");
            break;
        case 14:
            AddSheet("Monster/jsboss5_2");
            // RegisterKind loads only a kind's own files, without the extras of Preload. That is
            // enough here, because none of these kinds has a case in this switch.
            for (int k : {16, 2, 3, 7, 15}) RegisterKind(k);  // what it summons
            break;
        case 17:
            AddSheet("Monster/jsboss6_2");
            break;
        default:
            break;
    }
}

}  // namespace

// Goes through the map's spawn objects and preloads each kind once, however many monsters of it
// are placed.
void CHero::InitMonster() {
    CFrontground* front = m_pOwner ? m_pOwner->m_pFrontground : nullptr;
    if (!front) return;
    bool seen[kMonsterKinds] = {};
    const bool escort = m_pOwner->m_iLevelType == 2;
    for (const engine::PropertyMap& o : front->GetSpawnGroup()->objects()) {
        const int id = o.intForKey("id");
        // Escort maps keep the kind in the last two digits of the id, counted from 1: 305 gives 5
        // - 1 = 4.
        const int kind = escort ? id % 100 - 1 : SpawnKindFromId(id);
        // The validity test must come first, because kind is then used as an index into seen. An
        // id of 300 on an escort map gives -1.
        if (!IsMonsterKindValid(kind) || seen[kind]) continue;
        seen[kind] = true;
        Preload(kind);
    }
}

engine::RefPtr<engine::Armature> CFlashControl::CreateMonster(int kind, float x, float y,
                                                              engine::Node* world) {
    // Callers must be ready for null, which also comes back when the armature cannot be created.
    if (!IsMonsterKindValid(kind)) return nullptr;
    // A kind nobody preloaded (a summon, a test) is registered on first use.
    Preload(kind);
    engine::RefPtr<engine::Armature> body = engine::Armature::create(MonsterCatalogue(kind).armature);
    if (!body) return nullptr;
    body->setPosition(x, y);
    // Without a world the body is not attached to anything, and the returned reference is the
    // caller's to keep.
    if (world) world->addChild(body, 3, -1);
    // Enters the body in the hero's set, so PauseMonster and ResumeMonster reach it.
    if (m_pHero) m_pHero->SetMonster(body.get());
    return body;
}

// Null and armatures already in the set are ignored, so each is held once and a single
// RemoveMonster is enough to drop it.
void CHero::SetMonster(engine::Armature* armature) {
    if (!armature) return;
    if (std::find(m_vMonsterSet.begin(), m_vMonsterSet.end(), engine::RefPtr<engine::Armature>(armature)) !=
        m_vMonsterSet.end())
        return;
    m_vMonsterSet.emplace_back(armature);
}

// Only drops the set's reference; the armature is not taken off the map. One that is not in the
// set changes nothing.
void CHero::RemoveMonster(engine::Armature* armature) {
    auto it =
        std::find_if(m_vMonsterSet.begin(), m_vMonsterSet.end(),
                     [armature](const engine::RefPtr<engine::Armature>& a) { return a.get() == armature; });
    if (it != m_vMonsterSet.end()) m_vMonsterSet.erase(it);
}

// With remove set, the armatures are taken off the map before the references are dropped.
// Otherwise only the set is emptied, and what is on the map stays there.
void CHero::ClearMonster(bool remove) {
    if (remove)
        for (auto& a : m_vMonsterSet) a->removeFromParent(true);
    m_vMonsterSet.clear();
}

// Reaches only armatures still in the set; one dropped by RemoveMonster or ClearMonster is no
// longer paused or resumed from here.
void CHero::PauseMonster() {
    for (auto& a : m_vMonsterSet) a->pauseSchedulerAndActions();
}

void CHero::ResumeMonster() {
    for (auto& a : m_vMonsterSet) a->resumeSchedulerAndActions();
}
