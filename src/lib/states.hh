// Shared states of the shell: one value per type for the whole process, looked up by type.
#pragma once

#include <memory>
#include <mutex>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace lib {

/// The registry of shared states; each state type can be registered once.
class States {
public:
  /// Registers a state; a second registration of the same type is refused.
  template <typename T>
  void manage(std::shared_ptr<T> state) {
    std::lock_guard lock(mutex_);
    if (!states_.emplace(std::type_index(typeid(T)), std::move(state)).second) {
      throw std::logic_error("a state of this type is already registered");
    }
  }

  /// The state of this type, or null when none was registered.
  template <typename T>
  std::shared_ptr<T> find() const {
    std::lock_guard lock(mutex_);
    const auto found = states_.find(std::type_index(typeid(T)));
    if (found == states_.end()) return nullptr;
    return std::static_pointer_cast<T>(found->second);
  }

private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace lib
