// The automation interface's core, as a desktop's accessibility layer would
// offer it: a registry of named surfaces (each gives the tree it shows now,
// or none when it is not shown, and may add actions of its own), the tree
// of a surface as JSON, and performing an action from its JSON request
//   {"surface":S,"find":{kind,text,label,symbol,id},"action":A,"value":V,
//    "modifiers":[…]}
// with the actions click, secondaryClick, hover, unhover, toggle, choose,
// type, submit, scroll (value: the offset, a number or its text), move
// (value: {"from":i,"to":j}, a list row dragged before row j) and key
// (value: the key's name, "delete"): the names a tree lists as each node's
// "actions" (ViewActions.h keeps the one list): a node lists the actions
// it takes itself and those it hands up to the node around it that takes
// them, and what it does not list is refused. A click or secondary click
// moves the pointer onto its node first, as a hover does. A secondary click opens the
// node's context menu; until an item of it is clicked, the menu is part of
// the surface (its tree shows it as the top-level member "contextMenu" and
// a find looks in it first). A menu tracks until it is chosen or
// dismissed, and one tracks at a time (a context menu, or a surface that is
// a menu): an action anywhere else dismisses it and goes no further, and a
// pointer move elsewhere is refused. A context menu goes when its surface
// hides, or when what it acts on is gone or changed: the node it was
// opened on, drawn again, is gone, disabled, gives another subject
// (ViewNode::contextMenu; without one, what the node shows) or another
// menu. Through any other change it stays, and its items are those of the
// node as drawn now, so they act on the current data. While a modal alert is in
// front of a surface, the registry's modal gate refuses every action on it
// with the gate's error. The registry's surfaces share one pointer
// (ViewActions.h's `Pointer`): hovering a node ends the hover of what the
// pointer was over before. Programs decide whether to offer it at all.
// Main thread only: callers post incoming requests to the main loop like a
// user's events.
#pragma once

#include "Platform/UI/HostingView.h"
#include "Platform/UI/ViewActions.h"
#include "Platform/UI/ViewNode.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace platform::ui {

// One decoded perform request.
struct AutomationRequest {
    std::string surface;
    Match find;
    std::string action;
    std::optional<std::string> value;   // a text, or a number's or an object's JSON text
    std::vector<std::string> modifiers; // such as "control"
};

struct AutomationSurface {
    // The tree shown now, or null when the surface is not shown. The
    // pointer is used at once and not kept.
    std::function<const ViewNode*()> tree;
    // The surface's own actions ("close", "answer", "rightClick", a click
    // with modifiers …): an outcome when it handled the request, nothing to
    // let the generic tree actions run. May be empty.
    std::function<std::optional<ActionResult>(const AutomationRequest&)> perform;
    // The window the surface shows, if it is one (empty or null for a
    // status item, a menu or a popover): a sheet on it refuses its actions.
    std::function<const Window*()> window;
    // The modal alert itself: it takes actions while it is in front.
    bool actsWhileModal = false;
    // A token that lives while the surface stays shown
    // (HostingView::presentation()): a context menu opened on the surface
    // goes when its token does, even if the surface is shown again. Empty:
    // the menu lasts while the surface is shown.
    std::function<std::weak_ptr<const void>()> presentation;
    // The surface is itself a menu, shown while it is open: while it is, an
    // action on another surface closes it with its action "close".
    bool isMenu = false;
    // Actions of the surface's own (`perform` takes them) that the whole
    // tree hands up to the surface, as a status item's button is clicked
    // wherever on it the pointer is: every node lists them, and a request
    // for one must find its node in the tree shown.
    std::vector<std::string> nodeActions;
};

// "Unknown surface \"S\"" and "Surface \"S\" is not shown".
std::string unknownSurface(const std::string& name);
std::string surfaceNotShown(const std::string& name);

// A surface that shows `view`'s tree while `isShown()` answers true (always
// when it is empty), with the view's presentation. The view must stay
// registered no longer than it lives.
AutomationSurface hostedSurface(HostingView& view, std::function<bool()> isShown = {});

class AutomationRegistry {
public:
    // The program's registry.
    static AutomationRegistry& shared();

    // Adds or replaces a surface.
    void add(const std::string& name, AutomationSurface surface);
    void remove(const std::string& name);
    bool contains(const std::string& name) const;
    std::vector<std::string> names() const;

    // Asked before every action on a surface that does not act while modal,
    // with the surface's window: an error refuses the action (an alert is
    // in front). None by default: nothing is refused.
    using ModalGate = std::function<std::optional<std::string>(const Window* window)>;
    void setModalGate(ModalGate gate) { gate_ = std::move(gate); }

    // The surface's tree as JSON (ViewDump.h), with "contextMenu" when one
    // is open; null when the surface is not shown. An unknown surface is
    // null too, with `unknownSurface` in `error` when one is given.
    nlohmann::json tree(const std::string& surface, std::string* error = nullptr) const;

    // Decodes and performs a request; an empty error means done ("ok"). An
    // opened context menu stays with the registry (the result holds none).
    // Errors: "Unknown surface \"S\"", "Surface \"S\" is not shown",
    // kMenuDismissed and kMenuTracksPointer (a menu was open elsewhere),
    // "Unknown action \"A\"", "Invalid match" (a find that is not an object
    // or has a member that is not text), "Missing value", "Invalid move: …"
    // (a value without whole numbers "from" and "to": what is wrong with
    // it), the modal gate's,
    // and those of ViewActions.h ("No node matches {…}", "Node is
    // disabled", "Unknown key \"K\"", …).
    ActionResult perform(const nlohmann::json& params);
    ActionResult perform(const AutomationRequest& request);

    // Decoding alone, for callers that add their own checks. Nothing, with
    // `error` set, when the request is malformed.
    static std::optional<AutomationRequest> decode(const nlohmann::json& params, std::string& error);

private:
    struct ContextMenu {
        std::string surface;
        ViewNode menu;
        std::weak_ptr<const void> presentation;
        bool bound = false; // the surface gave a presentation to outlive
        std::string place;  // of the node it was opened on
        std::shared_ptr<const MenuSubject> subject;
        nlohmann::json shows; // what that node showed, when it gives no subject
        nlohmann::json items; // the menu as it showed
    };
    // The context menu while it is open (else none, and it is closed).
    const ContextMenu* contextMenu() const;
    // Whether `open` still stands: its surface is shown since the menu
    // opened, and the node it was opened on still opens the same menu on
    // the same subject. The menu then takes that node's items as drawn now.
    bool stillOpen(ContextMenu& open) const;
    // The surface that is a menu and open, other than `except`; none when
    // there is none.
    const std::string* openMenuSurface(const std::string& except) const;

    std::map<std::string, AutomationSurface> surfaces_;
    mutable std::optional<ContextMenu> contextMenu_;
    ModalGate gate_;
    Pointer pointer_;
};

// A user's action on a place outside the menu that was open: the menu
// closed, and the action did nothing else.
inline constexpr const char* kMenuDismissed = "The open menu was dismissed; the action went no further";
// A hover or unhover outside an open menu: the menu keeps the pointer.
inline constexpr const char* kMenuTracksPointer = "A menu is open: it tracks the pointer";

} // namespace platform::ui
