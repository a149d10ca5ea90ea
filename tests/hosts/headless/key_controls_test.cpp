// The keyboard stand-in for the on-screen controls: the touches it makes.
#include <gtest/gtest.h>

#include "engine/core/layer.h"
#include "engine/testing/harness.h"
#include "hosts/headless/key_controls.h"

namespace {

// Writes down every touch it sees ("began 1003 740,55").
class TouchLog : public engine::Layer {
  public:
    std::vector<std::string> events;
    void record(const char* what, const std::vector<engine::Touch>& touches) {
        for (const auto& t : touches)
            events.push_back(std::string(what) + " " + std::to_string(t.id) + " " +
                             std::to_string(static_cast<int>(t.location.x)) + "," +
                             std::to_string(static_cast<int>(t.location.y)));
    }
    void onTouchesBegan(const std::vector<engine::Touch>& t) override { record("began", t); }
    void onTouchesMoved(const std::vector<engine::Touch>& t) override { record("moved", t); }
    void onTouchesEnded(const std::vector<engine::Touch>& t) override { record("ended", t); }
};

class KeyControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto scene = engine::Scene::create();
        log = engine::makeRef<TouchLog>();
        log->setTouchEnabled(true);
        scene->addChild(log);
        harness.run(scene);
    }
    std::vector<std::string> take() {
        harness.step();
        auto e = log->events;
        log->events.clear();
        return e;
    }
    engine::Harness harness;
    engine::RefPtr<TouchLog> log;
    hosts::KeyControls keys;
};

TEST_F(KeyControlsTest, ButtonsAreTouchesHeldAtTheirCentres) {
    struct Case {
        const char* key;
        const char* at;
    };
    const Case cases[] = {{"j", "740,55"}, {"k", "757,155"}, {"l", "660,120"}, {"h", "550,35"},
                          {"u", "640,35"}, {"i", "35,310"},  {"o", "30,220"}};
    for (const Case& c : cases) {
        auto key = hosts::controlKeyByName(c.key);
        ASSERT_TRUE(key) << c.key;
        keys.press(*key);
        auto began = take();
        ASSERT_EQ(began.size(), 1u) << c.key;
        EXPECT_EQ(began[0].substr(0, 6), "began ");
        EXPECT_NE(began[0].find(c.at), std::string::npos) << began[0];
        keys.release(*key);
        auto ended = take();
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended[0], "ended" + began[0].substr(5));
    }
}

TEST_F(KeyControlsTest, WalkKeysShareOneJoystickTouch) {
    using hosts::ControlKey;
    // The joystick centres itself where a touch begins: the walk begins at the centre and pushes.
    // Left is tilted by a point, since a knob exactly left of the centre asks for nothing.
    keys.press(ControlKey::Left);
    EXPECT_EQ(take(), (std::vector<std::string>{"began 1000 90,80", "moved 1000 45,81"}));
    keys.press(ControlKey::Right);  // the newer direction wins while both are held
    EXPECT_EQ(take(), std::vector<std::string>{"moved 1000 135,80"});
    keys.press(ControlKey::Left);  // A as well as the left arrow
    EXPECT_EQ(take(), std::vector<std::string>{"moved 1000 45,81"});
    keys.release(ControlKey::Left);  // one of the two left keys: still held
    EXPECT_TRUE(take().empty());
    keys.releaseAll();
    EXPECT_EQ(take(), std::vector<std::string>{"ended 1000 45,81"});
    keys.release(ControlKey::Right);  // releasing what is not held does nothing
    EXPECT_TRUE(take().empty());
}

TEST_F(KeyControlsTest, EscapeIsTheBackKey) {
    struct Back : engine::Layer {
        int presses = 0;
        void onBackKey() override { ++presses; }
    };
    auto back = engine::makeRef<Back>();
    back->setBackKeyEnabled(true);
    harness.scene()->addChild(back);
    keys.press(*hosts::controlKeyByName("Esc"));
    keys.press(hosts::ControlKey::Back);  // still held: no second press
    harness.step();
    EXPECT_EQ(back->presses, 1);
    EXPECT_TRUE(log->events.empty());
}

}  // namespace
