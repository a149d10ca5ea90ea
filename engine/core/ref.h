#pragma once
// Intrusive reference counting for engine objects. A new object starts with a count of 0; every
// RefPtr that holds it adds one, and the object is deleted when the last one lets go. A parent
// node holds its children through RefPtrs; every other pointer to a node is a plain, non-owning
// pointer that must be cleared when the node goes.

#include <cassert>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// Base of every reference-counted engine object.
class Ref {
  public:
    Ref() = default;
    virtual ~Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refs_; }
    /// Drops one reference; deletes the object when none is left.
    void release() {
        assert(refs_ > 0);
        if (--refs_ == 0) delete this;
    }
    int refCount() const { return refs_; }

  private:
    int refs_ = 0;
};

/// A strong, intrusive smart pointer to a Ref-derived object.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(o.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (p_) std::exchange(p_, nullptr)->release();
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const RefPtr& a, std::nullptr_t) { return a.p_ == nullptr; }

  private:
    T* p_ = nullptr;
};

/// Creates a reference-counted object held by the returned pointer.
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

/// A retained array: every element is held for as long as it is in the array.
template <class T>
using RefArray = std::vector<RefPtr<T>>;

/// A reference-counted text value, used as a node's user object.
class RefText : public Ref {
  public:
    explicit RefText(std::string value = {}) : value(std::move(value)) {}
    std::string value;
};

}  // namespace engine
