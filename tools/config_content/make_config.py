#!/usr/bin/env python3
"""Writes the twelve configuration files of assets/config/ and assets/filterword.txt.

The XML is committed; run this again only after changing the tables below:
    python3 tools/config_content/make_config.py [REPO_ROOT]
The output is deterministic (fixed seed), so re-running it without edits changes nothing.
docs/content.md explains the economy these numbers make.
"""
import os
import random
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "assets", "config")


def esc(v):
    s = str(v)
    return (s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
            .replace("\n", "&#10;"))


def write(name, element, rows, fields, comment):
    for r in rows:
        for f in fields:
            if isinstance(r[f], int) and r[f] < 0:
                raise ValueError(f"{name}: negative number in {f}")
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', f"<!-- {comment} -->", "<config>"]
    for r in rows:
        attrs = " ".join(f'{f}="{esc(r[f])}"' for f in fields)
        lines.append(f"  <{element} {attrs}/>")
    lines.append("</config>")
    with open(os.path.join(OUT, name), "w", encoding="utf-8", newline="\n") as fh:
        fh.write("\n".join(lines) + "\n")


# ------------------------------------------------------------------------------------------------
# items.xml. Damage columns mirror the game's own weapon table (the shop's fighting power reads
# them); prices, upgrade costs and unlock prices are the economy (docs/content.md).

# (id, weapon index, type, name, info, quality, character, speed, cooldown frames, damage, step,
#  clip, price kind, price, bullet price, unlock text, unlock medals)
ITEMS = [
    (1001, 3, 1, "Scout Pistol", "Reliable sidearm with endless ammunition.", 1, 1, 2, 35, 25, 5, 20,
     1, 0, 0, "Owned from the start.", 0),
    (1002, 17, 1, "Viper SMG", "Compact machine pistol, quick on the trigger.", 2, 1, 3, 35, 165, 10, 50,
     1, 1000, 60, "Daily sign-in day 4, or unlock it now.", 10),
    (1003, 19, 1, "Longbow Rifle", "Heavy hand cannon that drops big zombies.", 3, 1, 2, 35, 675, 50, 50,
     1, 3000, 120, "Clear level 2-2 to unlock.", 35),
    (1004, 2, 2, "Frost Nova", "Freezes every zombie around you.", 2, 6, 1, 330, 150, 30, 0,
     1, 0, 0, "Owned from the start.", 0),
    (1005, 6, 2, "Fire Ring", "A ring of fire that burns nearby zombies.", 2, 6, 1, 180, 150, 20, 0,
     1, 1500, 0, "Available in the shop.", 15),
    (1006, 13, 2, "Hex Curse", "Weakens zombies: they hit and move at half strength.", 3, 6, 1, 180, 180, 20, 0,
     1, 2500, 0, "Clear level 1-6 or sign in on day 2.", 30),
    (1007, 14, 2, "Quake Slam", "Strikes the ground and shakes every zombie on it.", 4, 6, 1, 240, 250, 50, 0,
     2, 60, 0, "Clear level 2-6 to unlock.", 80),
    (1008, 15, 2, "Phantom Blades", "Phantom copies dash through the horde.", 5, 6, 1, 300, 300, 70, 0,
     2, 90, 0, "Clear level 3-1 to unlock.", 110),
    (1009, 1, 3, "Grenade", "Throw it for a blast that hits everything near.", 1, 6, 1, 0, 2000, 200, 0,
     1, 40, 0, "Always for sale.", 0),
    (1010, 0, 3, "Heal Box", "Restores health in battle.", 1, 6, 1, 0, 40, 15, 0,
     1, 60, 0, "Always for sale.", 0),
    (1011, 22, 3, "Invincibility", "A shield that blocks all damage for a few seconds.", 2, 6, 1, 360, 120, 30, 0,
     1, 100, 0, "Always for sale.", 0),
    (1012, 4, 4, "Buzzsaw MG", "Light machine gun with a big drum.", 1, 3, 5, 4, 50, 5, 150,
     1, 800, 100, "Available in the shop.", 10),
    (1013, 7, 4, "Ranger Carbine", "Steady carbine for the first streets.", 2, 2, 2, 20, 160, 10, 50,
     1, 1200, 60, "Clear level 1-3 to unlock.", 15),
    (1014, 11, 4, "Hornet Rifle", "Fast assault rifle.", 2, 2, 3, 16, 253, 15, 75,
     1, 2000, 80, "Clear level 1-6 to unlock.", 25),
    (1015, 9, 4, "Falcon AR", "Accurate rifle with a solid punch.", 3, 2, 3, 20, 394, 25, 75,
     1, 2800, 110, "Clear level 2-2 to unlock.", 35),
    (1016, 5, 4, "Thunder LMG", "Belt-fed machine gun that shreds crowds.", 3, 3, 3, 20, 626, 40, 75,
     1, 3600, 140, "Clear level 2-3 to unlock.", 45),
    (1017, 18, 4, "Raptor Rifle", "Battle rifle for tougher zombies.", 3, 2, 3, 20, 996, 65, 60,
     1, 4500, 180, "Clear level 2-4 to unlock.", 55),
    (1018, 16, 4, "Cyclone Minigun", "Spins up a storm of lead.", 4, 3, 4, 4, 1594, 100, 100,
     1, 6000, 240, "Clear level 2-6 to unlock.", 70),
    (1019, 8, 4, "Breaker Shotgun", "Wide blast at close range.", 4, 4, 3, 20, 2523, 160, 60,
     1, 7500, 300, "Clear level 3-1 to unlock.", 85),
    (1020, 12, 4, "Dragon Flamer", "Sets zombies on fire.", 4, 5, 2, 35, 4005, 250, 50,
     2, 120, 400, "Clear level 3-3 to unlock.", 160),
    (1021, 10, 4, "Storm Gatling", "Heavy gatling gun with a huge drum.", 5, 3, 5, 4, 6331, 350, 150,
     1, 9500, 380, "Clear level 3-3 to unlock.", 100),
    (1022, 21, 4, "Titan Cannon", "Hand-held artillery.", 5, 3, 2, 20, 9696, 500, 50,
     2, 180, 450, "Clear level 3-6 to unlock.", 220),
    (1023, 20, 4, "Nova Railgun", "The strongest gun ever built.", 5, 3, 2, 20, 14600, 800, 50,
     2, 240, 500, "Clear level 3-6 to unlock.", 280),
]

ITEM_FIELDS = ["id", "type", "name", "info", "quality", "character", "speed", "bulletnum", "cooltime",
               "UpgradeMax", "weaponDamage", "damageUpgrade", "Cointype", "weaponCoin", "weaponUpgrade",
               "fullcoinKind", "onekeyfull", "priceKind", "price", "bulletprice", "openinfo", "openforzs"]

# Upgrade costs of the starter pieces and consumables, which have no price to scale from.
UPGRADE_BASE = {1001: (150, 100), 1004: (200, 120), 1009: (300, 200), 1010: (300, 200), 1011: (300, 200)}


def item_rows():
    rows = []
    for (iid, idx, typ, name, info, quality, character, speed, cool, dmg, step, clip, pkind, price, bprice,
         openinfo, openzs) in ITEMS:
        if iid in UPGRADE_BASE:
            coin, upg = UPGRADE_BASE[iid]
        elif pkind == 2:
            # Medal-priced top pieces upgrade with gold: the late-game gold sink.
            coin, upg = price * 12, price * 6
        else:
            coin, upg = max(100, price // 10), max(50, price // 20)
        full = (5 * coin + 10 * upg) * 9 // 10  # levels 0..5 bought at once: a tenth off from level 0
        rows.append(dict(id=iid, type=typ, name=name, info=info, quality=quality, character=character,
                         speed=speed, bulletnum="Rounds " if clip else "", cooltime=cool, UpgradeMax=5,
                         weaponDamage=dmg, damageUpgrade=step, Cointype=1, weaponCoin=coin,
                         weaponUpgrade=upg, fullcoinKind=1, onekeyfull=full, priceKind=pkind, price=price,
                         bulletprice=bprice, openinfo=openinfo, openforzs=openzs))
    return rows


# ------------------------------------------------------------------------------------------------
# levels.xml / hell_levels.xml

CHAPTERS = ["Suburbs", "Downtown", "Harbour", "Factory", "Laboratory"]
LEVEL_NAMES = [
    "Quiet Street", "Gas Station Run", "Mall Parking", "Highway Dash", "Back Alleys", "The Butcher",
    "Subway Gate", "Clinic Escort", "Tower Block", "Bank Vault Rush", "Market Square", "The Brute",
    "Dockside", "Fish Market Loot", "Container Yard", "Lighthouse Escort", "Shipwreck", "The Kraken",
    "Loading Bay", "Assembly Line Escort", "Furnace Hall", "Warehouse Heist", "Chimney Stacks", "The Machine",
    "Gate Seven", "Cold Storage Raid", "Cell Blocks", "Reactor Sprint", "Core Access", "Patient Zero",
]
# Mission type -> level-map button picture (1 ordinary, 2 time limit, 3 distance, 4 escort,
# 5 countdown, 6 boss).
MISSION = {1: 2, 13: 2, 3: 3, 7: 4, 15: 4, 19: 4, 5: 6, 11: 6, 17: 6, 23: 6, 29: 6, 9: 5, 21: 5, 25: 5, 27: 5}
KILLS = {0: 30, 2: 35, 6: 35, 4: 40, 8: 40, 10: 40, 12: 40, 14: 55, 16: 65, 18: 50, 20: 50, 22: 50,
         24: 60, 26: 60, 28: 60}
# Monster health multiplier (tenths), lower bound per level; the upper bound is a fifth more. The
# curve follows what a player can afford by then (docs/levels.md, the autoplay report): the gold of
# a level buys clips and a heal box more than new guns, so monsters may not outgrow the guns bought
# early on; it rises by a tenth a level after the first three.
HEALTH = [8, 9, 10, 10, 11, 12, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
          29, 30, 31, 32, 33, 34, 35]


def target_text(i):
    if i in KILLS:
        return f"Kill |{KILLS[i]}| zombies"
    if i in (5, 11, 17, 23, 29):
        return "Defeat the boss"
    if i == 3:
        return "Reach the exit|Bonus: 300 melee kills"
    if i in (7, 15, 19):
        return "Keep the survivor |safe| all the way"
    if i == 1:
        return "Collect |40| gold before time runs out"
    if i == 13:
        return "Collect |50| gold before time runs out"
    if i in (9, 21):
        return "Survive |90| seconds and grab the gold"
    if i == 25:
        return "Collect |50| gold within 120 seconds"
    if i == 27:
        return "Survive |120| seconds and grab the gold"
    raise ValueError(i)


def monsteradd(health, damage, speed):
    return f"{health}|{health + max(1, health // 5)}|{damage}|{damage + max(1, damage // 5)}|{speed}"


def level_rows(hell):
    rows = []
    for i in range(30):
        health = HEALTH[i] * 3 // 2 if hell else HEALTH[i]
        # The monsters' blows grow from 0.8 to 1.2 times their catalogue damage over the 30 levels.
        damage = 8 + (4 * i) // 29
        damage = damage * 3 // 2 if hell else damage
        name = LEVEL_NAMES[i]
        rows.append(dict(id=i, type=MISSION.get(i, 1), number=f"{i // 6 + 1}-{i % 6 + 1}",
                         name=("Hell: " + name) if hell else name, target=target_text(i),
                         monsteradd=monsteradd(health, damage, 12 if hell else 10)))
    # Record 30 holds the tutorial's monster strength: the tutorial boss must fall to one thunder
    # strike, so health stays at most 1.1 times the catalogue value.
    rows.append(dict(id=30, type=1, number="0-0", name=("Hell: " if hell else "") + "Training Ground",
                     target="Learn the controls", monsteradd="9|10|8|10|10"))
    return rows


LEVEL_FIELDS = ["id", "type", "number", "name", "target", "monsteradd"]

# ------------------------------------------------------------------------------------------------
# language.xml

LANGUAGE = {
    1001: "Not enough gold",
    1002: "Not enough medals",
    1003: "Upgrade complete",
    1004: "Already at the maximum level",
    1005: "Free",
    1006: "Purchase complete",
    1007: "Equipped",
    1008: "Confirm",
    1009: "Go ahead with the purchase?",
    1010: "%d",
    1011: "The skill slot cannot be empty",
    1012: "to open this slot?",
    1013: "Locked",
    1014: "Unlocked",
    1015: "Owned",
    1016: "Sold out",
    1017: "Coming soon",
    1018: "Try again later",
    1019: "Free",
    1020: "Out of ammo! Refill 5 clips?",
    1021: "Tutorial bonus: 500 gold refunded",
    1022: "Buy 10 grenades?",
    1023: "Buy 5 skill items?",
    1024: "Buy 5 invincibility items?",
    1025: "Buy 10 heal boxes?",
    1026: "Hero",
    1027: "Achievement:",
    1028: "Unlock now for %d gold",
    1029: "Unlock now for %d medals",
    1030: "+%d (total %d)",
    1031: "+%d",
    1032: "Reserved",
    1033: "Reserved",
    1034: "Reserved",
    1035: "Reserved",
    1036: "Reserved",
    1037: "You won ",
    1038: "Medals",
    1039: "Gold",
    1040: "Daily reward claimed",
    1041: "Come back tomorrow",
    1042: "Name saved",
    1043: "That name is not allowed",
    1044: "Weapon pack purchased",
    1045: "Newcomer gift received",
    1046: "Hell mode opens once you clear level 2-6",
    1090: "Your saved game was damaged. Everything that could still be read has been kept, and the damaged save was put aside.",
    1091: "Your progress cannot be saved on this device. What you do in this session is lost when the game closes.",
}
FORMATS = {1010: 1, 1028: 1, 1029: 1, 1030: 2, 1031: 1}

# ------------------------------------------------------------------------------------------------
# loading.xml, guide.xml, plot.xml, store.xml

TIPS = [
    "Jump twice to reach high ledges.",
    "Grenades hurt every zombie in the blast.",
    "A heal box restores health at once.",
    "Upgrade your favourite gun in the weapon shop.",
    "Break boxes: they hide gold, ammo and items.",
    "Invincibility blocks every hit for a few seconds.",
    "The thunder strike hits every zombie on screen.",
    "Special weapons recharge over time.",
    "Clear a level with an S grade for a full five stars.",
    "Hell mode opens after the second boss.",
    "Spin the lucky wheel once a day for free.",
    "Sign in seven days in a row for a free gun.",
    "Open more equipment slots to carry more guns.",
    "Keep the survivor alive on escort levels.",
    "Time-limit levels pay a star for a quick win.",
    "Kill streaks build a combo for extra score.",
    "Zombies that get up again must be hit twice.",
    "Buy clips before a long level.",
]

GUIDE = {
    1: "Welcome, soldier! The city is overrun. Let me show you how to survive.",
    2: "Drag the stick to walk. Try walking right.",
    3: "Keep walking right to follow the road.",
    4: "Zombies ahead! Hold the fire button to shoot.",
    5: "Nice shooting. Keep moving.",
    6: "Tap the jump button to jump over obstacles.",
    7: "Tap jump again in the air for a double jump.",
    8: "Press the special weapon to freeze the zombies around you.",
    9: "Throw a grenade into the crowd.",
    10: "You are hurt. Use a heal box to restore health.",
    11: "Good as new. Carry on.",
    12: "A new gun lies on the ground. Walk over it to pick it up.",
    13: "Got it! The new gun is in your hand.",
    14: "Use invincibility to shrug off every hit for a while.",
    15: "A big one! Call down the thunder strike with a skill item.",
    16: "Well done! Here is a gift to start you off.",
    17: "Tap Start to head out.",
    18: "Check the activities for rewards.",
    19: "Open the daily sign-in.",
    20: "Claim today's reward.",
    21: "Go back.",
    22: "Visit the weapon shop to get stronger guns.",
    23: "Here are your weapons. Special weapons are listed first.",
    24: "Open the heavy guns tab.",
    25: "Buy this machine gun.",
    26: "Tap a free equipment slot.",
    27: "Open a new slot.",
    28: "Equip the new gun.",
    29: "Buy a few spare clips.",
    30: "Leave the shop.",
    31: "Choose the first level.",
    32: "Each level has targets. Meet them all for more stars.",
    33: "Start the battle.",
    34: "The targets of this battle are shown here.",
    35: "Tap here to switch between your guns.",
    36: "Claim the bonus.",
    37: "You are ready. Good luck out there!",
}

# (map, time, name, speaker, direction, text); map = level index + 1, time 1 start, 2 after the goal.
PLOT = [
    (1, 1, "Sergeant", "sergeant", 0, "Soldier, the outbreak has reached the suburbs."),
    (1, 1, "Hero", "hero", 1, "Then I'd better start cleaning up."),
    (1, 1, "Sergeant", "sergeant", 0, "Clear the street and keep your head down."),
    (2, 1, "Radio", "radio", 0, "Survivors left gold at the gas station. Grab it fast!"),
    (3, 1, "Hero", "hero", 1, "The mall parking lot is crawling with them."),
    (4, 1, "Radio", "radio", 0, "Run for the far end of the highway. Don't stop."),
    (6, 1, "Hero", "hero", 1, "Something big is moving behind those trucks."),
    (6, 2, "Sergeant", "sergeant", 0, "The Butcher is down. Good work, soldier."),
    (6, 2, "Hero", "hero", 1, "There's more of them downtown. I'm going in."),
    (7, 1, "Doctor", "doctor", 0, "I'm Doctor Lane. The infection started downtown."),
    (7, 1, "Hero", "hero", 1, "Stay behind me, doctor."),
    (8, 1, "Survivor", "survivor", 0, "Please, get me to the clinic!"),
    (8, 2, "Survivor", "survivor", 0, "We made it. Thank you!"),
    (10, 1, "Radio", "radio", 0, "The bank vault is open. Grab what you can in time."),
    (12, 1, "Doctor", "doctor", 0, "That brute was once a boxer. Be careful."),
    (12, 2, "Doctor", "doctor", 0, "Its blood sample will help me. To the harbour!"),
    (12, 2, "Hero", "hero", 1, "Hell mode is open now, if you are brave enough."),
    (13, 1, "Sergeant", "sergeant", 0, "The harbour is our way out. Take the docks."),
    (13, 1, "Hero", "hero", 1, "Smells like fish and trouble."),
    (16, 1, "Survivor", "survivor", 0, "Get me to the lighthouse, I can signal the ships."),
    (16, 2, "Survivor", "survivor", 0, "The signal is up. Help is coming."),
    (18, 1, "Hero", "hero", 1, "What is that thing in the water?"),
    (18, 2, "Sergeant", "sergeant", 0, "The sea beast is dead. The ships can land."),
    (19, 1, "Doctor", "doctor", 0, "The cure needs parts from the old factory."),
    (19, 1, "Hero", "hero", 1, "Then the factory it is."),
    (20, 1, "Survivor", "survivor", 0, "The foreman knows the way. Keep him alive!"),
    (22, 1, "Radio", "radio", 0, "The warehouse has supplies. You have ninety seconds."),
    (24, 1, "Hero", "hero", 1, "The machines are still running... and so are they."),
    (24, 2, "Doctor", "doctor", 0, "I have the parts. The lab is the last stop."),
    (25, 1, "Doctor", "doctor", 0, "Patient Zero is somewhere inside the lab."),
    (25, 1, "Hero", "hero", 1, "Let's finish this."),
    (26, 1, "Radio", "radio", 0, "Raid the cold storage for the serum before time runs out."),
    (28, 1, "Radio", "radio", 0, "The reactor is unstable. Hurry!"),
    (30, 1, "Boss", "boss", 0, "You cannot stop the outbreak."),
    (30, 1, "Hero", "hero", 1, "Watch me."),
    (30, 2, "Doctor", "doctor", 0, "Patient Zero is gone. The cure will work now."),
    (30, 2, "Sergeant", "sergeant", 0, "The city is safe again. Well done, soldier."),
    (30, 2, "Hero", "hero", 1, "Until the next outbreak."),
]

PACK_WEAPONS = [1014, 1015, 1017, 1018, 1019, 1020, 1021]
PACK_PRICES = [100, 200, 300, 350, 380, 400, 480]

# ------------------------------------------------------------------------------------------------
# dayflip.xml and flip.xml
# (itemid, type, name, num, showrate, getrate); record 1 is the spin-again cell.
DAYFLIP = [
    (0, 0, "Spin again", 1, 3, 3),
    (0, 1, "Heal box", 1, 10, 12),
    (0, 1, "Heal box", 3, 6, 6),
    (0, 2, "Gold", 200, 10, 14),
    (0, 2, "Gold", 500, 7, 8),
    (0, 2, "Gold", 1000, 4, 3),
    (22, 3, "Invincibility", 1, 7, 7),
    (0, 4, "Skill item", 1, 8, 8),
    (1, 5, "Grenade", 2, 9, 10),
    (1, 5, "Grenade", 5, 5, 5),
    (0, 6, "Medals", 2, 8, 8),
    (0, 6, "Medals", 5, 5, 4),
    (0, 6, "Medals", 20, 2, 1),
    (4, 7, "Clips", 2, 6, 6),
    (7, 7, "Clips", 2, 6, 5),
    (11, 8, "Hornet Rifle", 1, 4, 0),
]

FLIP = [
    (0, 6, "Medals", 1, "40", "50", 40),
    (0, 6, "Medals", 2, "35", "30", 35),
    (0, 6, "Medals", 3, "25", "20", 25),
    (0, 2, "Gold", 100, "0", "0", 0),
]

# ------------------------------------------------------------------------------------------------
# achieve.xml: (need, text, reward medals) for ids 1..65, in id order.
ACHIEVE = []
for need, reward in zip([100, 1000, 10000, 100000], [5, 15, 40, 100]):
    ACHIEVE.append((f"Kill {need} zombies", reward))
for n, reward in zip(["1-6", "2-6", "3-6", "4-6", "5-6"], [10, 15, 20, 25, 30]):
    ACHIEVE.append((f"Clear boss level {n}", reward))
for need, reward in zip([5, 10, 15, 20, 25, 30], [5, 8, 10, 12, 15, 20]):
    ACHIEVE.append((f"Earn {need} S grades", reward))
for need, reward in zip([10, 50, 200, 500], [3, 8, 15, 25]):
    ACHIEVE.append((f"Throw {need} grenades", reward))
for need, reward in zip([50, 500, 5000, 50000], [3, 10, 30, 50]):
    ACHIEVE.append((f"Kill {need} zombies with a hand gun", reward))
for need, reward in zip([5000, 20000, 50000, 200000], [5, 10, 20, 40]):
    ACHIEVE.append((f"Hold {need} gold", reward))
for need, reward in zip([1, 5, 10, 15], [3, 8, 15, 20]):
    ACHIEVE.append((f"Win {need} levels without a scratch", reward))
for need, reward in zip([1, 5, 10, 15], [3, 8, 15, 20]):
    ACHIEVE.append((f"Win {need} levels without firing a gun", reward))
for need, reward in zip([1, 10, 50, 200, 500], [2, 5, 10, 20, 30]):
    ACHIEVE.append((f"Call the thunder strike {need} times", reward))
for weapon in ["Frost Nova", "Fire Ring", "Hex Curse", "Phantom Blades", "Quake Slam"]:
    for need, reward in zip([500, 1000], [10, 20]):
        ACHIEVE.append((f"Use {weapon} {need} times", reward))
for need, reward in zip([10, 50, 100, 500, 1000], [3, 6, 10, 20, 30]):
    ACHIEVE.append((f"Use heal boxes or find relics {need} times", reward))
for need, reward in zip([10, 20, 50, 100, 500], [3, 5, 10, 15, 30]):
    ACHIEVE.append((f"Spin the lucky wheel {need} times", reward))
for n, reward in zip(["1-6", "2-6", "3-6", "4-6", "5-6"], [20, 25, 30, 35, 40]):
    ACHIEVE.append((f"Clear hell boss level {n}", reward))
assert len(ACHIEVE) == 65, len(ACHIEVE)

# ------------------------------------------------------------------------------------------------
# ranking.xml: 1088 generated opponents.
SYLLABLES = ["ka", "ro", "mi", "zed", "to", "vin", "la", "rex", "sa", "jo", "ne", "tak", "bo", "lu", "dan",
             "ri", "ko", "max", "fi", "gus", "ty", "ash", "el", "yo"]


def ranking_rows():
    rng = random.Random(20240611)
    rows, seen = [], set()
    for i in range(1, 1089):
        while True:
            name = "".join(rng.choice(SYLLABLES) for _ in range(2)).capitalize()[:6]
            if rng.random() < 0.3:
                name = name[:4] + str(rng.randint(1, 99))
            if name not in seen or len(seen) > 900:
                break
        seen.add(name)
        # Log-uniform from 2000 to 60000, so most rivals sit near a mid-game profile.
        fighting = int(2000 * (30 ** rng.random()))
        rows.append(dict(id=i, name=name, fighting=fighting))
    return rows


FILTER_WORDS = ["admin", "Admin", "ADMIN", "moderator", "Moderator", "gamemaster", "GameMaster", "fuck",
                "Fuck", "FUCK", "shit", "Shit", "SHIT", "bitch", "Bitch", "asshole", "bastard", "cunt",
                "dick", "wanker"]


def main():
    os.makedirs(OUT, exist_ok=True)
    for iid, text in LANGUAGE.items():
        if text.count("%") != 0 and iid not in FORMATS:
            raise ValueError(f"text {iid} must not contain %")
        if iid in FORMATS and text.count("%d") != FORMATS[iid]:
            raise ValueError(f"text {iid} needs {FORMATS[iid]} %d")
    write("items.xml", "items", item_rows(), ITEM_FIELDS, "Shop items: weapons, special weapons, consumables")
    write("language.xml", "language", [dict(id=k, info=v) for k, v in sorted(LANGUAGE.items())],
          ["id", "info"], "User-visible texts by number")
    write("levels.xml", "levels", level_rows(False), LEVEL_FIELDS, "Normal levels 0..29 and the tutorial (30)")
    write("hell_levels.xml", "hell_levels", level_rows(True), LEVEL_FIELDS, "Hell-mode levels")
    write("loading.xml", "loading", [dict(id=i + 1, info=t) for i, t in enumerate(TIPS)], ["id", "info"],
          "Loading-screen tips 1..18")
    write("guide.xml", "guide", [dict(id=k, des=v) for k, v in sorted(GUIDE.items())], ["id", "des"],
          "Tutorial texts by step")
    write("plot.xml", "plot",
          [dict(id=i + 1, map=m, name=n, speaker=s, direction=d, time=t, info=x)
           for i, (m, t, n, s, d, x) in enumerate(PLOT)],
          ["id", "map", "name", "speaker", "direction", "time", "info"], "Story dialogue lines")
    stores = []
    for k, (iid, price) in enumerate(zip(PACK_WEAPONS, PACK_PRICES)):
        weapon = next(i for i in ITEMS if i[0] == iid)
        stores.append(dict(id=k + 1, type=3, info=f"{weapon[3]} pack",
                           des=f"{weapon[3]} with its rounds and a 2000 gold bonus, for {price} medals."))
    write("store.xml", "store", stores, ["id", "type", "info", "des"], "Store rows; type 3 = weapon packs 0..6")
    write("dayflip.xml", "dayflip",
          [dict(id=i + 1, itemid=a, type=b, name=c, num=d, showrate=e, getrate=f)
           for i, (a, b, c, d, e, f) in enumerate(DAYFLIP)],
          ["id", "itemid", "type", "name", "num", "showrate", "getrate"], "Lucky-wheel prizes; 1 = spin again")
    write("flip.xml", "flip",
          [dict(id=i + 1, itemid=a, type=b, name=c, num=d, tchance=e, bchance=f, fchance=g)
           for i, (a, b, c, d, e, f, g) in enumerate(FLIP)],
          ["id", "itemid", "type", "name", "num", "tchance", "bchance", "fchance"], "Card-flip prizes")
    write("ranking.xml", "ranking", ranking_rows(), ["id", "name", "fighting"], "Ranking opponents 1..1088")
    write("achieve.xml", "achieve", [dict(id=i + 1, info=t, reward=r) for i, (t, r) in enumerate(ACHIEVE)],
          ["id", "info", "reward"], "Achievements 1..65; reward in medals")
    with open(os.path.join(ROOT, "assets", "filterword.txt"), "wb") as fh:
        fh.write(b"".join(w.encode() + b"\r\n" for w in FILTER_WORDS))


if __name__ == "__main__":
    main()
