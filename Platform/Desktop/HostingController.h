// A view controller whose content is a hosted view tree: showing the
// controller shows the hosting view (its nodes' appearance actions run),
// hiding it hides the view. Main thread only.
#pragma once

#include "Platform/Desktop/ViewController.h"
#include "Platform/UI/HostingView.h"

#include <memory>

namespace platform {

class HostingController final : public ViewController {
public:
    explicit HostingController(std::shared_ptr<ui::HostingView> view) : view_(std::move(view)) {}

    ui::HostingView& view() { return *view_; }

protected:
    void viewDidAppear() override { view_->appear(); }
    void viewDidDisappear() override { view_->disappear(); }

private:
    std::shared_ptr<ui::HostingView> view_;
};

} // namespace platform
