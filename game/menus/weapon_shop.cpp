#include "game/menus/weapon_shop.h"

NewShop::NewShop() {
    setVisible(false);
    AddSelector("OnBack", [this](engine::Ref* sender) { OnBack(sender); });
}

void NewShop::Appear() {
    setVisible(true);
    RunTimeline("Default Timeline");
}

void NewShop::OnBack(engine::Ref*) {
    setVisible(false);
}
