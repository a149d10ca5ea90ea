#!/usr/bin/env bash
# Regenerates the screenshots in docs/screenshots/ from the game itself (headless, fixed seed and
# start time): a first run on an empty profile (the intro comic, the first-login title, the
# tutorial battle), the menu a returning player sees, the opening dialogue of level 0, the level
# map and the weapon shop, a level-0
# battle with the hero walking and shooting, and the result screen of level 3 (a distance level,
# won by the autoplay bot); then the title's settings, the activity screen, the upgrade guide, the
# pause menu, the revive offer and the defeat, the victory's card flip, the boss banner, an escort
# battle and two of the tutorial's menu steps. Frames of the bot's battles follow its play as it
# was when they were chosen; a change in the bot may move them.
# Usage: scripts/screenshots.sh [OUT_DIR]   (default: docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots}"
mkdir -p "$out"
cmake --preset default >/dev/null
cmake --build --preset default --target outbreak -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
bin=build/default/bin/outbreak
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
common=(--headless --seed 7 --start-time 2026-12-23T10:00:00)

# A first run: the comic plays to its end (a new player cannot skip it), the first-login title
# fades in, and the tutorial battle begins.
mkdir -p "$work/fresh"
"$bin" "${common[@]}" --profile "$work/fresh" --frames 1200 --screenshot "300:$out/comic.png" \
  --screenshot "1025:$out/first_login.png" --screenshot "1190:$out/tutorial.png" >/dev/null 2>&1

# The menu: a profile whose tutorial is done (step "f" 38) opens the main menu; such a player taps
# the comic away, then closes the gift offer the title shows on entry and the sign-in panel that
# opens after it.
mkdir -p "$work/menu"
"$bin" "${common[@]}" --profile "$work/menu" --frames 2 >/dev/null 2>&1
python3 - "$work/menu/profile.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT INTO kv(key, value) VALUES(CAST('f' AS BLOB), CAST('38' AS BLOB)) "
           "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
db.commit()
PY
printf '10 tap 400 240\n100 tap 690 410\n150 tap 760 380\n' >"$work/skip.txt"
"$bin" "${common[@]}" --profile "$work/menu" --frames 420 --input "$work/skip.txt" \
  --screenshot "400:$out/menu.png" >/dev/null 2>&1

# The opening dialogue of level 0, its first line half typed.
"$bin" "${common[@]}" --profile "$work/dialogue" --level 0 --difficulty 0 --frames 440 \
  --screenshot "430:$out/dialogue.png" >/dev/null 2>&1

# The level map and the weapon shop: the same player a few levels on, with gold and medals to
# spend; the start button leads to the map, its armory button into the shop, whose offer is closed.
cp -r "$work/menu" "$work/shop"
python3 - "$work/shop/profile.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
values = {"a": "12500", "b": "60", "clock4": "1", "clock5": "1"}
values.update({"g%d" % i: "1" for i in range(7)})
values.update({"h%d" % i: str(g) for i, g in enumerate([5, 4, 4, 3, 5, 2])})
for key, value in values.items():
    db.execute("INSERT INTO kv(key, value) VALUES(CAST(? AS BLOB), CAST(? AS BLOB)) "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value", (key, value))
db.commit()
PY
printf '10 tap 400 240\n100 tap 690 410\n150 tap 760 380\n420 tap 408 95\n800 tap 723 36\n870 tap 690 410\n' >"$work/shop.txt"
"$bin" "${common[@]}" --profile "$work/shop" --frames 960 --input "$work/shop.txt" \
  --screenshot "780:$out/levels.png" --screenshot "950:$out/shop.png" >/dev/null 2>&1

# A battle: level 0, a little after its start, the hero walking and firing at the first monsters.
# The autoplay bot plays it: it taps the opening story dialogue away as a player would.
"$bin" "${common[@]}" --profile "$work/battle" --level 0 --difficulty 0 --autoplay --frames 1000 \
  --screenshot "990:$out/battle.png" >/dev/null 2>&1 || true

# The result screen: level 3 (a distance level) played to its exit by the autoplay bot, which
# breaks the wall on the way and taps through the victory's card flip.
"$bin" "${common[@]}" --profile "$work/result" --level 3 --difficulty 0 --autoplay --frames 20000 \
  --screenshot "19990:$out/result.png" >/dev/null 2>&1 || true

# The title's settings panel, for the same returning player (sound is off in a headless run).
cp -r "$work/menu" "$work/settings"
printf '10 tap 400 240\n100 tap 690 410\n150 tap 760 380\n220 tap 750 430\n' >"$work/settings.txt"
"$bin" "${common[@]}" --profile "$work/settings" --frames 300 --input "$work/settings.txt" \
  --screenshot "290:$out/settings.png" >/dev/null 2>&1

# The activity screen over the level map: the lucky wheel it opens on, then the achievements tab.
cp -r "$work/menu" "$work/activity"
printf '10 tap 400 240\n100 tap 690 410\n150 tap 760 380\n420 tap 408 95\n800 tap 451 38\n910 tap 210 440\n' \
  >"$work/activity.txt"
"$bin" "${common[@]}" --profile "$work/activity" --frames 1000 --input "$work/activity.txt" \
  --screenshot "900:$out/wheel.png" --screenshot "990:$out/achievements.png" >/dev/null 2>&1

# The upgrade guide, due after the first battle on level 0: it points at the map's armory button.
cp -r "$work/menu" "$work/guide"
python3 - "$work/guide/profile.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
for key, value in {"g0": "1", "h0": "3", "up_function": "1"}.items():
    db.execute("INSERT INTO kv(key, value) VALUES(CAST(? AS BLOB), CAST(? AS BLOB)) "
               "ON CONFLICT(key) DO UPDATE SET value = excluded.value", (key, value))
db.commit()
PY
printf '10 tap 400 240\n100 tap 690 410\n150 tap 760 380\n420 tap 408 95\n' >"$work/guide.txt"
"$bin" "${common[@]}" --profile "$work/guide" --frames 800 --input "$work/guide.txt" \
  --screenshot "790:$out/feature_guide.png" >/dev/null 2>&1 || true

# Level 0 again, played by a player who taps the story away: the pause menu; then, standing still,
# the revive offer once the monsters have worn him down, and the defeat its countdown ends in.
story=""
for f in 500 520 560 580 620 640 680 700 740 760; do story+="$f tap 400 240"$'\n'; done
printf '%s900 tap 760 440\n' "$story" >"$work/pause.txt"
cp -r "$work/menu" "$work/pause"
"$bin" "${common[@]}" --profile "$work/pause" --level 0 --difficulty 0 --frames 1001 --input "$work/pause.txt" \
  --screenshot "1000:$out/pause.png" >/dev/null 2>&1 || true
printf '%s' "$story" >"$work/defeat.txt"
cp -r "$work/menu" "$work/defeat"
"$bin" "${common[@]}" --profile "$work/defeat" --level 0 --difficulty 0 --frames 5260 \
  --input "$work/defeat.txt" --screenshot "4650:$out/revive.png" --screenshot "5250:$out/defeat.png" \
  >/dev/null 2>&1 || true

# The victory's card flip of level 0 (won by the bot): the cards face down, then all turned.
cp -r "$work/menu" "$work/flip"
"$bin" "${common[@]}" --profile "$work/flip" --level 0 --difficulty 0 --autoplay --frames 7900 \
  --screenshot "7795:$out/card_flip.png" --screenshot "7890:$out/card_flip_turned.png" >/dev/null 2>&1 || true

# The boss level 5: the warning banner while the camera pans to the arena, then the boss and its bar.
cp -r "$work/menu" "$work/boss"
"$bin" "${common[@]}" --profile "$work/boss" --level 5 --difficulty 0 --autoplay --frames 3800 \
  --screenshot "3420:$out/boss_banner.png" --screenshot "3790:$out/boss.png" >/dev/null 2>&1 || true

# The escort level 7: the companion, her bar once hit, and the hints at the screen's edges.
cp -r "$work/menu" "$work/escort"
"$bin" "${common[@]}" --profile "$work/escort" --level 7 --difficulty 0 --autoplay --frames 4210 \
  --screenshot "4200:$out/escort.png" >/dev/null 2>&1 || true

# The tutorial's menu steps, as the tutorial walk follows them: the sign-in day (step 20) and the
# battle's target line (step 34).
"$bin" "${common[@]}" --profile "$work/walk" --autoplay --tutorial-walk "$work/walkshots" --frames 30000 \
  >/dev/null 2>&1 || true
cp "$work/walkshots/step-20.png" "$out/tutorial_signin.png" 2>/dev/null || true
cp "$work/walkshots/step-34.png" "$out/tutorial_targets.png" 2>/dev/null || true

echo "screenshots written to $out: comic.png first_login.png tutorial.png menu.png dialogue.png levels.png shop.png" \
  "battle.png result.png settings.png wheel.png achievements.png feature_guide.png pause.png revive.png defeat.png" \
  "card_flip.png card_flip_turned.png boss_banner.png boss.png escort.png tutorial_signin.png tutorial_targets.png"
