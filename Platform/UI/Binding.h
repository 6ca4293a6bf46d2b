// A two-way binding: how a view reads a value it does not own and how it
// writes the user's change back (to a hosting view's state or a model).
// An action that holds one reads the value when it runs, never the value
// the view was drawn with. Main thread only, like the views that hold it.
#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace platform::ui {

template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(T)> set;

    // A binding to a hosting view's state (HostingView.h's State<T>).
    template <typename State>
    static Binding of(std::shared_ptr<State> state)
    {
        return {[state] { return state->get(); }, [state](T value) { state->set(std::move(value)); }};
    }
    // A binding to a value `object` reads with `getter` and writes with
    // `setter` (a model's accessors). The object must outlive the binding.
    template <typename Object, typename Getter, typename Setter>
    static Binding to(Object* object, Getter getter, Setter setter)
    {
        return {[object, getter] { return (object->*getter)(); },
                [object, setter](T value) { (object->*setter)(std::move(value)); }};
    }
};

} // namespace platform::ui
