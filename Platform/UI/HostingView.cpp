#include "Platform/UI/HostingView.h"

#include "Platform/UI/ScrollView.h"

#include <set>

namespace platform::ui {

namespace {

// Nodes with an appearance action, keyed by their place. A node with an id
// is known by that id alone, so that it keeps its key when rows move or
// something appears above it; a second node with the same id (ids should
// be unique in a surface) falls back to its path. A node without an id is
// known by its kind and index among its siblings, below the nearest key.
void collectAppearing(const ViewNode& node, const std::string& place, std::set<std::string>& ids,
                      std::vector<std::pair<std::string, const ViewNode*>>& out)
{
    if (node.kind == kind::empty)
        return;
    if (node.actions.appear || node.actions.disappear)
        out.emplace_back(place, &node);
    int index = 0;
    auto visit = [&](const std::vector<ViewNode>& layers, const char* layer) {
        for (const auto& child : layers) {
            std::string key;
            if (child.id.empty())
                key = place + "/" + layer + child.kind + "[" + std::to_string(index) + "]";
            else if (ids.insert(child.id).second)
                key = "#" + child.id;
            else
                key = place + "/" + layer + "#" + child.id;
            collectAppearing(child, key, ids, out);
            ++index;
        }
    };
    visit(node.children, "");
    visit(node.backgrounds, "background:");
    visit(node.overlays, "overlay:");
}

} // namespace

HoverSource noHover()
{
    return [](const std::string&) { return HoverState{false, [](bool) {}}; };
}

HoverSource HostingView::hoverSource()
{
    return [this](const std::string& key) {
        auto flag = state<bool>("hover:" + key, false);
        return HoverState{flag->get(), [flag](bool inside) { flag->set(inside); }};
    };
}

std::shared_ptr<ScrollView> HostingView::scrollView(const std::string& id)
{
    return keep<ScrollView>("scroll:" + id, [this] { return std::make_shared<ScrollView>(loop_); });
}

HostingView::HostingView(MainLoop& loop, Body body)
    : loop_(loop), body_(std::move(body)), token_(std::make_shared<Token>(Token{this}))
{
}

HostingView::~HostingView()
{
    token_->view = nullptr;
    for (auto& [publisher, subscription] : observed_)
        publisher->unsubscribe(subscription);
    for (auto& [key, state] : states_)
        state->objectWillChange = ObjectWillChangePublisher{};
}

void HostingView::observe(ObjectWillChangePublisher& publisher)
{
    auto token = token_;
    auto subscription = publisher.subscribe([token] {
        if (token->view)
            token->view->invalidate();
    });
    observed_.emplace_back(&publisher, subscription);
}

void HostingView::adopt(const std::string& key, std::shared_ptr<StateObject> state)
{
    auto token = token_;
    state->objectWillChange.subscribe([token] {
        if (token->view)
            token->view->invalidate();
    });
    states_[key] = std::move(state);
}

const ViewNode& HostingView::tree()
{
    if (!evaluated_ || stale_ || scheduled_)
        update();
    return tree_;
}

void HostingView::invalidate()
{
    if (!shown_ && evaluated_) {
        stale_ = true;
        return;
    }
    if (scheduled_)
        return;
    scheduled_ = true;
    auto token = token_;
    loop_.post([token] {
        HostingView* view = token->view;
        if (!view || !view->scheduled_)
            return;
        if (view->shown_) {
            view->update();
        } else { // hidden since the change
            view->scheduled_ = false;
            view->stale_ = true;
        }
    });
}

void HostingView::update()
{
    scheduled_ = false;
    stale_ = false;
    used_.clear();
    ViewNode next = body_(*this);
    // States the body no longer asks for are dropped; their subscriptions
    // go with their publishers.
    std::erase_if(states_, [&](const auto& entry) {
        if (used_.count(entry.first))
            return false;
        entry.second->objectWillChange = ObjectWillChangePublisher{};
        return true;
    });
    tree_ = std::move(next);
    evaluated_ = true;
    ++evaluations_;
    if (shown_)
        syncAppearances();
    if (onUpdate_) {
        auto onUpdate = onUpdate_;
        onUpdate();
    }
}

void HostingView::appear()
{
    if (shown_)
        return;
    shown_ = true;
    if (!evaluated_ || stale_ || scheduled_)
        update();
    else
        syncAppearances();
}

void HostingView::disappear()
{
    if (!shown_)
        return;
    shown_ = false;
    renewPresentation();
    auto leaving = std::move(appeared_);
    appeared_.clear();
    for (auto& [place, onDisappear] : leaving)
        if (onDisappear)
            onDisappear();
}

void HostingView::syncAppearances()
{
    std::vector<std::pair<std::string, const ViewNode*>> present;
    std::set<std::string> ids;
    collectAppearing(tree_, "", ids, present);
    std::set<std::string> keys;
    std::vector<Action<void()>> toRun;
    for (const auto& [place, node] : present) {
        keys.insert(place);
        if (!appeared_.count(place)) {
            appeared_[place] = node->actions.disappear;
            if (node->actions.appear)
                toRun.push_back(node->actions.appear);
        } else {
            appeared_[place] = node->actions.disappear; // the newest closure
        }
    }
    std::vector<Action<void()>> leaving;
    for (auto it = appeared_.begin(); it != appeared_.end();) {
        if (keys.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second)
            leaving.push_back(it->second);
        it = appeared_.erase(it);
    }
    // The tree may be replaced by what these run; they are copies.
    for (auto& action : leaving)
        action();
    for (auto& action : toRun)
        action();
}

} // namespace platform::ui
