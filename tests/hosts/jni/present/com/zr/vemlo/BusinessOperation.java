package com.zr.vemlo;

import java.util.ArrayList;
import java.util.List;

/** The host's command class: records every command the game sends. */
public final class BusinessOperation {
    private BusinessOperation() {}

    /** Every command received, oldest first. */
    public static final List<String> received = new ArrayList<>();

    /** Called by the game with one "CommandID=" text. */
    public static void CommandBusinessFromCocos(String command) {
        synchronized (received) {
            received.add(command);
        }
    }

    /** Hands a message to the game (any thread). */
    public static native void CommandBusinessFromAndroid(String message);
}
