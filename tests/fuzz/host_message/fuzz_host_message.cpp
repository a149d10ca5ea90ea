// Any bytes as an incoming host message, two ways: straight into GameApp::GetPayContent, and as a
// Java string through the exported JNI entry (a stand-in JNIEnv hands it over as the JVM would, in
// modified UTF-8), then delivered from the queue as the frame loop does. Either way the only thing
// a message may change is the sound switch, both halves together, saved as it is in memory.
#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/host/host_bridge.h"
#include "engine/platform/log.h"
#include "engine/store/key_value_store.h"
#include "game/app/game_app.h"

extern "C" JNIEXPORT void JNICALL
Java_com_zr_vemlo_BusinessOperation_CommandBusinessFromAndroid(JNIEnv* env, jclass, jstring message);

namespace {

// A Java string: UTF-16 units, and the modified UTF-8 the JVM makes of them (U+0000 as C0 80, each
// surrogate on its own in three bytes).
struct FakeString {
    std::string utf;
};

std::string ModifiedUtf8(const uint8_t* data, size_t size) {
    std::string out;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const unsigned u = unsigned(data[i]) | (unsigned(data[i + 1]) << 8);
        if (u != 0 && u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xc0 | (u >> 6));
            out += char(0x80 | (u & 0x3f));
        } else {
            out += char(0xe0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3f));
            out += char(0x80 | (u & 0x3f));
        }
    }
    return out;
}

FakeString* AsFake(jstring s) {
    return reinterpret_cast<FakeString*>(s);
}

jsize JNICALL GetStringUTFLength(JNIEnv*, jstring s) {
    return static_cast<jsize>(AsFake(s)->utf.size());
}
const char* JNICALL GetStringUTFChars(JNIEnv*, jstring s, jboolean* isCopy) {
    if (isCopy) *isCopy = JNI_TRUE;
    const std::string& utf = AsFake(s)->utf;
    char* copy = new char[utf.size() + 1];
    std::memcpy(copy, utf.data(), utf.size());
    copy[utf.size()] = '\0';
    return copy;
}
void JNICALL ReleaseStringUTFChars(JNIEnv*, jstring, const char* chars) {
    delete[] chars;
}

JNIEnv* FakeEnv() {
    static JNINativeInterface_ table = [] {
        JNINativeInterface_ t;
        std::memset(&t, 0, sizeof t);
        t.GetStringUTFLength = GetStringUTFLength;
        t.GetStringUTFChars = GetStringUTFChars;
        t.ReleaseStringUTFChars = ReleaseStringUTFChars;
        return t;
    }();
    static JNIEnv env{&table};
    return &env;
}

void CheckSwitch(const engine::KeyValueStore& store) {
    if (GameApp::s_VoiceOpen != GameApp::s_EffectOpen) __builtin_trap();
    if (GameApp::s_VoiceOpen != 0 && GameApp::s_VoiceOpen != 1) __builtin_trap();
    for (const auto& [key, value] : store.all()) {
        if (key != "d" && key != "effect") __builtin_trap();
        if (value != std::to_string(GameApp::s_VoiceOpen)) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSettings({.echo = false, .capture = false});
        return true;
    }();
    (void)quiet;
    engine::MemoryKeyValueStore store;
    engine::setStore(&store);
    GameApp::ResetProfile();

    // The text handler, on the raw bytes.
    GameApp::GetPayContent(std::string(reinterpret_cast<const char*>(data), size));
    CheckSwitch(store);

    // The JNI entry: the copy it makes, the length check, the queue, the handler.
    engine::MemoryKeyValueStore second;
    engine::setStore(&second);
    GameApp::ResetProfile();
    FakeString message{ModifiedUtf8(data, size)};
    Java_com_zr_vemlo_BusinessOperation_CommandBusinessFromAndroid(FakeEnv(), nullptr,
                                                                   reinterpret_cast<jstring>(&message));
    Java_com_zr_vemlo_BusinessOperation_CommandBusinessFromAndroid(FakeEnv(), nullptr, nullptr);
    if (engine::hostMessages().pendingCount() > 1) __builtin_trap();
    engine::hostMessages().deliverPending(GameApp::GetPayContent);
    CheckSwitch(second);

    engine::setStore(nullptr);
    GameApp::ResetProfile();
    return 0;
}
