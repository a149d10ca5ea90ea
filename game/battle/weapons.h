#pragma once
// Weapons, shots and grenades: the attack records of the hero and the spent casings. The records
// are owned by the controller's lists; their fields come with the weapons work.

namespace engine {
class Node;
}

/// One live attack of the hero (a swing, a shot, a blast), owned by CGameControler::m_vAttacks.
struct AttackingObject {
    engine::Node* node = nullptr;  ///< its picture (owned by the map's tree), or null
};

/// One spent casing, owned by the controller's casing list.
struct Shells {
    engine::Node* node = nullptr;  ///< its picture (owned by the map's tree), or null
};
