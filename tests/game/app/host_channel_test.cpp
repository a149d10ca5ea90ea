// The host command channel: outgoing texts, undelivered commands, vibration, incoming messages.

#include "engine/core/director.h"
#include "engine/host/host_bridge.h"
#include "game/menus/main_menu.h"
#include "game/menus/store_and_gifts.h"
#include "tests/game/app/app_fixture.h"

namespace {

// Needs no fixture, because the texts are built without a host or a running session.
TEST(PayServiceText, EveryOutgoingCommand) {
    EXPECT_EQ(PayService::QuitCommand(), "CommandID=99;");
    EXPECT_EQ(PayService::StartUpCommand(), "CommandID=101;");
    EXPECT_EQ(PayService::ComicCommand(), "CommandID=102;");
    EXPECT_EQ(PayService::PurchaseCommand(1032, 1, 99), "CommandID=250;Helmet=1032,1,99");
    EXPECT_EQ(PayService::MoreGamesCommand(), "CommandID=500;");
    struct Case {
        int level;
        bool hell;
        std::string text;
    };
    // LevelNumber turns an index into the number sent: 0 becomes 1 and 29 becomes 30, index 4 in
    // hell mode becomes 55, and the special index -2 becomes 31.
    for (const Case& c :
         {Case{-2, false, "CommandID=300;Level=31,0"}, Case{0, false, "CommandID=300;Level=1,0"},
          Case{4, true, "CommandID=300;Level=55,0"}, Case{29, false, "CommandID=300;Level=30,0"}})
        EXPECT_EQ(PayService::LevelCommand(PayService::LevelNumber(c.level, c.hell), 0), c.text) << c.level;
    // The second argument is passed through as the last number of the text.
    EXPECT_EQ(PayService::LevelCommand(55, 2), "CommandID=300;Level=55,2");
}

// A number that fails validation yields no command, and the call then only leaves a log line.
// Digits with a leading plus and hyphens are accepted.
TEST_F(AppTest, CustomerServiceNumberIsAValidatedSetting) {
    PayService::SetServicePhone(std::string());
    PayService::getInstance()->CallCustomerService();
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(h.logContains("no valid phone number"));
    // The three refusals differ: a semicolon and a further field, which would change the command's
    // structure; 23 digits, which is too long; and letters with a space.
    for (const char* bad : {"123;Level=1", "12345678901234567890123", "call me"}) {
        PayService::SetServicePhone(std::string(bad));
        EXPECT_EQ(PayService::CallPhoneCommand(), std::nullopt) << bad;
    }
    PayService::SetServicePhone(std::string("+86-400-123"));
    // The store's button must lead to the same command as CallCustomerService, so the setting
    // reaches both.
    StoreLayer store;
    store.OnTS(nullptr);
    EXPECT_EQ(Commands(), std::vector<std::string>{"CommandID=400;CallPhnoe=+86-400-123"});
}

// With the flag false not even the host method is looked up, hence the check on lookupCount as
// well as on the calls.
TEST_F(AppTest, FaspayWithoutSendDoesNothing) {
    PayService::getInstance()->Faspay("CommandID=99;", false);
    EXPECT_TRUE(h.host().calls().empty());
    EXPECT_EQ(h.host().lookupCount(), 0);
    EXPECT_TRUE(h.logLines().empty());
}

TEST_F(AppTest, FaspayLogsWhatItSendsAndWhatTheHostCannotTake) {
    PayService::getInstance()->Faspay("CommandID=500;", true);
    EXPECT_EQ(Commands(), std::vector<std::string>{"CommandID=500;"});
    EXPECT_TRUE(h.logContains("Find CommandBusinessFromCocos function!"));
    // From here the host reports the method as missing. The command is then logged with its text
    // instead of being recorded, so the count stays at 1.
    h.host().setAbsent(PayService::kCommandClass, PayService::kCommandMethod);
    PayService::getInstance()->Faspay("CommandID=99;", true);
    EXPECT_EQ(Commands().size(), 1u);
    EXPECT_TRUE(h.logContains("id ===================== CommandID=99;,购买失败"));
}

TEST_F(AppTest, ShakeMobileLogsWhetherTheHostCanVibrate) {
    PayService::getInstance()->ShakeMobile();
    EXPECT_TRUE(h.logContains("ShakeMobile has found!"));
    ASSERT_EQ(h.host().calls().size(), 1u);
    EXPECT_EQ(h.host().calls()[0].cls, "com/zr/vemlo/ruvo");
    h.host().setAbsent(PayService::kShakeClass, PayService::kShakeMethod);
    PayService::getInstance()->ShakeMobile();
    EXPECT_TRUE(h.logContains("ShakeMobile not found!"));
}

// hostMessage only queues the text; the pump installed here handles it during the next step. Code
// 101 sets both switches together, and value 0 also saves them, stops the music and silences the
// effects.
TEST_F(AppTest, IncomingMessagesAreHandledBetweenFramesOnTheGameThread) {
    GameApp::InstallHostMessagePump();
    h.run(engine::Scene::create());
    GameApp::AudioPlayBgm("MS/Music/begin.mp3", true);
    h.hostMessage("101;0");
    EXPECT_EQ(GameApp::s_VoiceOpen, 1) << "nothing happens before the next frame";
    h.step();
    EXPECT_EQ(GameApp::s_VoiceOpen, 0);
    EXPECT_EQ(GameApp::s_EffectOpen, 0);
    EXPECT_EQ(h.store().get("d"), "0");
    EXPECT_EQ(h.store().get("effect"), "0");
    EXPECT_FALSE(h.audio().isMusicPlaying());
    EXPECT_FLOAT_EQ(h.audio().effectsVolume(), 0);

    // Clearing the log first makes the later empty call list speak for the "on" message alone.
    h.audio().clearLog();
    h.hostMessage("101;1");
    h.step();
    EXPECT_EQ(GameApp::s_VoiceOpen, 1);
    EXPECT_EQ(GameApp::s_EffectOpen, 1);
    EXPECT_EQ(h.store().get("d"), "1");
    EXPECT_TRUE(h.audio().calls().empty()) << "switching on starts nothing";
}

// All messages waiting at a frame are reduced to one result before saving, so the cost of a burst
// does not grow with its length.
TEST_F(AppTest, ABurstOfSoundSwitchesCostsOneSaveAndTheExcessIsDropped) {
    GameApp::InstallHostMessagePump();
    h.run(engine::Scene::create());
    const int before = h.store().flushCount();
    // More than the queue holds, alternating; the last one that fits says "off".
    const size_t burst = engine::HostMessageQueue::kDefaultCapacity + 500;
    // Even positions say "on" and odd ones "off". The last message that fits is at position
    // capacity - 1, which says "off" as long as the capacity is even.
    for (size_t i = 0; i < burst; ++i) h.hostMessage(i % 2 == 0 ? "101;1" : "101;0");
    h.step();
    EXPECT_EQ(GameApp::s_VoiceOpen, 0);
    EXPECT_EQ(h.store().get("d"), "0");
    // Two flushes are one for "d" and one for "effect"; the single message below adds two more,
    // which makes 4.
    EXPECT_EQ(h.store().flushCount() - before, 2) << "one save of the two switches for the whole frame";
    EXPECT_TRUE(h.logContains("500 dropped while the queue was full"));

    h.hostMessage("101;1");
    h.step();
    EXPECT_EQ(h.store().get("d"), "1") << "the next frame's message is handled as usual";
    EXPECT_EQ(h.store().flushCount() - before, 4);
}

// GetPayContent is called directly, without queue or frames. The list covers other codes, a
// missing, empty or non-decimal value, an empty text, bare separators, a code of 300 digits that
// fits no integer type, and a valid message made too long by trailing spaces.
TEST_F(AppTest, IncomingMessagesThatChangeNothing) {
    for (const std::string& message :
         {std::string("102;3"), std::string("101"), std::string("101;"), std::string("101;x"),
          std::string("101;1e3"), std::string("7;0"), std::string(""), std::string(";;;"),
          std::string(300, '1') + ";0", "101;0" + std::string(300, ' ')}) {
        SCOPED_TRACE(message.substr(0, 20));
        // Both switches start at on in each round, so a message wrongly read as "off" would show.
        GameApp::s_VoiceOpen = 1;
        GameApp::s_EffectOpen = 1;
        GameApp::GetPayContent(message);
        EXPECT_EQ(GameApp::s_VoiceOpen, 1);
        EXPECT_EQ(GameApp::s_EffectOpen, 1);
        EXPECT_FALSE(h.store().has("d"));
    }
    GameApp::GetPayContent("0101;0");  // a leading zero is still the decimal 101
    EXPECT_EQ(GameApp::s_VoiceOpen, 0);
}

// The whole list of commands is compared, so opening the menu must send nothing by itself and the
// button exactly one text.
TEST_F(AppTest, MainMenuButtonsSendTheirCommands) {
    GameApp::s_FirstLogin = 30;
    h.run(engine::Scene::create());
    ccbLoginMenu::CreateScene();
    ASSERT_NE(ccbLoginMenu::s_pLogin, nullptr);
    ccbLoginMenu::s_pLogin->OnDxMore(nullptr);
    EXPECT_EQ(Commands(), std::vector<std::string>{"CommandID=500;"});
}

}  // namespace
