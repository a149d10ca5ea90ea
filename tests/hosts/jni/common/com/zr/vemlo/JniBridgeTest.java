package com.zr.vemlo;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Drives the game's native library from a real JVM without a surface.
 * Mode "present": the host has every method. Mode "absent": the host class lacks the command
 * method and the vibration class is missing.
 */
public final class JniBridgeTest {
    private static int passed = 0;
    private static int failed = 0;

    private static void check(boolean ok, String what) {
        if (ok) {
            ++passed;
        } else {
            ++failed;
            System.out.println("FAILED: " + what);
        }
    }

    private static List<String> received() {
        synchronized (BusinessOperation.received) {
            return new ArrayList<>(BusinessOperation.received);
        }
    }

    // A damaged profile is set aside and salvaged; one that cannot be opened at all leaves the run
    // in memory. Either way the game goes on and the player is told on the first screen.
    private static void checkProfileTrouble(String mode, Path folder) throws Exception {
        Path where = folder;
        if (mode.equals("damaged")) {
            Files.write(folder.resolve("profile.db"), new byte[8192]);
        } else {
            where = folder.resolve("blocked");
            Files.createDirectories(where.resolve("profile.db"));  // a folder where the file should be
        }
        System.setProperty("outbreak.profile", where.toString());
        GameRenderer.nativeInit(1280, 720);
        GameRenderer.nativeStepFrames(5);
        if (mode.equals("damaged")) {
            check(GameRenderer.nativeLogContains("the damaged copy was kept at " + where.resolve("profile.db")),
                  "the log says where the damaged copy is");
            check(GameRenderer.nativeLogContains("the player is told: Your saved game was damaged"),
                  "the first screen tells the player");
            GameRenderer.nativeStepFrames(1500);  // the comic alone runs some 16 s
            check(!GameRenderer.nativeProfileValue("b").isEmpty(), "the fresh profile is saved to the file");
        } else {
            check(GameRenderer.nativeLogContains("kept in memory only"), "the log says nothing is saved");
            check(GameRenderer.nativeLogContains("the player is told: Your progress cannot be saved"),
                  "the first screen tells the player");
        }
    }

    public static void main(String[] args) throws Exception {
        String mode = args.length > 0 ? args[0] : "present";
        System.loadLibrary("outbreak_jni");
        Path profile = Files.createTempDirectory("outbreak-jni-");
        if (mode.equals("damaged") || mode.equals("unsavable")) {
            checkProfileTrouble(mode, profile);
            System.out.println(passed + " passed, " + failed + " failed");
            System.exit(failed == 0 ? 0 : 1);
        }
        System.setProperty("outbreak.profile", profile.toString());

        GameRenderer.nativeInit(1280, 720);
        GameRenderer.nativeInit(1280, 720);  // the surface re-created: no second start
        check(Files.exists(profile.resolve("profile.db")), "the profile lives in the folder given");

        if (mode.equals("present")) {
            List<String> first = received();
            check(first.size() == 2 && first.get(0).equals("CommandID=101;"),
                  "CommandID=101; arrives first, once: " + first);
            check(first.size() == 2 && first.get(1).equals("CommandID=102;"), "then the comic's 102: " + first);

            Thread host = new Thread(() -> BusinessOperation.CommandBusinessFromAndroid("101;0"));
            host.start();
            host.join();
            check(!GameRenderer.nativeProfileValue("d").equals("0"), "nothing is handled before a frame");
            GameRenderer.nativeStepFrames(1);
            check(GameRenderer.nativeProfileValue("d").equals("0"), "music switch saved as off");
            check(GameRenderer.nativeProfileValue("effect").equals("0"), "effect switch saved as off");

            StringBuilder huge = new StringBuilder("101;1");
            for (int i = 0; i < 300; ++i) huge.append(' ');
            BusinessOperation.CommandBusinessFromAndroid(huge.toString());
            GameRenderer.nativeStepFrames(1);
            check(GameRenderer.nativeProfileValue("d").equals("0"), "an over-long message changes nothing");
            check(GameRenderer.nativeLogContains("bytes refused"), "and is logged");

            GameRenderer.nativeShake();
            // Reflection: the "absent" host has no vibration class to compile against.
            int shakes = Class.forName("com.zr.vemlo.ruvo").getField("shakes").getInt(null);
            check(shakes == 1, "ShakeMobile reached the host");
            check(GameRenderer.nativeLogContains("ShakeMobile has found!"), "and was logged");

            // A fresh install: the comic, the first-login scene, then the tutorial battle starts.
            GameRenderer.nativeStepFrames(1500);  // the comic alone runs some 16 s
            check(received().contains("CommandID=300;Level=31,0"), "the tutorial battle started: " + received());
        } else {
            check(GameRenderer.nativeLogContains("id ===================== CommandID=101;,购买失败"),
                  "command 101 logged as not delivered");
            GameRenderer.nativeShake();
            check(GameRenderer.nativeLogContains("ShakeMobile not found!"), "missing vibration logged");
            // Without the host's methods the game still runs on: the comic, the first login, the
            // tutorial battle, whose level report is logged as not delivered.
            GameRenderer.nativeStepFrames(1500);  // the comic alone runs some 16 s
            check(GameRenderer.nativeLogContains("CommandID=300;Level=31,0,购买失败"),
                  "frames run on without the host's methods into the tutorial battle");
        }
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }
}
