package com.zr.vemlo;

/** The renderer's native side, as the Android host calls it (plus diagnostics for tests). */
public final class GameRenderer {
    private GameRenderer() {}

    /** The renderer's native initialisation: starts the game once, however often it is called. */
    public static native void nativeInit(int width, int height);
    /** One frame. */
    public static native void nativeRender();
    /** n frames, for a host without a surface. */
    public static native void nativeStepFrames(int frames);
    /** Going to the background. */
    public static native void nativeOnPause();
    /** Coming back. */
    public static native void nativeOnResume();
    /** A stored profile value ("" when none). */
    public static native String nativeProfileValue(String key);
    /** Whether a line of the game's log contains the text. */
    public static native boolean nativeLogContains(String text);
    /** The vibration request, as the battle makes it. */
    public static native void nativeShake();
}
