#pragma once
// The host bridge over a Java virtual machine: static methods of the host's classes are looked up
// on every call (nothing is cached) and called with Java strings. Any thread may call it; a
// thread the VM does not know is attached first (and stays attached).

#include <jni.h>

#include <string>

#include "engine/host/host_bridge.h"

namespace hosts {

/// engine::HostBridge through JNI: FindClass, GetStaticMethodID, NewStringUTF, CallStaticVoidMethod.
class JniHostBridge : public engine::HostBridge {
  public:
    /// A bridge over `vm` (non-owning; the VM outlives the library).
    explicit JniHostBridge(JavaVM* vm) : vm_(vm) {}

    bool hasStaticMethod(const std::string& cls, const std::string& method,
                         const std::string& signature) override;
    bool callStaticVoid(const std::string& cls, const std::string& method, const std::string& signature,
                        const std::string* arg) override;

    /// The calling thread's JNI environment, attaching the thread when needed; null without a VM.
    JNIEnv* env();

  private:
    JavaVM* vm_;
};

/// The Java virtual machine the library was loaded into (set by JNI_OnLoad), or null.
JavaVM* javaVm();

}  // namespace hosts
