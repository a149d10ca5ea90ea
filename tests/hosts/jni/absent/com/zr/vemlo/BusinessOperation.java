package com.zr.vemlo;

import java.util.ArrayList;
import java.util.List;

/** A host command class without the command method (the vibration class is missing too). */
public final class BusinessOperation {
    private BusinessOperation() {}

    /** Stays empty: the game cannot reach this host. */
    public static final List<String> received = new ArrayList<>();

    /** Hands a message to the game (any thread). */
    public static native void CommandBusinessFromAndroid(String message);
}
