#pragma once
// Managed state: one value per type, registered before or during setup and
// looked up by type from any thread. Values live until the process ends and
// never move, so references handed out stay valid.
#include <any>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "framework/panic.h"
#include "framework/type_name.h"

namespace fw {

class StateRegistry {
 public:
  // Inserts only if absent; returns whether the value was taken.
  template <class T>
  bool manage(T value) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(typeid(T));
    if (inserted) it->second = std::make_shared<T>(std::move(value));
    return inserted;
  }

  template <class T>
  T* try_get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(typeid(T));
    if (it == values_.end()) return nullptr;
    return static_cast<T*>(it->second.get());
  }

  // Looking up a type that was never registered is a programming error.
  template <class T>
  T& get() const {
    if (T* value = try_get<T>()) return *value;
    panic("state() called before manage() for " + type_name<T>());
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace fw
