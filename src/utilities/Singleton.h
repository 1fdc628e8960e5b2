#pragma once
// A plain object with one instance per type, created and initialised on first use from any
// thread (`class SceneCtroller : public Singleton<SceneCtroller>`; T needs a public constructor
// without arguments).
//
// `Instance()`:
//   - once the instance exists and its OnInit has returned, it is returned without locking;
//   - otherwise the per-type lock is taken and, when still no instance exists, one is made with
//     `new T()`, stored in `_instance`, and initialised (Init → OnInit) inside the lock on the
//     creating thread. Exactly one instance is ever made and OnInit runs once.
//   - A read from another thread while OnInit runs waits for it to return (it never receives an
//     instance whose OnInit is still running). A read from inside OnInit (the creating thread)
//     returns the instance at once.
//   - A failure in T's constructor reaches the caller after the lock is released; nothing is
//     stored and the next read tries again. A failure in OnInit reaches the caller after the
//     lock is released too, but the instance is kept (`_IsSingletonInit` already true): later
//     reads return it and OnInit does not run again.
// `InstanceNotAutoCreate()` returns `_instance` (null before creation) and never creates.
// The instance is never released.

#include <atomic>
#include <mutex>
#include <type_traits>

namespace Game {

template <class T>
class Singleton {
  public:
    Singleton(const Singleton&) = delete;  // one object per type: never copied
    Singleton& operator=(const Singleton&) = delete;
    virtual ~Singleton() = default;

    // The instance, created and initialised on the first read (see above).
    static T& Instance() {
        static_assert(std::is_base_of_v<Singleton<T>, T>, "T must derive from Singleton<T>");
        if (T* ready = _ready.load(std::memory_order_acquire)) return *ready;
        if (_initialisingHere) return *_instance.load(std::memory_order_relaxed);
        std::lock_guard<std::mutex> lock(_lock);
        if (T* existing = _instance.load(std::memory_order_relaxed)) return *existing;
        return Create();
    }

    // The instance, or null when none was created yet.
    [[nodiscard]] static T* InstanceNotAutoCreate() noexcept {
        return _instance.load(std::memory_order_acquire);
    }

    // Runs OnInit the first time it is called on this object; later calls do nothing.
    void Init() {
        if (_IsSingletonInit.exchange(true)) return;
        OnInit();
    }

    // Whether OnInit has been started on this object.
    [[nodiscard]] bool IsSingletonInit() const noexcept { return _IsSingletonInit.load(); }

  protected:
    Singleton() = default;
    // One-time set-up of the instance; runs inside the creation lock.
    virtual void OnInit() {}

  private:
    // Under `_lock`: makes, stores and initialises the instance.
    static T& Create() {
        T* created = new T();  // never released
        _instance.store(created, std::memory_order_release);
        // Publishes the instance to lock-free readers once OnInit has returned or failed.
        struct Publish {
            T* obj;
            ~Publish() {
                _initialisingHere = false;
                _ready.store(obj, std::memory_order_release);
            }
        } publish{created};
        _initialisingHere = true;
        static_cast<Singleton&>(*created).Init();
        return *created;
    }

    static inline std::mutex _lock;
    static inline std::atomic<T*> _instance{nullptr};
    static inline std::atomic<T*> _ready{nullptr};  // set once OnInit has returned or failed
    static inline thread_local bool _initialisingHere = false;  // this thread runs OnInit now
    std::atomic<bool> _IsSingletonInit{false};
};

}  // namespace Game
