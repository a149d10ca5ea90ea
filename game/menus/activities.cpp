#include "game/menus/activities.h"

ActivityLayer::ActivityLayer() {
    setVisible(false);
    AddSelector("OnBack", [this](engine::Ref* sender) { OnBack(sender); });
}

void ActivityLayer::Appear() {
    setVisible(true);
}

void ActivityLayer::OnBack(engine::Ref*) {
    setVisible(false);
}
