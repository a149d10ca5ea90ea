package com.zr.vemlo;

/** The host's vibration class: counts the requests. */
public final class ruvo {
    private ruvo() {}

    /** Vibration requests so far. */
    public static volatile int shakes = 0;

    /** Called by the game's low-health warning. */
    public static void ShakeMobile() {
        ++shakes;
    }
}
