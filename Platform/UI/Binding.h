// A two-way binding: how a view reads a value it does not own and how it
// writes the user's change back (to a hosting view's state or a model).
// Main thread only, like the views that hold it.
#pragma once

#include "Platform/UI/HostingView.h"

#include <functional>
#include <memory>

namespace platform::ui {

template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    // A binding to a hosting view's state.
    static Binding of(std::shared_ptr<State<T>> state)
    {
        return {[state] { return state->get(); }, [state](T value) { state->set(std::move(value)); }};
    }
};

} // namespace platform::ui
