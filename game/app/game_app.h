#pragma once
// The one application object. Its static members hold the player profile for the whole process
// (every screen reads and changes them directly and saves what it changed at once) and, in the
// application shell's part of the class, start-up, scene switching and audio.

#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Scene;
}

/// Scene transitions of GameApp::ChangeScene (only 4, a one-second fade, is used by the game).
enum eTransition {
    kTransitionProgressHorizontal = 0,  ///< progress wipe, horizontal
    kTransitionProgressVertical = 1,    ///< progress wipe, vertical
    kTransitionNone = 2,                ///< no transition: ChangeScene returns without changing anything
    kTransitionProgressInOut = 3,       ///< progress wipe from the centre outwards
    kTransitionFade = 4,                ///< cross-fade through black
};

/// The application: the player profile (static, lives for the whole process) and the application shell.
class GameApp {
  public:
    // ---------------------------------------------------------------------------------------------
    // Player profile (definitions in game/data/profile.cpp)
    // ---------------------------------------------------------------------------------------------

    /// Per-level arrays hold this many entries (only 0..29 are playable levels).
    static constexpr int kLevelSlots = 36;
    /// Per-weapon arrays hold this many entries (weapon index 0..22).
    static constexpr int kWeaponCount = 23;
    /// Achievement arrays hold this many entries (achievement id k uses index k - 1).
    static constexpr int kAchieveSlots = 65;
    /// Highest upgrade level of a weapon.
    static constexpr int kMaxWeaponLevel = 5;

    /// Tutorial progress step, key "f"; 0 on a fresh install.
    static int s_FirstLogin;
    /// Gold, key "a".
    static int s_Money;
    /// Medals (the second currency), key "b".
    static int s_Medal;
    /// Grenades owned, key "c".
    static int s_GrenadeNum;
    /// Music switch (1 on), key "d".
    static int s_VoiceOpen;
    /// Sound-effect switch (1 on), key "effect".
    static int s_EffectOpen;
    /// Heal boxes owned, key "e".
    static int s_Healbox;
    /// Invincibility items owned, key "no".
    static int s_Nohurt;
    /// Skill items owned, key "_s2".
    static int m_Sell2;
    /// Normal level open (1), keys "g0".."g35".
    static int s_LevelOpen[kLevelSlots];
    /// Normal level grade (0 not graded, 1..5), keys "h0".."h35".
    static int s_LevelStar[kLevelSlots];
    /// Hell level open (1), keys "hellg0".."hellg35".
    static int s_HellLevelOpen[kLevelSlots];
    /// Hell level grade, keys "hellh0".."hellh35".
    static int s_HellLevelStar[kLevelSlots];
    /// Per-level achievement flag "perfect", keys "v0".."v35".
    static int s_LevelPerfect[kLevelSlots];
    /// Per-level achievement flag "unfire", keys "w0".."w35".
    static int s_LevelUnfire[kLevelSlots];
    /// Per-level key flag kept with the level results, keys "x0".."x35".
    static int s_LevelKey[kLevelSlots];
    /// Per-level achievement flag, keys "bd0".."bd35".
    static int s_LevelHero2[kLevelSlots];
    /// Per-level achievement flag, keys "be0".."be35".
    static int s_LevelHero3[kLevelSlots];
    /// Rounds owned per weapon (including the loaded clip), keys "i0".."i22".
    static int s_BulletNum[kWeaponCount];
    /// Upgrade level per weapon (0..5), keys "j0".."j22".
    static int s_WeaponLevel[kWeaponCount];
    /// Weapon owned (1), keys "k0".."k22".
    static int s_WeaponOwn[kWeaponCount];
    /// Weapon unlocked for sale (1), keys "clock0".."clock22".
    static int s_WeaponClock[kWeaponCount];
    /// Weapons in the hero's slots (-1 empty): 0 special weapon, 1 gun; keys "l0".."l2".
    static int s_WeaponUse[3];
    /// Equipment slots of the bag (0 locked, 1 open and empty, >= 2 weapon index), keys "equip0".."equip5".
    static int s_WeaponEquip[6];
    /// Weapon selected at the start of a battle, key "use_".
    static int use_weaponindex;
    /// Hero variant (only 0 is ever stored), key "_g".
    static int s_HeroType;
    /// Hero parts still to be found, key "bb".
    static int s_Hero3;
    /// Hero part found (1), keys "bc0".."bc5".
    static int s_Hero3Array[6];
    /// Achievement reward claimed (1), keys "m0".."m64".
    static int s_Achieve[kAchieveSlots];
    /// Achievement progress counter, keys "n0".."n64".
    static int s_AchieveNum[kAchieveSlots];
    /// Achievement completion already announced (1), keys "sa_0".."sa_64".
    static int s_ShowAchieve[kAchieveSlots];
    /// Skill energy: element 0 is carried between battles (key "o0"), element 1 lives for the run only.
    static int s_SkillEnergy[2];
    /// Monsters killed in all battles, key "z".
    static int s_KillMonster;
    /// Daily sign-in: day claimed (1), keys "day_0".."day_6".
    static int loginReward[7];
    /// Weapon gift received (1), keys "gift_0".."gift_6".
    static int s_Getgift[7];
    /// Big gift received (1), keys "biggift_0".."biggift_1".
    static int s_Biggift[2];
    /// Newcomer, bundle and item gift obtained (1), keys "randgift_0".."randgift_2".
    static int s_Randgift[3];
    /// Upgrade feature guide: 0 not yet due, 1 due, 2 done; key "up_function".
    static int up_function;
    /// Heal-box feature guide: 0 not yet due, 1 due, 2 done; key "health_function".
    static int health_function;
    /// VIP flag, key "_e", read at start only (1: gold picked up in battle counts double).
    static int s_VIP;

    /// Normal (0) or hell (1) mode of the level map; lives for the run only.
    static int levels_state;
    /// Pending weapon unlocks, weapon indices separated by "|"; lives for the run only.
    static std::string islockid;

    /// Clip size per weapon index (never changed).
    static const int ClipNum[kWeaponCount];

    /// Damage of weapon w at its current upgrade level (0 for weapons 2 and 13 and for bad indices).
    static int WeaponDamage(int w);
    /// Fire speed of weapon w (independent of the level; 0 for a bad index).
    static int WeaponSpeed(int w);
    /// Index of the gun picture of weapon p among the displays of the hero's arm bone, -1 for none.
    static int WeaponIndex(int p);

    /// Adds to the gold, saturating at 0 and INT32_MAX (does not save).
    static void AddMoney(int64_t delta);
    /// Adds to the medals, saturating at 0 and INT32_MAX (does not save).
    static void AddMedal(int64_t delta);

    /// Reads only the tutorial step "f" (start-up reads nothing else before the first-load step).
    static void LoadFirstLogin();
    /// Reads every stored field and puts each value outside its field's domain back in range.
    static void LoadAll();
    /// Puts every profile field back to its value before anything is read (process start).
    static void ResetProfile();

    /// Saves "a"; a negative gold is first set to 0.
    static void SaveMoney();
    /// Saves "b".
    static void SaveMedal();
    /// Saves "_s2".
    static void SaveSkill();
    /// Saves "no".
    static void SaveNohurt();
    /// Saves "e".
    static void SaveHealBox();
    /// Saves "c".
    static void SaveGrenade();
    /// Saves "_s2", "no", "e", "c", "a", "b".
    static void SaveGetGift();
    /// Saves "d", "effect".
    static void SaveVoice();
    /// Saves "use_".
    static void SaveUseWeapon();
    /// Saves "up_function".
    static void SaveUpFunction();
    /// Saves "health_function".
    static void SaveHealthFunction();
    /// Saves "f".
    static void SaveGuide();
    /// Saves level i: "g" i, "g" i+1, "h" i, "v" i, "w" i, "x" i, "bd" i, "be" i.
    static void SaveLevel(int i);
    /// Saves hell level i: "hellg" i, "hellg" i+1, "hellh" i.
    static void SaveHellLevel(int i);
    /// Saves every achievement progress counter "n".
    static void SaveAchievement();
    /// Saves achievement i: "m" i, "n" i, "sa_" i, "b".
    static void SaveAchievement(int i);
    /// Saves "sa_" i.
    static void SaveShowAchievement(int i);
    /// Saves "i", "j", "k", "clock" for every weapon.
    static void SaveWeapon();
    /// Saves weapon i: "j" i, "k" i, "clock" i, "a", "b".
    static void SaveWeapon(int i);
    /// Saves "i" i, "a".
    static void SaveBullet(int i);
    /// Saves "equip0".."equip5".
    static void SaveEquip();
    /// Saves "clock0".."clock22".
    static void SaveClock();
    /// Saves "day_" i with the value 1 (the field in memory is left as it is).
    static void SaveDayReward(int i);
    /// Saves "day_0".."day_6" from loginReward (the argument is not used).
    static void ReatartDayReward(int i);
    /// Saves "gift_" i with the value 1.
    static void SaveGift(int i);
    /// Saves "biggift_0".."biggift_1".
    static void SaveBigGift();
    /// Saves "randgift_0".."randgift_2".
    static void SaveRandGift();
    /// Saves "time" = text (the date of the last daily sign-in claim).
    static void SaveTime(const std::string& text);
    /// Saves "flip_time" = text (the date of the last daily card flip).
    static void SaveDayFlip(const std::string& text);
    /// The stored "time", or "" when it is missing or not a "YYYY-D" date.
    static std::string LoadTime();
    /// The stored "flip_time", or "" when it is missing or not a "YYYY-D" date.
    static std::string LoadDayFlip();
    /// Saves the status group written after a battle and by the gift layer.
    static void SaveStatus();
    /// Saves every stored field (except "_e"), all in one transaction.
    static void SaveAll();
    /// Writes the initial profile of a fresh install.
    static void SaveInit();
    /// After the intro comic: on a fresh install ("f" = 0) writes the initial profile and the name.
    static void DataInit();
    /// The first-load step: reads the profile, or on a fresh install writes the initial one.
    static void DataInit2();

    /// Every stored field under its own name (arrays as JSON arrays), for state dumps.
    static nlohmann::json ProfileToJson();

    // ---------------------------------------------------------------------------------------------
    // Application shell: start-up, scene switching and audio (m_voice, ChangeScene, Audio...).
    // Added here by the application shell; keep engine node types out of the profile above.
    // (definitions in game/app/start_up.cpp, scene_switch.cpp, audio.cpp, host_messages.cpp)
    // ---------------------------------------------------------------------------------------------

    /// The one application object; the host entry creates it and keeps it for the whole process.
    GameApp();
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;
    /// The live application object, or null before the host created one.
    static GameApp* sharedApp();

    /// Start-up, once: screen, random seed, tutorial step, command 101, then the intro comic runs
    /// as the first scene. Returns true (start-up cannot fail; missing content is logged).
    bool applicationDidFinishLaunching();
    /// Going to the background: stops the frame loop, pauses the music and every effect.
    void applicationDidEnterBackground();
    /// Coming back: restarts the frame loop, resumes the music and every effect (whatever the switches).
    void applicationWillEnterForeground();

    /// Replaces the running scene by `scene` at once (null does nothing); the running scene's
    /// actions stop and its timers pause first, and unused textures are dropped.
    static void ChangeScene(engine::Scene* scene);
    /// The same through a transition of kind `kind` (eTransition) lasting `seconds`. Kind 2 and
    /// kinds outside 0..4 return before anything is touched, so the running scene goes on running.
    static void ChangeScene(engine::Scene* scene, int kind, float seconds);

    /// Effects volume remembered while the music switch mutes the effects (AudioSetVoice).
    static float m_voice;
    /// Preloads the menu and level music (seven files, in a fixed order).
    static void AudioInit1();
    /// Preloads the second level's first track.
    static void AudioInit2();
    /// Plays background music when the music switch is on (effects volume back to m_voice first).
    static void AudioPlayBgm(const std::string& file, bool loop);
    /// Stops the music and every effect and silences the effects.
    static void AudioStopBgm();
    /// Stops only the background music.
    static void AudioStopB();
    /// Pauses every effect and the music.
    static void AudioPause();
    /// Resumes every effect and the music when the music switch is on.
    static void AudioResume();
    /// Plays an effect once when the effect switch is on; its sound id, or -1 when switched off.
    static int AudioPlayEffect(const std::string& file);
    /// Does nothing (effects are never stopped one by one).
    static void AudioStopEffect(int id);
    /// Applies the music switch to the effects volume (on: m_voice; off: remember it, then 0).
    static void AudioSetVoice();
    /// Flips the music switch and applies it with AudioSetVoice.
    static void AudioSwitch();
    /// The settings' effect switch: on resumes the effects at m_voice, off stops and silences them;
    /// saves the switches.
    static void StopEffect(bool on);
    /// The settings' music switch: on restarts the music at volume 0.5, off stops it at volume 0;
    /// saves the switches.
    static void StopMusic(bool on);

    /// Incoming host messages longer than this many bytes are refused unread.
    static constexpr size_t kMaxHostMessageBytes = 256;
    /// Handles one incoming host message ("101;0" sound off, "101;1" on, "102;n" accepted, others
    /// ignored). Runs only on the game thread: the host entry posts to engine::hostMessages() and
    /// the frame loop delivers between frames.
    static void GetPayContent(const std::string& text);
    /// Registers the delivery of engine::hostMessages() to GetPayContent with the director (start-up
    /// does it; again after a director reset). Returns the input pump's id.
    static int InstallHostMessagePump();

    /// Registers the layout loader classes of the application shell and its screens by class name.
    static void RegisterLayoutLoaders();

  private:
    static GameApp* s_sharedApp;
};
