/*
 * Invokes static void methods on Java classes by name through JNI. A query or a call first gets
 * the calling thread's environment, then resolves class and method afresh, so a failed lookup
 * comes back as false instead of a pending exception. The class reference a lookup returns belongs
 * to its caller, which deletes it on the way out.
 */
#include "hosts/jni/jni_host_bridge.h"

#include "engine/platform/log.h"

namespace hosts {
namespace {

// A pending Java exception (class or method not found, or thrown by the host's method) is
// cleared: it must never travel back into the game's frame.
bool ClearException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// The class and static method, or a null class (and nothing pending) when either is absent.
struct Lookup {
    jclass cls = nullptr;
    jmethodID method = nullptr;
};

Lookup Find(JNIEnv* env, const std::string& cls, const std::string& method, const std::string& signature) {
    Lookup found;
    found.cls = env->FindClass(cls.c_str());
    // Few JNI functions may be called while an exception is pending, so it is cleared before the
    // next lookup.
    if (ClearException(env) || !found.cls) return {};
    found.method = env->GetStaticMethodID(found.cls, method.c_str(), signature.c_str());
    if (ClearException(env) || !found.method) {
        env->DeleteLocalRef(found.cls);
        return {};
    }
    return found;
}

}  // namespace

JNIEnv* JniHostBridge::env() {
    if (!vm_) return nullptr;
    JNIEnv* env = nullptr;
    jint status = vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    if (status == JNI_EDETACHED) {
        if (vm_->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
            engine::log("jni: cannot attach the calling thread to the Java VM");
            return nullptr;
        }
    } else if (status != JNI_OK) {
        engine::log("jni: no JNI environment (status %d)", static_cast<int>(status));
        return nullptr;
    }
    return env;
}

bool JniHostBridge::hasStaticMethod(const std::string& cls, const std::string& method,
                                    const std::string& signature) {
    JNIEnv* e = env();
    if (!e) return false;
    Lookup found = Find(e, cls, method, signature);
    if (!found.cls) return false;
    // On a thread attached from native code no return to Java frees local references, so they
    // would pile up without this.
    e->DeleteLocalRef(found.cls);
    return true;
}

// True means the method was found and invoked, even if it then threw; false means it was not
// called. With `arg` the signature must take one string, as in (Ljava/lang/String;)V, and without
// it nothing, because JNI does not check variadic arguments.
bool JniHostBridge::callStaticVoid(const std::string& cls, const std::string& method,
                                   const std::string& signature, const std::string* arg) {
    JNIEnv* e = env();
    if (!e) return false;
    Lookup found = Find(e, cls, method, signature);
    if (!found.cls) return false;
    if (arg) {
        // NewStringUTF reads up to the first NUL, so an embedded zero byte ends the text early.
        jstring text = e->NewStringUTF(arg->c_str());
        if (ClearException(e) || !text) {
            e->DeleteLocalRef(found.cls);
            engine::log("jni: cannot make a Java string for %s.%s", cls.c_str(), method.c_str());
            return false;
        }
        e->CallStaticVoidMethod(found.cls, found.method, text);
        e->DeleteLocalRef(text);
    } else {
        e->CallStaticVoidMethod(found.cls, found.method);
    }
    if (ClearException(e))
        engine::log("jni: %s.%s threw; the exception was cleared", cls.c_str(), method.c_str());
    e->DeleteLocalRef(found.cls);
    return true;
}

}  // namespace hosts
