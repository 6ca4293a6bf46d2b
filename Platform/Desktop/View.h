// A view of the desktop stand-in: a node of a window's view hierarchy with
// a frame in its superview, an alpha, a hidden flag and the layout
// constraints that place it. Subclasses add what they show, and those that
// paint draw themselves with cairo. Views belong to the main thread.
#pragma once

#include "Platform/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace platform {

// One edge equation "item.edge = superview.edge + constant" (or a fixed
// width), kept as data: the stand-in lays nothing out, the owner reads it.
struct LayoutConstraint {
    std::string attribute; // "width", "top", "bottom", "trailing", ...
    double constant = 0;
    bool active = false;
};

class View : public std::enable_shared_from_this<View> {
public:
    // Its subviews outlive it only as views of no superview.
    virtual ~View();

    // A short name of the view's class, for dumps.
    virtual std::string className() const { return "View"; }

    Rect frame;
    double alphaValue = 1;
    bool isHidden = false;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints;

    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adds on top of the existing subviews, first leaving any earlier superview.
    void addSubview(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    // The number of layout passes asked for with layoutSubtreeIfNeeded.
    int layoutCount() const { return layoutCount_; }
    void layoutSubtreeIfNeeded() { ++layoutCount_; }

    // Paints the view's own content. The context's user space is the view's
    // bounds as the desktop measures them: one unit a point, the origin at
    // the bottom left, y pointing up. Nothing by default.
    virtual void draw(cairo_t* context);
    // Paints the view, then its shown subviews over it at their frames, at
    // the view's alpha; the context's user space has the view's top left at
    // the origin and y pointing down (as images are drawn).
    void drawHierarchy(cairo_t* context);

private:
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    int layoutCount_ = 0;
};

} // namespace platform
