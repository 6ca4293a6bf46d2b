// A desktop view whose content is a view-layer tree: it owns the hosting
// object that evaluates the tree from its models, as a window's or a card's
// content view does. Main thread only.
#pragma once

#include "Platform/Desktop/View.h"
#include "Platform/UI/HostingView.h"

#include <memory>

namespace platform {

class HostedContentView : public View {
public:
    HostedContentView(MainLoop& loop, ui::HostingView::Body body)
        : hosting_(std::make_unique<ui::HostingView>(loop, std::move(body)))
    {
    }
    std::string className() const override { return "HostingView"; }
    ui::HostingView& hosting() { return *hosting_; }

private:
    std::unique_ptr<ui::HostingView> hosting_;
};

} // namespace platform
