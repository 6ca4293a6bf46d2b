// The controller of one piece of window content: its preferred size and its
// appearance. `appear()` and `disappear()` are called by whatever shows the
// content (a window, a tab view controller); each runs its hook only on a
// real change, so a view appears once per showing. Main thread only.
#pragma once

#include "Platform/Image.h"

namespace platform {

class ViewController {
public:
    using Size = Image::Size;

    virtual ~ViewController() = default;

    Size preferredContentSize;
    // The size the content asks for: `preferredContentSize` unless a
    // container takes it from its children.
    virtual Size preferredSize() const { return preferredContentSize; }

    bool isAppeared() const { return appeared_; }
    void appear();
    void disappear();

protected:
    virtual void viewDidAppear() {}
    virtual void viewDidDisappear() {}

private:
    bool appeared_ = false;
};

} // namespace platform
