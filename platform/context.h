// SPDX-License-Identifier: Apache-2.0
// The library context: the one place where the library's global state lives
// (table record buffers, open counters, the request and response codes, the
// property records of the dialogs, the text catalogue, the current toolkit).
//
// Each layer defines its own state type and reaches it with
//   auto& state = velmor::Context::Current().Get<store::StoreState>();
// The state object is default-constructed on first use and lives until the
// context is reset, so no layer needs to know the types of the layers above it.
//
// Thread safety: none; the library runs on the host's user-interface thread.
// Tests call Context::Reset() to start from a library that was just loaded.
#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmor {

class Context {
 public:
  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  // The context of this process.
  static Context& Current();

  // Destroys every state object, newest first, as an unload and reload of the
  // library would. References obtained before are dangling afterwards.
  static void Reset();

  template <class T>
  T& Get() {
    auto found = slots_.find(std::type_index(typeid(T)));
    if (found != slots_.end()) return *static_cast<T*>(found->second.object.get());
    auto object = std::make_shared<T>();
    T& ref = *object;
    slots_.emplace(std::type_index(typeid(T)), Slot{object, order_.size()});
    order_.push_back(std::type_index(typeid(T)));
    return ref;
  }

 private:
  struct Slot {
    std::shared_ptr<void> object;
    size_t creation;
  };
  void Clear();

  std::unordered_map<std::type_index, Slot> slots_;
  std::vector<std::type_index> order_;
};

}  // namespace velmor
