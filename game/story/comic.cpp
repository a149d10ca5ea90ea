/*
 * Plays the armatures of kParts as a chain that finishes in the change of scene to CFirstLogin.
 * CreateScene builds layer and scene, and init starts the first part; from then on StartPart hooks
 * the armature's frame events to OnFrameEvent, which ends that part and starts the next. The last
 * event and a permitted tap both restore the time scale and meet in Over, where m_bOver stops a
 * second run. m_iPart ties the steps together: it selects the event that counts and the armature
 * that StateToJson reports.
 */
#include "game/story/comic.h"

#include <nlohmann/json.hpp>

#include "engine/app/dump_sections.h"
#include "engine/armature/armature_data_manager.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/app/pay_service.h"
#include "game/story/first_login.h"

bool ComicLayer::m_bCanPress = false;
ComicLayer* ComicLayer::s_current = nullptr;

// OnFrameEvent compares the last column exactly with what the animation emits. If the two differ,
// the comic stays on that part until a tap is allowed to end it; part 1, for instance, hands over
// on "111".
const ComicLayer::Part ComicLayer::kParts[kPartCount] = {
    {"startanim/NewAnimation2/NewAnimation2.ExportJson", "NewAnimation2", 480, 125, "startplay1", "111"},
    {"startanim/NewAnimation3/NewAnimation3.ExportJson", "NewAnimation3", 550, 190, "startplay2", "222"},
    {"startanim/NewAnimation4/NewAnimation4.ExportJson", "NewAnimation4", 420, 190, "startplay3", "333"},
    {"startanim/NewAnimation/NewAnimation.ExportJson", "NewAnimation", 480, 230, "startplay4", "444"},
    {"startanim/NewAnimation5/NewAnimation5.ExportJson", "NewAnimation5", 440, 170, "startplay5", "555"},
};

namespace {
[[maybe_unused]] const bool s_comicDumpRegistered = engine::registerDumpSection("comic", [] {
    ComicLayer* comic = ComicLayer::Current();
    return comic ? comic->StateToJson() : nlohmann::json();
});
}  // namespace

ComicLayer::ComicLayer() {
    setBackKeyEnabled(true);
    GameApp::AudioPlayBgm("MS/Music/begin.mp3", true);
    s_current = this;
}

ComicLayer::~ComicLayer() {
    if (s_current == this) s_current = nullptr;
    // A comic torn down before its end must not leave the whole game at 90 % speed, nor its data
    // registered.
    if (m_bScaled) engine::director().setTimeScale(1.0f);
    // A tap ends the comic without EndPart, so the data of the part on screen is still registered
    // here. Parts that handed over normally fail hasFile and are passed over.
    for (int i = 0; i < kPartCount; ++i)
        if (engine::armatureData().hasFile(kParts[i].dataFile))
            engine::armatureData().removeFile(kParts[i].dataFile);
}

engine::RefPtr<engine::Scene> ComicLayer::CreateScene(bool) {
    engine::RefPtr<ComicLayer> layer = engine::makeRef<ComicLayer>();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    layer->m_pScene = scene.get();
    layer->init();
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
    PayService::getInstance()->Faspay(PayService::ComicCommand(), true);
    return scene;
}

bool ComicLayer::init() {
    engine::director().setTimeScale(kComicTimeScale);
    m_bScaled = true;
    StartPart(0, this);
    return true;
}

// m_iPart is set before anything can fail, so that the event sent in place of a missing part
// matches in OnFrameEvent. A failed addFile is only logged; what decides is whether the armature
// can be created and played.
void ComicLayer::StartPart(int index, engine::Node* parent) {
    const Part& part = kParts[index];
    m_iPart = index;
    if (!engine::armatureData().addFile(part.dataFile))
        engine::log("comic: part %d (%s) cannot be loaded", index + 1, part.dataFile);
    engine::RefPtr<engine::Armature> armature = engine::Armature::create(part.armature);
    if (!armature || !armature->animation().play(part.movement)) {
        // A part that cannot play must not hold the comic up: go on as if it had handed over.
        engine::log("comic: part %d (%s) does not play, going on", index + 1, part.armature);
        // Sent through a timer, not called directly, so that StartPart returns first. With a
        // direct call, a comic missing all its parts would run through to Over inside init, before
        // CreateScene has finished building the scene.
        scheduleOnce(
            "missingPart", [this, event = std::string(part.event)](float) { OnFrameEvent(event); }, 0.0f);
        return;
    }
    armature->setPosition(part.x, part.y);
    armature->animation().setFrameEventCallback([this](engine::Armature&, const std::string&,
                                                       const std::string& event, int,
                                                       int) { OnFrameEvent(event); });
    m_pArmature[index] = armature.get();
    if (parent) parent->addChild(armature);
}

void ComicLayer::EndPart(int index) {
    engine::armatureData().removeFile(kParts[index].dataFile);
    // The entry is null for a part that never got an armature; then only its data is removed.
    if (engine::Armature* armature = m_pArmature[index]) {
        m_pArmature[index] = nullptr;
        armature->removeFromParent();
    }
}

void ComicLayer::OnFrameEvent(const std::string& event) {
    // Each part's event is handled once, and only while the comic runs; a skipped comic keeps its
    // picture during the fade but starts nothing more.
    if (m_bOver || m_iPart < 0 || event != kParts[m_iPart].event) return;
    const int part = m_iPart;
    if (part + 1 < kPartCount) {
        EndPart(part);
        engine::director().purgeUnusedTextures();
        StartPart(part + 1, m_pScene ? static_cast<engine::Node*>(m_pScene) : this);
        return;
    }
    EndPart(part);
    m_iPart = -1;
    engine::director().setTimeScale(1.0f);
    // Keeps the destructor, which runs once the scene is being replaced, from resetting a time
    // scale that the next scene may have set.
    m_bScaled = false;
    Over();
}

void ComicLayer::onTouchesBegan(const std::vector<engine::Touch>&) {
    if (!m_bCanPress || m_bOver) return;
    // The first accepted tap withdraws the permission and switches touches off, so further taps
    // during the fade do nothing.
    m_bCanPress = false;
    setTouchEnabled(false);
    engine::director().setTimeScale(1.0f);
    m_bScaled = false;
    Over();
}

void ComicLayer::Over() {
    if (m_bOver) return;
    m_bOver = true;
    m_bCanPress = false;
    // CFirstLogin::Over draws the line between tutorial and main menu at the same 15. With
    // s_FirstLogin at 0 or 15 the initial data is written here; at 16 this is skipped and the
    // stored profile is left for FirstLoad to read.
    if (GameApp::s_FirstLogin <= 15) {
        PayService::getInstance();
        GameApp::DataInit();
        GameApp::AudioInit2();
    }
    GameApp::ChangeScene(CFirstLogin::CreateScene(true, false).get(), kTransitionFade, 1);
}

void ComicLayer::describe(nlohmann::json& out) const {
    engine::Layer::describe(out);
    out["comic"] = StateToJson();
}

nlohmann::json ComicLayer::StateToJson() const {
    nlohmann::json j;
    // Parts count from 1 in the dump: index 0 is written as 1, while -1 stays -1. The armature
    // fields are left out when the current part has no armature.
    j["part"] = m_iPart < 0 ? -1 : m_iPart + 1;
    j["over"] = m_bOver;
    j["canPress"] = m_bCanPress;
    j["timeScale"] = engine::director().timeScale();
    if (m_iPart >= 0 && m_pArmature[m_iPart]) {
        const engine::Armature& a = *m_pArmature[m_iPart];
        j["armature"] = a.name();
        j["movement"] = a.animation().movementName();
        j["frame"] = a.animation().currentFrame();
        j["frames"] = a.animation().durationFrames();
    }
    return j;
}
