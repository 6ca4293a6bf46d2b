// A menu of the desktop stand-in as the session bus's menu protocol
// (com.canonical.dbusmenu) carries it, so a status area that draws menus
// itself can show it: the items with their ids and properties, and the
// object that answers the protocol's calls. `dbusMenuEntries` runs on any
// thread; the exporter lives on its bus thread and hands the user's choices
// to its owner.
#pragma once

#include "Platform/Desktop/Menu.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

typedef struct _GVariant GVariant;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;

namespace platform {

// An image property ("icon-data"): the bytes of a PNG file.
struct DBusMenuPNG {
    std::string bytes;
    bool operator==(const DBusMenuPNG&) const = default;
};
// The value kinds the protocol's item properties use: b, i, s, aas (a
// shortcut) and ay (an image).
using DBusMenuValue = std::variant<bool, std::int32_t, std::string, std::vector<std::vector<std::string>>, DBusMenuPNG>;
using DBusMenuProperties = std::map<std::string, DBusMenuValue>;

struct DBusMenuEntry {
    std::int32_t id = 0;
    DBusMenuProperties properties;
    bool operator==(const DBusMenuEntry&) const = default;
};

// The ids of a menu's items over the bus, for the menu's whole life: an item
// keeps its id from one layout to the next, and an id once given never names
// another item, so a click sent for an older layout reaches the item it was
// meant for or nothing. An item is known by its `identifier`, else by its
// title (and which of the items with that title it is); an item whose action
// depends on data names that data in its identifier, so that it is another
// item, with another id, once it acts on other data.
class DBusMenuIds {
public:
    std::int32_t idFor(const std::string& key);

private:
    std::map<std::string, std::int32_t> ids_;
    std::int32_t next_ = 1; // 0 is the root's
};

// A text as the bus shows it on one line: ill-formed UTF-8 as U+FFFD, and
// each control character (C0 with NUL, tab and line breaks, DEL, C1), line
// separator and paragraph separator as a space (the bus cannot carry a NUL,
// and a panel draws one line).
std::string dbusPlainText(std::string_view text);

// The items of `menu`, top to bottom, with their ids from `ids`. Only
// properties that differ from the protocol's defaults: "type" "separator";
// "label" (an underscore doubled, as one alone marks the access key);
// "enabled" false; "toggle-type" "checkmark" for an item whose state is on
// or mixed, or that is a toggle, with "toggle-state" 1 when on, -1 when
// mixed and 0 when off; "shortcut" with the key's modifiers (Command is the
// desktop's Control) and key name; "icon-data" for an item with a drawn
// image. Submenus are not carried.
std::vector<DBusMenuEntry> dbusMenuEntries(const Menu& menu, DBusMenuIds& ids);

// The item with `id` in `entries`, or none.
const DBusMenuEntry* findDBusMenuEntry(const std::vector<DBusMenuEntry>& entries, std::int32_t id);

class DBusMenuExporter {
public:
    // The root item's id; its children are the entries.
    static constexpr std::int32_t kRootId = 0;
    static const char* introspectionXML();

    // Called on the bus thread. `event`: the user acted on an item of the
    // current layout ("clicked", "opened", "closed", ...); an event for an
    // id the layout does not hold is answered with an error and not passed on. `aboutToShow`: the root menu is
    // about to open; the owner rebuilds it and then calls `finish`, on any
    // thread (it is the owner's to bring the reply back to the bus thread).
    std::function<void(std::int32_t id, const std::string& eventId)> event;
    std::function<void(std::function<void()> finish)> aboutToShow;

    // Bus thread. A new layout; when `revision` differs from the current
    // one, answers the signal "LayoutUpdated" to emit (with its revision and
    // the root as the parent), else none.
    GVariant* setLayout(std::uint32_t revision, std::vector<DBusMenuEntry> entries);
    std::uint32_t revision() const { return revision_; }

    // Bus thread: one method call on the menu object, answered now or, for
    // the root's "AboutToShow", once the owner finished.
    void handleMethodCall(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation);
    // The object's own properties (Version, TextDirection, Status,
    // IconThemePath); none for an unknown name.
    GVariant* property(const std::string& name) const;

private:
    GVariant* layoutReply(std::int32_t parent, std::int32_t depth, const std::vector<std::string>& names) const;

    std::uint32_t revision_ = 0;
    std::vector<DBusMenuEntry> entries_;
};

} // namespace platform
