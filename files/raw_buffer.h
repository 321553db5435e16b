// A growable buffer whose new elements are left uninitialized: a large
// read, write or class buffer is filled before it is read, so clearing it
// first would only cost a pass over its memory.
#pragma once

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace platform {

// std::allocator, but an element made without a value is default-initialized.
template <class T>
struct DefaultInitAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = DefaultInitAllocator<U>;
  };
  DefaultInitAllocator() = default;
  template <class U>
  DefaultInitAllocator(const DefaultInitAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

template <class T>
using RawBuffer = std::vector<T, DefaultInitAllocator<T>>;

}  // namespace platform
