// One node of a view tree: what every view of the system is made of. A view
// is a plain function from model state to a tree of nodes; tests and the
// automation interface find nodes and trigger their actions (ViewActions.h).
// A plain value built, read and acted on in the main thread only.
//
// Building reads like the toolkit it stands in for:
//   vstack({text("Today").font(12, FontWeight::Semibold).foreground(Paint::secondary()),
//           button("Join", onJoin).style("trayProminent")}).spacing(3)
#pragma once

#include "Platform/Color.h"
#include "Platform/UI/Binding.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform::ui {

// The node kinds. A kind is a plain text so that the dump and the JSON form
// show it as is; use these constants rather than spelling them.
namespace kind {
inline constexpr const char* vstack = "vstack";
inline constexpr const char* hstack = "hstack";
inline constexpr const char* zstack = "zstack";
inline constexpr const char* grid = "grid";         // children are rows (hstack) of cells
inline constexpr const char* scroll = "scroll";
inline constexpr const char* list = "list";
inline constexpr const char* section = "section";   // text: its header
inline constexpr const char* group = "group";       // a container with no layout of its own
inline constexpr const char* text = "text";
inline constexpr const char* symbol = "symbol";     // a system symbol: `symbol` names it
inline constexpr const char* image = "image";       // a picture: `extra["image"]` names it
inline constexpr const char* shape = "shape";       // `extra["shape"]`: capsule, circle, rectangle, roundedRectangle
inline constexpr const char* spacer = "spacer";     // `extra["minLength"]` when given
inline constexpr const char* divider = "divider";
inline constexpr const char* button = "button";     // text: its title; `symbol` an icon
inline constexpr const char* link = "link";         // text: its title; `extra["url"]`
inline constexpr const char* menu = "menu";         // a pull-down or context menu; children: items
inline constexpr const char* menuItem = "menuItem"; // text: its title; clickable
inline constexpr const char* toggle = "toggle";     // text: its title; `isOn`
inline constexpr const char* picker = "picker";     // text: its title; `selection`; children: options
inline constexpr const char* textField = "textField"; // text: its value; `extra["placeholder"]`
inline constexpr const char* colorWell = "colorWell"; // text: its colour "#rrggbb"; `type` picks one
inline constexpr const char* progress = "progress"; // a spinner or bar; `extra["value"]` when determinate
inline constexpr const char* empty = "empty";       // draws nothing; left out of dumps and searches
} // namespace kind

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };
enum class FontDesign { Default, Rounded, Monospaced, Serif };

// The system font at `size` points unless a weight or design is named.
struct Font {
    double size = 13;
    FontWeight weight = FontWeight::Regular;
    FontDesign design = FontDesign::Default;
    bool monospacedDigits = false;
    bool operator==(const Font&) const = default;
};

// A foreground or fill: one of the hierarchical label styles, a colour, the
// accent colour or a named system colour (such as "controlBackgroundColor"),
// each at an opacity.
struct Paint {
    enum class Kind { Primary, Secondary, Tertiary, Quaternary, Accent, Color, System };
    Kind kind = Kind::Primary;
    platform::Color color;  // Kind::Color only
    std::string systemName; // Kind::System only
    double opacity = 1;

    static Paint primary(double opacity = 1) { return {Kind::Primary, {}, {}, opacity}; }
    static Paint secondary(double opacity = 1) { return {Kind::Secondary, {}, {}, opacity}; }
    static Paint tertiary(double opacity = 1) { return {Kind::Tertiary, {}, {}, opacity}; }
    static Paint quaternary(double opacity = 1) { return {Kind::Quaternary, {}, {}, opacity}; }
    static Paint accent(double opacity = 1) { return {Kind::Accent, {}, {}, opacity}; }
    static Paint rgb(platform::Color color, double opacity = 1) { return {Kind::Color, color, {}, opacity}; }
    static Paint system(std::string name, double opacity = 1) { return {Kind::System, {}, std::move(name), opacity}; }

    // "primary", "secondary@0.5", "#3a7bd5", "#3a7bd580" (a colour's own
    // alpha below 1), "system:controlBackgroundColor@0.85", "accent".
    std::string describe() const;
    bool operator==(const Paint&) const = default;
};

// A fixed or flexible frame; unset members leave the content's own size.
// `maxWidth`/`maxHeight` may be +infinity (fill what is offered).
struct Frame {
    std::optional<double> width = std::nullopt;
    std::optional<double> height = std::nullopt;
    std::optional<double> minWidth = std::nullopt;
    std::optional<double> maxWidth = std::nullopt;
    std::optional<double> minHeight = std::nullopt;
    std::optional<double> maxHeight = std::nullopt;
    std::string alignment = {}; // "topLeading", "center", … (empty: centre)
    bool operator==(const Frame&) const = default;
};

struct EdgeInsets {
    double top = 0, leading = 0, bottom = 0, trailing = 0;
    static EdgeInsets all(double v) { return {v, v, v, v}; }
    static EdgeInsets horizontal(double v) { return {0, v, 0, v}; }
    static EdgeInsets vertical(double v) { return {v, 0, v, 0}; }
    bool operator==(const EdgeInsets&) const = default;
};

// A rarely used attribute: a flag, a number or a text.
using AttributeValue = std::variant<bool, double, std::string>;

struct ViewNode;

// A node's action: a closure shared by every copy of the node (a copied
// tree copies no closure), one pointer wide and empty unless set. Assigned
// and called like a std::function; calling an empty one throws
// std::bad_function_call.
template <typename Signature>
class Action;

template <typename F>
inline constexpr bool isStdFunction = false;
template <typename S>
inline constexpr bool isStdFunction<std::function<S>> = true;

template <typename R, typename... Args>
class Action<R(Args...)> {
public:
    Action() = default;
    Action(std::nullptr_t) {}
    template <typename F>
        requires(!std::is_same_v<std::decay_t<F>, Action> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
    Action(F&& f)
    {
        using Stored = std::decay_t<F>;
        if constexpr (std::is_pointer_v<Stored> || std::is_member_pointer_v<Stored> || isStdFunction<Stored>)
            if (f == nullptr)
                return;
        callable_ = new Holder<Stored>(std::forward<F>(f));
    }
    Action(const Action& other) : callable_(other.callable_) { retain(); }
    Action(Action&& other) noexcept : callable_(std::exchange(other.callable_, nullptr)) {}
    Action& operator=(Action other) noexcept
    {
        std::swap(callable_, other.callable_);
        return *this;
    }
    ~Action() { release(); }

    explicit operator bool() const { return callable_ != nullptr; }
    bool operator==(std::nullptr_t) const { return callable_ == nullptr; }
    R operator()(Args... args) const
    {
        if (!callable_)
            throw std::bad_function_call();
        return callable_->call(std::forward<Args>(args)...);
    }

private:
    struct Callable {
        std::atomic<long> references{1};
        virtual ~Callable() = default;
        virtual R call(Args... args) = 0;
    };
    template <typename F>
    struct Holder final : Callable {
        template <typename G>
        explicit Holder(G&& g) : f(std::forward<G>(g)) {}
        R call(Args... args) override { return std::invoke(f, std::forward<Args>(args)...); }
        F f;
    };
    void retain() const
    {
        if (callable_)
            callable_->references.fetch_add(1, std::memory_order_relaxed);
    }
    void release()
    {
        if (callable_ && callable_->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete callable_;
        callable_ = nullptr;
    }
    Callable* callable_ = nullptr;
};

// What a context menu acts on (an event, an account), as a value compared
// with the one the node gives when it is drawn again: a menu that is open
// stays while the node it was opened on gives an equal subject
// (Automation.h).
class MenuSubject {
public:
    virtual ~MenuSubject() = default;
    virtual bool equals(const MenuSubject& other) const = 0;
};

template <typename T>
class MenuSubjectOf final : public MenuSubject {
public:
    explicit MenuSubjectOf(T value) : value_(std::move(value)) {}
    const T& value() const { return value_; }
    bool equals(const MenuSubject& other) const override
    {
        const auto* same = dynamic_cast<const MenuSubjectOf*>(&other);
        return same && same->value_ == value_;
    }

private:
    T value_;
};

// What a node does when the user acts on it. An absent action means the
// node does not take that kind of event (it then goes to an ancestor that
// does, see ViewActions.h).
struct Actions {
    Action<void()> click;
    Action<ViewNode()> contextMenu;          // secondary click: builds the menu shown
    std::shared_ptr<const MenuSubject> menuSubject; // what that menu acts on; none: what the node shows
    Action<void(bool inside)> hover;         // pointer entered (true) or left (false)
    Action<void()> toggle;                   // flips the value as it is when the user acts
    Action<void(const std::string&)> choose; // an option's tag (else its text)
    Action<void(const std::string&)> type;   // the field's whole new text
    Action<void()> submit;
    Action<void(int from, int to)> move;     // a list row dragged to a new place
    Action<void()> deleteCommand;            // the Delete key while the node has the focus
    Action<void(double y)> scroll;           // a scroll view moved to offset y (ScrollView.h)
    Action<void()> appear;                   // once per appearance (HostingView.h)
    Action<void()> disappear;
};

// An optional attribute that most nodes leave unset, kept on the heap so
// that an unset one costs a pointer. Read and set like a std::optional.
template <typename T>
class Boxed {
public:
    Boxed() = default;
    Boxed(std::nullopt_t) {}
    Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
    Boxed(const std::optional<T>& value) { if (value) value_ = std::make_unique<T>(*value); }
    Boxed(const Boxed& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& other)
    {
        if (this != &other)
            value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    Boxed& operator=(std::nullopt_t) { value_.reset(); return *this; }
    Boxed& operator=(T value)
    {
        if (value_) *value_ = std::move(value);
        else value_ = std::make_unique<T>(std::move(value));
        return *this;
    }

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return value_.get(); }
    T* operator->() { return value_.get(); }
    const T& value() const { if (!value_) throw std::bad_optional_access(); return *value_; }
    T value_or(T fallback) const { return value_ ? *value_ : std::move(fallback); }
    void reset() { value_.reset(); }
    template <typename... A>
    T& emplace(A&&... args) { value_ = std::make_unique<T>(std::forward<A>(args)...); return *value_; }
    operator std::optional<T>() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

    bool operator==(const Boxed& other) const
    {
        return has_value() == other.has_value() && (!has_value() || *value_ == *other.value_);
    }
    bool operator==(std::nullopt_t) const { return !has_value(); }
    bool operator==(const T& other) const { return has_value() && *value_ == other; }

private:
    std::unique_ptr<T> value_;
};

struct ViewNode {
    std::string kind;
    std::string text;   // own text or title
    std::string id;     // optional stable id
    std::string symbol; // system symbol name (a symbol, or a button's icon)
    std::string label;  // accessibility label

    // Typed attributes; unset means the toolkit's default.
    std::optional<Font> fontValue;
    Boxed<Paint> foregroundValue;
    Boxed<Paint> backgroundValue; // a plain fill behind; richer ones in `backgrounds`
    double opacityValue = 1;
    Boxed<Frame> frameValue;
    std::optional<EdgeInsets> paddingValue;
    std::optional<double> spacingValue;
    std::string alignmentValue;
    std::optional<int> lineLimitValue;
    std::string helpValue;
    bool disabledValue = false;
    std::string styleValue; // a style tag: "plain", "trayProminent", "destructive", …
    std::optional<bool> isOn;          // toggle
    std::optional<std::string> selection; // picker: the chosen option's tag
    std::optional<std::string> tag;    // an option's tag
    std::map<std::string, AttributeValue> extra; // rarely used attributes, by name

    std::vector<ViewNode> children;
    std::vector<ViewNode> backgrounds; // drawn behind, first lowest
    std::vector<ViewNode> overlays;    // drawn over, first lowest
    Actions actions;

    // Modifiers, chainable on a new node. They return the node itself: on a
    // temporary node as a temporary, so that `return vstack(…).padding(8);`
    // or `auto row = text(…).font(9);` moves the node, never copying it with
    // its whole subtree.
    ViewNode& withId(std::string value) &;
    ViewNode&& withId(std::string value) && { return std::move(withId(std::move(value))); }
    ViewNode& font(double size, FontWeight weight = FontWeight::Regular, FontDesign design = FontDesign::Default) &;
    ViewNode&& font(double size, FontWeight weight = FontWeight::Regular, FontDesign design = FontDesign::Default) && { return std::move(font(std::move(size), std::move(weight), std::move(design))); }
    ViewNode& font(Font value) &;
    ViewNode&& font(Font value) && { return std::move(font(std::move(value))); }
    ViewNode& monospacedDigits() &;
    ViewNode&& monospacedDigits() && { return std::move(monospacedDigits()); }
    ViewNode& foreground(Paint value) &;
    ViewNode&& foreground(Paint value) && { return std::move(foreground(std::move(value))); }
    ViewNode& background(Paint value) &;
    ViewNode&& background(Paint value) && { return std::move(background(std::move(value))); }
    ViewNode& background(ViewNode layer) &;
    ViewNode&& background(ViewNode layer) && { return std::move(background(std::move(layer))); }
    ViewNode& overlay(ViewNode layer) &;
    ViewNode&& overlay(ViewNode layer) && { return std::move(overlay(std::move(layer))); }
    ViewNode& opacity(double value) &;
    ViewNode&& opacity(double value) && { return std::move(opacity(std::move(value))); }
    ViewNode& frame(Frame value) &;
    ViewNode&& frame(Frame value) && { return std::move(frame(std::move(value))); }
    // A node that has a padding already is wrapped first, in a group that
    // takes the new one: paddings nest as the toolkit's modifiers do, the
    // first inside. The node returned is then that group.
    ViewNode& padding(EdgeInsets value) &;
    ViewNode&& padding(EdgeInsets value) && { return std::move(padding(std::move(value))); }
    ViewNode& padding(double all) &;
    ViewNode&& padding(double all) && { return std::move(padding(std::move(all))); }
    ViewNode& spacing(double value) &;
    ViewNode&& spacing(double value) && { return std::move(spacing(std::move(value))); }
    ViewNode& alignment(std::string value) &;
    ViewNode&& alignment(std::string value) && { return std::move(alignment(std::move(value))); }
    ViewNode& lineLimit(int value) &;
    ViewNode&& lineLimit(int value) && { return std::move(lineLimit(std::move(value))); }
    ViewNode& help(std::string value) &;
    ViewNode&& help(std::string value) && { return std::move(help(std::move(value))); }
    ViewNode& accessibilityLabel(std::string value) &;
    ViewNode&& accessibilityLabel(std::string value) && { return std::move(accessibilityLabel(std::move(value))); }
    ViewNode& disabled(bool value = true) &;
    ViewNode&& disabled(bool value = true) && { return std::move(disabled(std::move(value))); }
    ViewNode& style(std::string value) &;
    ViewNode&& style(std::string value) && { return std::move(style(std::move(value))); }
    ViewNode& withTag(std::string value) &;
    ViewNode&& withTag(std::string value) && { return std::move(withTag(std::move(value))); }
    ViewNode& set(const std::string& name, AttributeValue value) &;
    ViewNode&& set(const std::string& name, AttributeValue value) && { return std::move(set(std::move(name), std::move(value))); }
    ViewNode& add(ViewNode child) &;
    ViewNode&& add(ViewNode child) && { return std::move(add(std::move(child))); }
    ViewNode& onClick(Action<void()> action) &;
    ViewNode&& onClick(Action<void()> action) && { return std::move(onClick(std::move(action))); }
    ViewNode& contextMenu(Action<ViewNode()> builder) &;
    ViewNode&& contextMenu(Action<ViewNode()> builder) && { return std::move(contextMenu(std::move(builder))); }
    // A context menu that acts on `subject`: `build(subject)` makes it.
    template <typename Subject, typename Build>
    ViewNode& contextMenu(Subject subject, Build build) &
    {
        auto held = std::make_shared<const MenuSubjectOf<Subject>>(std::move(subject));
        actions.contextMenu = [held, build = std::move(build)] { return build(held->value()); };
        actions.menuSubject = std::move(held);
        return *this;
    }
    template <typename Subject, typename Build>
    ViewNode&& contextMenu(Subject subject, Build build) &&
    {
        return std::move(contextMenu(std::move(subject), std::move(build)));
    }
    ViewNode& onHover(Action<void(bool)> action) &;
    ViewNode&& onHover(Action<void(bool)> action) && { return std::move(onHover(std::move(action))); }
    ViewNode& onSubmit(Action<void()> action) &;
    ViewNode&& onSubmit(Action<void()> action) && { return std::move(onSubmit(std::move(action))); }
    ViewNode& onMove(Action<void(int, int)> action) &;
    ViewNode&& onMove(Action<void(int, int)> action) && { return std::move(onMove(std::move(action))); }
    ViewNode& onDeleteCommand(Action<void()> action) &;
    ViewNode&& onDeleteCommand(Action<void()> action) && { return std::move(onDeleteCommand(std::move(action))); }
    ViewNode& onAppear(Action<void()> action) &;
    ViewNode&& onAppear(Action<void()> action) && { return std::move(onAppear(std::move(action))); }
    ViewNode& onDisappear(Action<void()> action) &;
    ViewNode&& onDisappear(Action<void()> action) && { return std::move(onDisappear(std::move(action))); }

    // Reading the rarely used attributes; nothing when unset or of another type.
    std::optional<double> number(const std::string& name) const;
    std::optional<std::string> string(const std::string& name) const;
    std::optional<bool> flag(const std::string& name) const;
};

// Node makers.
ViewNode vstack(std::vector<ViewNode> children = {});
ViewNode hstack(std::vector<ViewNode> children = {});
ViewNode zstack(std::vector<ViewNode> children = {});
ViewNode group(std::vector<ViewNode> children = {});
ViewNode container(std::string kind, std::vector<ViewNode> children = {});
ViewNode text(std::string value);
ViewNode symbol(std::string name);
ViewNode image(std::string name);
// `name`: capsule, circle, rectangle, roundedRectangle (with a corner radius).
ViewNode shape(std::string name, std::optional<double> cornerRadius = std::nullopt);
ViewNode spacer(std::optional<double> minLength = std::nullopt);
ViewNode divider();
// A button titled `title`; its label children (if any) are added after.
ViewNode button(std::string title, Action<void()> action, std::vector<ViewNode> label = {});
ViewNode link(std::string title, std::string url, Action<void()> action);
ViewNode menu(std::string title, std::vector<ViewNode> items);
ViewNode menuItem(std::string title, Action<void()> action);
// A toggle drawn with the binding's value; flipping it sets the opposite of
// the value the binding reads then (two flips in a row undo each other).
ViewNode toggle(std::string title, Binding<bool> isOn);
ViewNode picker(std::string title, std::string selection, std::vector<ViewNode> options,
                Action<void(const std::string&)> action);
// An option of a picker: its text and the tag `choose` reports.
ViewNode option(std::string title, std::string tag);
ViewNode textField(std::string placeholder, std::string value, Action<void(const std::string&)> action);
// A node that draws nothing and takes no space (an `if` without `else`).
ViewNode empty();

// A text as one part of a node id built of several ("profile.<account>.<item>",
// "calendar:<account>|<calendar>"): "%", "." and "|" written "%25", "%2E"
// and "%7C", so the parts cannot run into each other whatever the texts hold.
std::string idPart(std::string_view text);

// Nodes moved into a list of children. A braced list copies every node in
// it, with its whole subtree: use this where a child may be large.
template <typename... Nodes>
std::vector<ViewNode> nodeList(Nodes&&... nodes)
{
    std::vector<ViewNode> list;
    list.reserve(sizeof...(nodes));
    (list.push_back(std::forward<Nodes>(nodes)), ...);
    return list;
}

} // namespace platform::ui
