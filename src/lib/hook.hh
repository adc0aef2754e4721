// An announcement a lower module makes and the composition root answers, so a feature need not
// know the modules above it.
#pragma once

#include <functional>
#include <utility>

namespace lib {

/// One listener, installed once at start-up before the main loop runs; announcing with none
/// installed does nothing.
template <typename... Args>
class Hook {
public:
  void install(std::function<void(Args...)> listener) { listener_ = std::move(listener); }
  void operator()(Args... args) const {
    if (listener_) listener_(std::forward<Args>(args)...);
  }

private:
  std::function<void(Args...)> listener_;
};

}  // namespace lib
