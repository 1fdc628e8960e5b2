#pragma once
// One registered instance per behaviour type, reached by a static read.
//
// The creation step registers the object: when a live instance is already registered, this
// behaviour is destroyed (only the behaviour; its object stays) and the registered one is kept.
// A derived class that extends the creation step calls this one first; its own work after it
// still runs. The registered instance is never cleared: after its object was destroyed,
// `instance()` still returns it (its liveness test reads none) until a new one registers.

#include "engine/core/Behaviour.h"
#include "engine/core/Player.h"

namespace Utilities {

template <class T>
class SingletonBehaviour : public Engine::Behaviour {
  public:
    [[nodiscard]] static const Engine::Ref<T>& instance() noexcept { return _ins; }

  protected:
    void Awake() override {
        if (_ins) {
            Engine::Destroy(Engine::RefTo<Engine::Object>(this));
            return;
        }
        _ins = Engine::Ref<T>(std::static_pointer_cast<T>(shared_from_this()));
    }

  private:
    static inline Engine::Ref<T> _ins;
};

}  // namespace Utilities
