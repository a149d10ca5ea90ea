#include "game/story/comic.h"

#include "engine/core/actions.h"
#include "engine/nodes/sprite.h"
#include "game/app/game_app.h"
#include "game/app/pay_service.h"
#include "game/story/first_login.h"

bool ComicLayer::m_bCanPress = false;

ComicLayer::ComicLayer() {
    setBackKeyEnabled(true);
    GameApp::AudioPlayBgm("MS/Music/begin.mp3", true);
}

engine::RefPtr<engine::Scene> ComicLayer::CreateScene(bool) {
    engine::RefPtr<ComicLayer> layer = engine::makeRef<ComicLayer>();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer, -1);
    m_bCanPress = false;
    if (GameApp::s_FirstLogin != 0) {
        // A player who has been here before may skip the comic; the hint pulses in the corner.
        m_bCanPress = true;
        if (engine::RefPtr<engine::Sprite> hint = engine::Sprite::create("firstloading/dianji1.png")) {
            hint->setPosition(700, 420);
            hint->setScale(0.8f);
            scene->addChild(hint, 100, kTapHintTag);
            hint->runAction(engine::repeatForever(
                engine::sequence(engine::scaleTo(1.0f, 1.2f), engine::scaleTo(1.0f, 0.8f))));
        }
    }
    ComicLayer* comic = layer.get();
    comic->scheduleOnce(
        "touch", [comic](float) { comic->setTouchEnabled(true); }, 0.1f);
    comic->scheduleOnce(
        "end", [comic](float) { comic->Over(); }, kComicSeconds);
    PayService::getInstance()->Faspay(PayService::ComicCommand(), true);
    return scene;
}

void ComicLayer::onTouchesBegan(const std::vector<engine::Touch>&) {
    if (!m_bCanPress || m_bOver) return;
    setTouchEnabled(false);
    Over();
}

void ComicLayer::Over() {
    if (m_bOver) return;
    m_bOver = true;
    m_bCanPress = false;
    unschedule("end");
    if (GameApp::s_FirstLogin <= 15) {
        PayService::getInstance();
        GameApp::DataInit();
        GameApp::AudioInit2();
    }
    GameApp::ChangeScene(CFirstLogin::CreateScene(true, false).get(), kTransitionFade, 1);
}
