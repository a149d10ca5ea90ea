// The library's entry points for the Android host (and the Java test host):
//   JNI_OnLoad                                            remembers the VM, reports JNI 1.4
//   com.zr.vemlo.GameRenderer.nativeInit(int w, int h)    the renderer's native initialisation
//   com.zr.vemlo.GameRenderer.nativeRender()              one frame (the renderer's draw callback)
//   com.zr.vemlo.GameRenderer.nativeStepFrames(int n)     n frames, for a host without a surface
//   com.zr.vemlo.GameRenderer.nativeOnPause() / nativeOnResume()   background and foreground
//   com.zr.vemlo.GameRenderer.nativeProfileValue(String key)       a stored profile value
//   com.zr.vemlo.GameRenderer.nativeLogContains(String text)       whether a log line holds text
//   com.zr.vemlo.GameRenderer.nativeShake()               the vibration request, as the battle makes it
//   com.zr.vemlo.BusinessOperation.CommandBusinessFromAndroid(String message)   incoming messages
// Everything but the incoming messages runs on the renderer's thread, which is the game thread.
// Settings: the Java system property "outbreak.profile" (else $OUTBREAK_PROFILE_DIR, else the
// default store folder) names the profile folder; "outbreak.assets" (else $OUTBREAK_ASSETS, else
// the source tree's assets/) the content folder, searched before the generated placeholders.

#include <jni.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/host/host_bridge.h"
#include "engine/platform/log.h"
#include "engine/store/key_value_store.h"
#include "engine/store/sqlite_key_value_store.h"
#include "game/app/game_app.h"
#include "game/app/pay_service.h"
#include "game/data/profile_recovery.h"
#include "hosts/jni/jni_host_bridge.h"

namespace {

JavaVM* g_vm = nullptr;

// What the library owns for the whole process once the renderer has initialised it.
struct Runtime {
    std::unique_ptr<hosts::JniHostBridge> bridge;
    std::unique_ptr<engine::KeyValueStore> store;
    std::unique_ptr<GameApp> app;
};
Runtime& runtime() {
    static Runtime r;
    return r;
}

std::string FromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const char* chars = env->GetStringUTFChars(text, nullptr);
    if (!chars) return {};
    std::string copy(chars);
    env->ReleaseStringUTFChars(text, chars);
    return copy;
}

// System.getProperty(name), "" when unset.
std::string SystemProperty(JNIEnv* env, const char* name) {
    jclass system = env->FindClass("java/lang/System");
    if (!system) {
        env->ExceptionClear();
        return {};
    }
    jmethodID get = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    std::string value;
    if (get) {
        jstring key = env->NewStringUTF(name);
        auto result = static_cast<jstring>(env->CallStaticObjectMethod(system, get, key));
        if (!env->ExceptionCheck()) value = FromJava(env, result);
        env->ExceptionClear();
        if (result) env->DeleteLocalRef(result);
        env->DeleteLocalRef(key);
    } else {
        env->ExceptionClear();
    }
    env->DeleteLocalRef(system);
    return value;
}

// The first non-empty of a system property, an environment variable and a default.
std::string Setting(JNIEnv* env, const char* property, const char* variable, const std::string& fallback) {
    std::string value = SystemProperty(env, property);
    if (!value.empty()) return value;
    if (const char* v = std::getenv(variable); v && *v) return v;
    return fallback;
}

void InstallServices(JNIEnv* env) {
    Runtime& r = runtime();
    engine::LogSettings settings = engine::logSettings();
    settings.capture = true;  // nativeLogContains reads the lines
    engine::setLogSettings(settings);

    std::string assets = Setting(env, "outbreak.assets", "OUTBREAK_ASSETS", OUTBREAK_ASSETS_DIR);
    engine::files().setSearchPaths({assets, OUTBREAK_GENERATED_ASSETS_DIR});

    std::string profileDir = Setting(env, "outbreak.profile", "OUTBREAK_PROFILE_DIR", std::string());
    std::string path = profileDir.empty() ? engine::defaultStorePath() : profileDir + "/profile.db";
    // A damaged store is set aside and salvaged, and the first screen says so; a store that
    // cannot be opened at all leaves the run in memory, and the first screen says that too.
    if (auto store = profile::OpenStore(path)) {
        r.store = std::move(store);
        engine::setStore(r.store.get());
    } else {
        engine::log("jni: cannot open the profile at %s; this run keeps it in memory", path.c_str());
        profile::NoteProfileNotSaved(path);
    }

    r.bridge = std::make_unique<hosts::JniHostBridge>(g_vm);
    engine::setHostBridge(r.bridge.get());
}

}  // namespace

namespace hosts {
JavaVM* javaVm() {
    return g_vm;
}
}  // namespace hosts

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    g_vm = vm;
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_zr_vemlo_GameRenderer_nativeInit(JNIEnv* env, jclass, jint width,
                                                                 jint height) {
    Runtime& r = runtime();
    if (r.app) return;  // the surface was re-created: the game already runs
    InstallServices(env);
    engine::director().setWindowPixelSize(static_cast<float>(width), static_cast<float>(height));
    r.app = std::make_unique<GameApp>();
    r.app->applicationDidFinishLaunching();
}

JNIEXPORT void JNICALL Java_com_zr_vemlo_GameRenderer_nativeRender(JNIEnv*, jclass) {
    if (runtime().app) engine::director().stepFrame();
}

JNIEXPORT void JNICALL Java_com_zr_vemlo_GameRenderer_nativeStepFrames(JNIEnv*, jclass, jint frames) {
    if (!runtime().app) return;
    for (jint i = 0; i < frames; ++i) engine::director().stepFrame();
}

JNIEXPORT void JNICALL Java_com_zr_vemlo_GameRenderer_nativeOnPause(JNIEnv*, jclass) {
    if (runtime().app) runtime().app->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL Java_com_zr_vemlo_GameRenderer_nativeOnResume(JNIEnv*, jclass) {
    if (runtime().app) runtime().app->applicationWillEnterForeground();
}

JNIEXPORT jstring JNICALL Java_com_zr_vemlo_GameRenderer_nativeProfileValue(JNIEnv* env, jclass,
                                                                            jstring key) {
    return env->NewStringUTF(engine::store().get(FromJava(env, key)).c_str());
}

JNIEXPORT jboolean JNICALL Java_com_zr_vemlo_GameRenderer_nativeLogContains(JNIEnv* env, jclass,
                                                                            jstring text) {
    return engine::logContains(FromJava(env, text)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_zr_vemlo_GameRenderer_nativeShake(JNIEnv*, jclass) {
    if (runtime().app) PayService::getInstance()->ShakeMobile();
}

// Called on a thread of the host's choosing: the text is copied and posted; GameApp::GetPayContent
// handles it on the game thread between frames. Over-long messages are refused here already.
JNIEXPORT void JNICALL Java_com_zr_vemlo_BusinessOperation_CommandBusinessFromAndroid(JNIEnv* env, jclass,
                                                                                      jstring message) {
    if (!message) return;
    jsize bytes = env->GetStringUTFLength(message);
    if (bytes < 0 || static_cast<size_t>(bytes) > GameApp::kMaxHostMessageBytes) {
        engine::log("host message of %d bytes refused (at most %zu)", static_cast<int>(bytes),
                    GameApp::kMaxHostMessageBytes);
        return;
    }
    engine::hostMessages().post(FromJava(env, message));
}

}  // extern "C"
