// The object a popover, window, widget entry or sidebar card shows: it owns
// a root view function, the small state objects that must survive
// re-evaluation (hover flags, drafts, a query, a selection), keyed by
// identity, and the last tree. After a "will change" of an observed model
// or of one of its states it evaluates the function again on the main
// loop's next turn (several changes in one turn give one evaluation).
// While hidden it only notes that its tree is stale, and evaluates once when
// it is shown again (or when its tree is read), as a view outside a window
// draws nothing. Reading the tree brings a change still waiting for its
// turn up to date first: whatever reads or acts on the view (automation, a
// test, the next request of a host that does not wait for replies) sees
// what a user would see by then, never the tree drawn before the change.
// While shown it runs each node's `onAppear` once per appearance and its
// `onDisappear` when it leaves the tree or the view is hidden.
// Main thread only.
#pragma once

#include "Platform/MainLoop.h"
#include "Platform/ObservableObject.h"
#include "Platform/UI/ViewNode.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform::ui {

class ScrollView;

// A piece of view state with its own "will change".
class StateObject {
public:
    virtual ~StateObject() = default;
    ObjectWillChangePublisher objectWillChange;
};

// One value of view state. Setting an equal value announces nothing.
template <typename T>
class State final : public StateObject {
public:
    explicit State(T initial) : value_(std::move(initial)) {}
    const T& get() const { return value_; }
    void set(T value)
    {
        if (value_ == value)
            return;
        objectWillChange.send();
        value_ = std::move(value);
    }

private:
    T value_;
};

// A hover flag as a view reads it: its value and how the view's hover
// action changes it.
struct HoverState {
    bool isHovering = false;
    std::function<void(bool)> set;
};
// Hands a view the hover flag stored under a key: a HostingView's states,
// or a test's own. `noHover()` gives flags that stay off.
using HoverSource = std::function<HoverState(const std::string& key)>;
HoverSource noHover();

class HostingView {
public:
    using Body = std::function<ViewNode(HostingView&)>;

    HostingView(MainLoop& loop, Body body);
    ~HostingView();
    HostingView(const HostingView&) = delete;
    HostingView& operator=(const HostingView&) = delete;

    // Re-evaluates after each "will change" of `publisher` until this view
    // goes away. The publisher must outlive the view (models are long-lived).
    void observe(ObjectWillChangePublisher& publisher);

    // The state under `key`, made with `initial` on first use. Call it from
    // the body: states the last evaluation did not ask for are dropped
    // (a card that left the list forgets its hover flag). Closures may keep
    // the returned pointer; setting a dropped state changes nothing shown.
    template <typename T>
    std::shared_ptr<State<T>> state(const std::string& key, T initial = T{})
    {
        return keep<State<T>>(key, [&] { return std::make_shared<State<T>>(std::move(initial)); });
    }

    // The scroll view shown under `id` (ScrollView.h), kept as a state of
    // this view ("scroll:" + id): its offset survives evaluations. For the
    // body only, like `state`.
    std::shared_ptr<ScrollView> scrollView(const std::string& id);

    // Hover flags kept as states of this view ("hover:" + key); for the
    // body only, like `state`.
    HoverSource hoverSource();

    // The tree as it is now: evaluated first when it never was, is stale,
    // or has an evaluation waiting for the loop's next turn (which then
    // finds nothing to do).
    const ViewNode& tree();
    // Evaluates again on the loop's next turn when shown; when hidden, marks
    // the tree stale.
    void invalidate();
    // Evaluates now (a window being opened lays out at once).
    void update();
    // A change is waiting for the loop's next turn or for the view to be shown.
    bool needsUpdate() const { return scheduled_ || stale_; }

    // Shown / hidden: `onAppear` runs for every node of the tree on show and
    // for nodes that join it while shown; `onDisappear` for nodes that leave
    // it and for all on hide. Showing a stale view evaluates it first.
    void appear();
    void disappear();
    bool isShown() const { return shown_; }

    // Lives while the view stays shown: a new one at every hide, and none
    // once the view is gone. What the user opened from the view (a context
    // menu) keeps it weakly and goes when it does; changes of what the view
    // shows keep it (the menu itself checks what it acts on).
    std::weak_ptr<const void> presentation() const { return presentation_; }

    // Called after each evaluation (for a surface that pushes its tree out).
    void setOnUpdate(std::function<void()> onUpdate) { onUpdate_ = std::move(onUpdate); }
    int evaluationCount() const { return evaluations_; }
    // The loop the view re-evaluates on (for a view's own delayed work).
    MainLoop& loop() const { return loop_; }

private:
    struct Token {
        HostingView* view;
    };
    void adopt(const std::string& key, std::shared_ptr<StateObject> state);
    // The state of type T under `key`, else a new one from `make`; marks it used.
    template <typename T, typename Make>
    std::shared_ptr<T> keep(const std::string& key, Make make)
    {
        used_.insert(key);
        auto found = states_.find(key);
        if (found != states_.end())
            if (auto typed = std::dynamic_pointer_cast<T>(found->second))
                return typed;
        std::shared_ptr<T> made = make();
        adopt(key, made);
        return made;
    }
    void syncAppearances();
    void renewPresentation() { presentation_ = std::make_shared<int>(0); }

    MainLoop& loop_;
    Body body_;
    std::shared_ptr<Token> token_;
    std::vector<std::pair<ObjectWillChangePublisher*, ObjectWillChangePublisher::Subscription>> observed_;
    std::map<std::string, std::shared_ptr<StateObject>> states_;
    std::set<std::string> used_;
    ViewNode tree_;
    bool evaluated_ = false;
    bool scheduled_ = false;
    bool stale_ = false; // changed while hidden: evaluate when shown or read
    bool shown_ = false;
    int evaluations_ = 0;
    // Nodes with appearance actions seen while shown, by their place in the tree.
    std::map<std::string, Action<void()>> appeared_;
    std::function<void()> onUpdate_;
    std::shared_ptr<const void> presentation_ = std::make_shared<int>(0);
};

} // namespace platform::ui
