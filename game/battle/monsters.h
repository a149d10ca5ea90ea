#pragma once
// Monster records and flying body parts, owned by the controller's lists; their fields come with
// the monster work.

namespace engine {
class Node;
}

/// One live monster, owned by CGameControler::m_vMonsters.
struct MonsterInfomation {
    engine::Node* armature = nullptr;  ///< its body (owned by the map's tree), or null
};

/// One flying body part or thrown object, owned by CGameControler::m_vChoppers.
struct Chopper {
    engine::Node* node = nullptr;  ///< its picture (owned by the map's tree), or null
};
