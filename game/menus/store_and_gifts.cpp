#include "game/menus/store_and_gifts.h"

#include "game/app/pay_service.h"

StoreLayer::StoreLayer() {
    setVisible(false);
    AddSelector("OnBack", [this](engine::Ref* sender) { OnBack(sender); });
    AddSelector("OnTS", [this](engine::Ref* sender) { OnTS(sender); });
}

void StoreLayer::Appear() {
    setVisible(true);
}

void StoreLayer::OnBack(engine::Ref*) {
    setVisible(false);
    if (m_OnClose) m_OnClose();
}

void StoreLayer::OnTS(engine::Ref*) {
    PayService::getInstance()->CallCustomerService();
}

GiftLayer::GiftLayer() {
    setVisible(false);
    AddSelector("OnBack", [this](engine::Ref* sender) { OnBack(sender); });
    AddSelector("OnCallPhone", [this](engine::Ref* sender) { OnCallPhone(sender); });
}

void GiftLayer::Appear() {
    setVisible(true);
}

void GiftLayer::OnBack(engine::Ref*) {
    setVisible(false);
}

void GiftLayer::OnCallPhone(engine::Ref*) {
    PayService::getInstance()->CallCustomerService();
}
