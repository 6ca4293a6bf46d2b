#include "Platform/Desktop/View.h"

#include <algorithm>

namespace platform {

View::~View()
{
    for (const auto& subview : subviews_)
        subview->superview_ = nullptr;
}

void View::addSubview(const std::shared_ptr<View>& view)
{
    if (!view || view.get() == this)
        return;
    view->removeFromSuperview();
    view->superview_ = this;
    subviews_.push_back(view);
}

void View::removeFromSuperview()
{
    if (!superview_)
        return;
    auto& siblings = superview_->subviews_;
    auto self = std::find_if(siblings.begin(), siblings.end(), [this](const auto& v) { return v.get() == this; });
    superview_ = nullptr;
    if (self != siblings.end())
        siblings.erase(self); // may release this view: touch nothing after
}

} // namespace platform
