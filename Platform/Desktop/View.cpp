#include "Platform/Desktop/View.h"

#include <algorithm>
#include <cairo.h>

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

void View::draw(cairo_t*) {}

void View::drawHierarchy(cairo_t* context)
{
    if (isHidden || alphaValue <= 0)
        return;
    cairo_save(context);
    bool translucent = alphaValue < 1;
    if (translucent)
        cairo_push_group(context);
    // To the view's own coordinates: origin at the bottom left, y up.
    cairo_translate(context, 0, frame.height);
    cairo_scale(context, 1, -1);
    draw(context);
    for (const auto& subview : subviews_) {
        cairo_save(context);
        // A subview's top left, as the subview expects to be drawn.
        cairo_translate(context, subview->frame.x, subview->frame.y + subview->frame.height);
        cairo_scale(context, 1, -1);
        subview->drawHierarchy(context);
        cairo_restore(context);
    }
    if (translucent) {
        cairo_pop_group_to_source(context);
        cairo_paint_with_alpha(context, alphaValue);
    }
    cairo_restore(context);
}

} // namespace platform
