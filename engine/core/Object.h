#pragma once
// Engine objects and references to them.
//
// Every scene object, behaviour and loaded resource is an `Object`. Destroying one
// marks it destroyed and detaches it from the scene; its memory stays valid for as
// long as any `Ref` to it exists. A `Ref` therefore has two readings:
//   - its liveness test (`if (ref)`, `ref == nullptr`) reads "none" once the object was
//     destroyed, exactly as for a reference that was never set;
//   - `get()` and `->` still reach the destroyed object's memory (plain fields keep their
//     values), so a singleton's static field may keep returning its destroyed instance.
// `->` on a reference that was never set throws NullReferenceError.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Errors.h"

namespace Engine {

class Object : public std::enable_shared_from_this<Object> {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    // True until the object is destroyed.
    [[nodiscard]] bool IsAlive() const noexcept { return !destroyed_; }
    // A behaviour's name is its object's (see NameAfter); setting one gives it a name of its own.
    [[nodiscard]] const std::string& name() const noexcept {
        return nameSource_ ? nameSource_->name_ : name_;
    }
    void SetName(std::string&& name) noexcept {
        name_ = std::move(name);
        nameSource_ = nullptr;
    }
    void SetName(const std::string& name) {
        name_ = name;
        nameSource_ = nullptr;
    }

  protected:
    explicit Object(std::string_view name) : name_(name) {}
    void MarkDestroyed() noexcept { destroyed_ = true; }
    // From now on the name is `source`'s, which must outlive this object.
    void NameAfter(const Object& source) noexcept { nameSource_ = &source; }

  private:
    friend class Player;
    std::string name_;
    const Object* nameSource_ = nullptr;
    bool destroyed_ = false;
    bool destroyAsked_ = false;  // it was put in the runtime's queue of destructions
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) noexcept {}  // NOLINT: a none reference converts implicitly
    explicit Ref(std::shared_ptr<T> p) noexcept : p_(std::move(p)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) noexcept : p_(other.shared()) {}  // NOLINT: upcast
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& other) noexcept : p_(std::move(other.p_)) {}  // NOLINT: upcast

    // Liveness: false when none or destroyed.
    explicit operator bool() const noexcept { return p_ && p_->IsAlive(); }
    [[nodiscard]] bool IsAlive() const noexcept { return static_cast<bool>(*this); }
    // True when the reference was set, even to an object destroyed since.
    [[nodiscard]] bool IsSet() const noexcept { return p_ != nullptr; }

    T* operator->() const {
        if (!p_) throw NullReferenceError();
        return p_.get();
    }
    T& operator*() const {
        if (!p_) throw NullReferenceError();
        return *p_;
    }
    [[nodiscard]] T* get() const noexcept { return p_.get(); }
    [[nodiscard]] const std::shared_ptr<T>& shared() const noexcept { return p_; }
    void Reset() noexcept { p_.reset(); }

    // Identity comparison of two references.
    template <class U>
    bool operator==(const Ref<U>& o) const noexcept {
        return static_cast<const void*>(p_.get()) == static_cast<const void*>(o.get());
    }
    // Comparison with none is the liveness test, as on the phone engine.
    bool operator==(std::nullptr_t) const noexcept { return !static_cast<bool>(*this); }

  private:
    template <class>
    friend class Ref;
    std::shared_ptr<T> p_;
};

// A reference to `obj` as T (none when `obj` is none or not a T).
template <class T, class U>
[[nodiscard]] Ref<T> RefCast(const Ref<U>& obj) {
    return Ref<T>(std::dynamic_pointer_cast<T>(obj.shared()));
}

// A reference to an object from inside it.
template <class T>
[[nodiscard]] Ref<T> RefTo(T* obj) {
    if (!obj) return {};
    return Ref<T>(std::static_pointer_cast<T>(obj->shared_from_this()));
}
template <class T>
[[nodiscard]] Ref<T> RefTo(const T* obj) {
    return RefTo(const_cast<T*>(obj));
}

}  // namespace Engine
