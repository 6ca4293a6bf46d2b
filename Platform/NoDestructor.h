// A value built in place on first use and never destroyed, for the
// function-local statics and globals of code that a thread may still run
// while the process exits: exit() destroys statics while the library's
// main thread in a host's process goes on using them. Holds no lock:
// the value's own rules say which thread may use it.
#pragma once

#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

template <typename T>
class NoDestructor {
public:
    template <typename... Args>
    explicit NoDestructor(Args&&... args)
    {
        new (storage_) T(std::forward<Args>(args)...);
    }
    // Trivial, so that no exit handler is registered for it.
    ~NoDestructor() = default;
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;

    T& operator*() { return *get(); }
    const T& operator*() const { return *get(); }
    T* operator->() { return get(); }
    const T* operator->() const { return get(); }
    T* get() { return std::launder(reinterpret_cast<T*>(storage_)); }
    const T* get() const { return std::launder(reinterpret_cast<const T*>(storage_)); }

private:
    alignas(T) unsigned char storage_[sizeof(T)];
};

} // namespace platform

static_assert(std::is_trivially_destructible_v<platform::NoDestructor<std::string>>);
