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

    public static void main(String[] args) throws Exception {
        String mode = args.length > 0 ? args[0] : "present";
        System.loadLibrary("outbreak_jni");
        Path profile = Files.createTempDirectory("outbreak-jni-");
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
            GameRenderer.nativeStepFrames(600);
            check(received().contains("CommandID=300;Level=31,0"), "the tutorial battle started: " + received());
        } else {
            check(GameRenderer.nativeLogContains("id ===================== CommandID=101;,购买失败"),
                  "command 101 logged as not delivered");
            GameRenderer.nativeShake();
            check(GameRenderer.nativeLogContains("ShakeMobile not found!"), "missing vibration logged");
            // Without the host's methods the game still runs on: the comic, the first login, the
            // tutorial battle, whose level report is logged as not delivered.
            GameRenderer.nativeStepFrames(600);
            check(GameRenderer.nativeLogContains("CommandID=300;Level=31,0,购买失败"),
                  "frames run on without the host's methods into the tutorial battle");
        }
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }
}
