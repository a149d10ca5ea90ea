#include "hosts/app/asset_references.h"

#include <cstdio>
#include <string>

#include "engine/nodes/font_metrics.h"
#include "game/battle/game_controler.h"
#include "game/battle/weapons.h"
#include "game/data/resource_catalogue.h"
#include "game/menus/store_and_gifts.h"

namespace hosts {

std::vector<AssetReference> GameAssetReferences() {
    std::vector<AssetReference> refs;
    for (const CodeAssetName* n = kCodeAssetNames; n->name; ++n) refs.push_back({n->name, n->where});
    auto add = [&refs](std::string name, std::string who) {
        refs.push_back({std::move(name), std::move(who)});
    };

    // The font every text is measured and drawn with.
    add(engine::kDefaultFontPath, "engine/nodes/font_metrics.h (every text)");

    // Levels: backdrop and background map by level, then the foreground and middle-ground map of
    // every section (game_controler.cpp, map_layers.cpp).
    for (int level = 0; level < catalogue::kLevelBackgroundCount; ++level) {
        const std::string who = "resource catalogue: level " + std::to_string(level);
        add(catalogue::LevelBackgroundImage(level), who + " backdrop");
        add(catalogue::LevelBackgroundMap(level), who + " background map");
    }
    for (int level = 0; level <= 29; ++level) {
        const int sections = CGameControler::MapSections(level);
        for (int part = 0; part < sections; ++part) {
            const std::string who = "game/battle/map_layers.cpp: level " + std::to_string(level) +
                                    " section " + std::to_string(part);
            add(catalogue::ForegroundMap(level, part), who);
            add(catalogue::MiddleMap(level, part), who);
        }
        // Battle music by chapter and level (game_controler.cpp, GameLoadingSecond).
        add("MS/Music/level" + std::to_string(level / 6 + 1) + "/" + std::to_string(level % 6 % 2 + 1) +
                ".mp3",
            "game/battle/game_controler.cpp: level " + std::to_string(level) + " music");
    }
    // The tutorial battle: its sections' foreground maps "Tile/yindao_<section>.tmx".
    for (int part = 0; part < CGameControler::MapSections(-2); ++part)
        add("Tile/yindao_" + std::to_string(part) + ".tmx",
            "game/battle/map_layers.cpp: tutorial section " + std::to_string(part));

    // Monster kinds: armature data, sheet and its image.
    for (int kind = 0; kind < catalogue::kMonsterKindCount; ++kind) {
        const catalogue::MonsterKindFiles& f = catalogue::MonsterFiles(kind);
        const std::string who = "resource catalogue: monster kind " + std::to_string(kind);
        add(f.animation, who);
        add(f.sheet, who);
        add(f.texture, who);
    }
    // Map objects, boxes and their state images, by type.
    for (int i = 0; i < catalogue::kMapObjectImageCount; ++i)
        add(catalogue::MapObjectImage(i), "resource catalogue: map object type " + std::to_string(i + 1));
    for (int i = 0; i < catalogue::kBoxImageCount; ++i)
        add(catalogue::BoxImage(i), "resource catalogue: box type " + std::to_string(i));
    for (int i = 0; i < 4; ++i) add(catalogue::ObjectStateImage1(i), "resource catalogue: object state 1");
    for (int i = 0; i < 3; ++i) add(catalogue::ObjectStateImage2(i), "resource catalogue: object state 2");
    for (int i = 0; i < 2; ++i) add(catalogue::ObjectStateImage3(i), "resource catalogue: object state 3");
    // The gun pickup of map object type 20 (map_layers.cpp).
    add("tu3/qiang/20.png", "game/battle/map_layers.cpp: object type 20");

    // Numbered frames: the arm's 15 gun skins (hero.cpp) and the drop animations the battle
    // preloads (game_controler.cpp).
    for (int i = 0; i < 15; ++i) add("gun_" + std::to_string(i) + ".png", "game/battle/hero.cpp: gun skin");
    for (int i = 1; i <= 5; ++i)
        add("Animation/drops/a" + std::to_string(i) + ".png", "game/battle/game_controler.cpp");
    for (int i = 1; i <= 6; ++i)
        add("Animation/drops/b" + std::to_string(i) + ".png", "game/battle/game_controler.cpp");
    for (int i = 1; i <= 5; ++i)
        add("Animation/drops/tou" + std::to_string(i) + ".png", "game/battle/game_controler.cpp");

    // Weapons: the picture of every weapon (its slot button and the shown gun, weapons.cpp); for
    // every gun but the flame gun its shot image and sound (weapons.cpp), and the burst pieces of
    // the guns whose shots burst (damage.cpp).
    for (int w = 0; w < weapons::kWeaponIds; ++w) {
        const std::string n = std::to_string(w);
        add("tu3/qiang/" + n + ".png", "game/battle/weapons.cpp: weapon " + n + " picture");
        if (!weapons::IsGun(w) || w == weapons::kFlameGun) continue;
        if (weapons::Bursts(w)) add("bullet/" + n + "/1.png", "game/battle/damage.cpp: gun " + n + " burst");
        add("bullet/" + n + "/3.png", "game/battle/weapons.cpp: gun " + n + " shot");
        add("MS/Weapon/" + n + ".mp3", "game/battle/weapons.cpp: gun " + n + " sound");
    }
    // Monster kinds' extra sheets and armatures (monster_set.cpp) and the pieces a burst monster
    // flies apart into (monsters.cpp: its head by kind, six of nine body parts).
    add("Monster/jsboss1dz1.plist", "game/battle/monster_set.cpp: kind 5");
    for (int i = 1; i <= 3; ++i) {
        const std::string base = "Monster/jsboss2_" + std::to_string(i);
        for (const char* ext : {".png", ".plist", ".json"})
            add(base + ext, "game/battle/monster_set.cpp: kind 8");
    }
    for (const char* sheet :
         {"Monster/jsboss3_2.plist", "Monster/jsboss3_3.plist", "Monster/jsboss4_2.plist",
          "Monster/jsboss4_3.plist", "Monster/jsboss5_2.plist", "Monster/jsboss6_2.plist"})
        add(sheet, "game/battle/monster_set.cpp: a boss kind");
    for (int k : {0, 1, 2, 3, 4, 9, 10, 12})
        add("Monster/head/" + std::to_string(k) + ".png",
            "game/battle/monsters.cpp: burst of kind " + std::to_string(k));
    for (int i = 1; i <= 9; ++i)
        add("Monster/body/" + std::to_string(i) + ".png", "game/battle/monsters.cpp: burst");
    // The heal-box animation's frames (hud.cpp) and the revive countdown's digits 0..5 (results.cpp).
    for (int i = 1; i <= 11; ++i) {
        char frame[40];
        std::snprintf(frame, sizeof frame, "effects_ui_hdts_000%02d.png", i);
        add(frame, "game/battle/hud.cpp: heal-box animation");
    }
    for (int i = 0; i <= 5; ++i)
        add("sell/8/" + std::to_string(i) + ".png", "game/battle/results.cpp: revive countdown");
    // The character tip of levels 1 and 13 (story.cpp): the talking face, the lines by target kind.
    for (int i = 1; i <= 4; ++i)
        add("Tile/tishi/" + std::to_string(i) + ".png", "game/battle/story.cpp: tip face");
    for (auto [kind, lines] : {std::pair{1, 2}, {2, 3}, {3, 2}})
        for (int i = 1; i <= lines; ++i)
            add("Tile/tishi/" + std::to_string(kind) + "/" + std::to_string(i) + ".png",
                "game/battle/story.cpp: tip text, target kind " + std::to_string(kind));
    // The weapon shop's information panel and the level map's unlock dialog (weapon_shop.cpp,
    // level_select.cpp): name plates, quality badges, trait and speed words, skill icons.
    for (int w = 0; w < 23; ++w) {
        add("shop/name/" + std::to_string(w) + ".png", "game/menus/weapon_shop.cpp: name plate");
        add("shop/name/unlockname/" + std::to_string(w) + ".png", "game/menus/level_select.cpp: unlock name");
    }
    for (int q = 0; q < 5; ++q)
        add("shop/img_jpbs" + std::to_string(q) + ".png", "game/menus/weapon_shop.cpp: quality badge");
    for (int t = 1; t <= 6; ++t)
        add("shop/text/" + std::to_string(t) + ".png", "game/menus/weapon_shop.cpp: trait");
    for (int v = 1; v <= 5; ++v)
        add("shop/text/speed_" + std::to_string(v) + ".png", "game/menus/weapon_shop.cpp: speed");
    for (int w : {2, 6, 13, 14, 15}) {
        add("tu/unlock/" + std::to_string(w) + ".png", "game/menus/level_select.cpp: skill icon");
        add("tu3/qiang/skill/" + std::to_string(w) + ".png", "game/menus/weapon_shop.cpp: skill picture");
    }
    // The activity screen: the ranking's medals of ranks 1..3 and the sign-in highlight's frames
    // (activities.cpp).
    for (int rank = 1; rank <= 3; ++rank)
        add("active/ranking/img_phmc" + std::to_string(rank) + ".png", "game/menus/activities.cpp: ranking");
    for (int i = 1; i <= 4; ++i)
        add("active/action/" + std::to_string(i) + ".png", "game/menus/activities.cpp: sign-in highlight");
    // The store's pack page and the gift offers (game/menus/store_and_gifts.cpp): each pack's
    // weapon name, the digit strips of the money, damage and bonus labels, the newcomer titles.
    for (int k = 0; k < gifts::kPacks; ++k)
        add("shop/name/unlockname/" + std::to_string(gifts::PackAt(k).weapon) + ".png",
            "game/menus/store_and_gifts.cpp: pack " + std::to_string(k));
    for (const char* name : {"shop/img_sz16.png", "tu/unlock/img_lbsz1.png", "gift/img_lbsz0.png",
                             "gift/img_mflbbt.png", "gift/img_lbxslb.png"})
        add(name, "game/menus/store_and_gifts.cpp");
    return refs;
}

}  // namespace hosts
