#!/usr/bin/env python3
"""Writes victory_level0.txt: a player's input for level 0 found by playing it.

The headless runner is deterministic, so the script is built a little at a time: the battle is
run from its start with the input so far, the state at the current frame is read from the dump,
the next few frames of input are chosen from it (walk right, stop and shoot at monsters ahead,
turn to the ones behind, jump when stuck, heal when low, buy the revive once), and so on until
the result screen shows. Run it again whenever monsters, weapons or maps change:

  tests/hosts/scripts/bot_level0.py build/debug/bin/outbreak tests/hosts/scripts/victory_level0.txt

Two more arguments (an earlier script and a frame) keep that script's input before the frame and
play on from there. Use a copy of the program if you rebuild meanwhile.
"""
import json
import os
import subprocess
import sys
import tempfile

STEP = 20            # frames between two decisions
LAST_FRAME = 16000   # give up here
ARGS = ["--headless", "--level", "0", "--difficulty", "0", "--seed", "1",
        "--start-time", "2026-12-23T10:00:00"]


def run(program, lines, frame, work):
    """The battle section at `frame` with the input `lines` (a fresh profile past the tutorial)."""
    profile = os.path.join(work, "profile")
    subprocess.run(["rm", "-rf", profile], check=True)
    subprocess.run([program] + ARGS + ["--frames", "2", "--profile", profile],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    import sqlite3
    db = sqlite3.connect(os.path.join(profile, "profile.db"))
    db.execute("update kv set value='37' where key='f'")
    db.commit()
    db.close()
    script = os.path.join(work, "script.txt")
    dump = os.path.join(work, "state.json")
    with open(script, "w") as f:
        f.write("\n".join(lines + [f"{frame} dump {dump}", f"{frame} quit"]) + "\n")
    subprocess.run([program] + ARGS + ["--frames", str(frame + 1), "--profile", profile,
                                       "--input", script],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(dump) as f:
        return json.load(f).get("battle")


def main():
    program, out = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="bot-level0-")
    lines = ["345 key j down"]          # the trigger stays held: gun 3 never runs dry
    held = {"d": False, "a": False}
    frame, last_x, revived, heal_at = 360, None, False, -999
    if len(sys.argv) > 4:
        # Go on from an earlier script's input before a frame (its play up to there is kept).
        frame = int(sys.argv[4])
        with open(sys.argv[3]) as f:
            lines = [l.strip() for l in f if l.strip() and not l.startswith("#")
                     and int(l.split()[0]) < frame]
        for l in lines:
            words = l.split()
            if words[1] == "key" and words[2] in held:
                held[words[2]] = words[3] == "down"
            if words[1:] == ["tap", "510", "140"]:
                revived = True
    kills_seen, kill_frame, grenade_at = 0, frame, -999
    in_dialogue = False
    while frame < LAST_FRAME:
        b = run(program, lines, frame, work)
        if b is None:
            frame += STEP
            continue
        # A story dialogue pauses the battle: tap through it like a player, then press the held
        # controls again (the pause lets go of them).
        if b.get("plot", {}).get("open"):
            lines.append(f"{frame} tap 400 300")
            in_dialogue = True
            frame += 4
            continue
        if in_dialogue:
            in_dialogue = False
            for name in ["j"] + [k for k, down in held.items() if down]:
                lines.append(f"{frame} key {name} up")
                lines.append(f"{frame + 1} key {name} down")
            frame += 2
            continue
        hud = b["hud"]
        if frame % 600 == 0:
            print(f"frame {frame}: section {b['m_iMapIndex']} x {b['m_fHeroX']:.0f} health {b['m_iHp']}"
                  f" kills {hud['m_iKills']}", flush=True)
        if hud["resultLayer"]:
            print(f"frame {frame}: result {hud['resultLayer']} grade {hud['grade']} kills {hud['m_iKills']}")
            break
        def key(name, down):
            if held.get(name) != down:
                lines.append(f"{frame} key {name} {'down' if down else 'up'}")
                held[name] = down
        if hud["reviveDialog"]:
            if not revived:
                lines.append(f"{frame} tap 510 140")
                revived = True
            frame += STEP
            continue
        x, hp = b["m_fHeroX"], b["m_iHp"]
        # A crowd close in front: a grenade.
        crowd = sum(1 for m in b["m_vMonsters"] if m["active"] and not m["dead"] and m["hp"] > 0
                    and abs(m["y"] - b["m_fHeroY"]) <= 100 and 0 < (m["x"] - x) * b["m_fFacing"] < 250)
        if crowd >= 3 and b["m_iGrenades"] > 0 and frame - grenade_at > 90:
            lines.append(f"{frame} key l down")
            lines.append(f"{frame + 2} key l up")
            grenade_at = frame
        if hp < 120 and b["m_iHealBoxes"] > 0 and frame - heal_at > 120:
            lines.append(f"{frame} key h down")
            lines.append(f"{frame + 2} key h up")
            heal_at = frame
        ahead = behind = None
        for m in b["m_vMonsters"]:
            # Shots fly level with the hero: monsters high above (fliers, ledges) are walked past.
            if m["dead"] or m["hp"] <= 0 or not m["active"] or abs(m["y"] - b["m_fHeroY"]) > 100:
                continue
            dx = m["x"] - x
            if 0 <= dx < 420 and (ahead is None or dx < ahead):
                ahead = dx
            if -420 < dx < 0 and (behind is None or dx > behind):
                behind = dx
        # Standing and shooting without a kill for long: walk on.
        if hud["m_iKills"] != kills_seen:
            kills_seen, kill_frame = hud["m_iKills"], frame
        last_section = b["m_iMapIndex"] + 1 >= b["m_iSections"]
        if frame - kill_frame > 400 and not last_section:
            ahead = behind = None
            if frame - kill_frame > 700:
                kill_frame = frame
        walking_out = b["m_bWalkOut"] or b["m_bSwitching"]
        if walking_out:
            key("a", False)
            key("d", True)
        elif behind is not None and (ahead is None or -behind < ahead):
            key("d", False)
            key("a", True)          # turn round (and back off a little)
        elif ahead is not None:
            key("a", False)
            if b["m_fFacing"] < 0:
                key("d", True)      # turn to face them; released at the next decision
            else:
                key("d", False)
        else:
            key("a", False)
            key("d", True)
            on_ground = b["m_iJumps"] == 0 and not b["m_bInAir"]
            if last_x is not None and x - last_x < 5 and on_ground:
                lines.append(f"{frame} key k down")
                lines.append(f"{frame + 2} key k up")
                lines.append(f"{frame + 14} key k down")
                lines.append(f"{frame + 16} key k up")
        last_x = x
        frame += STEP
    header = [
        "# Level 0 played to its victory: the trigger held, walking right, stopping to shoot at the",
        "# monsters ahead, turning to the ones behind, jumping when stuck, a heal box when low, the",
        "# revive bought once. Written by bot_level0.py from the game itself; run that again when",
        "# monsters, weapons or maps change.",
        "# outbreak --headless --level 0 --difficulty 0 --seed 1 --start-time 2026-12-23T10:00:00 \\",
        "#   --profile DIR --frames 9000 --input tests/hosts/scripts/victory_level0.txt --dump end.json",
        "# (DIR holding a profile past the tutorial: \"f\" = 37.)",
    ]
    lines.sort(key=lambda l: int(l.split()[0]))
    with open(out, "w") as f:
        f.write("\n".join(header + lines) + "\n")


if __name__ == "__main__":
    main()
