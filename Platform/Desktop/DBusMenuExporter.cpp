/*
 * Turns a Menu's items into dbusmenu entries and answers the protocol's method calls with GLib
 * variants. dbusMenuEntries gives each item a lasting id through DBusMenuIds, keyed by identifier
 * or by title and occurrence, and fills in only non-default properties. The exporter keeps the
 * entries and revision last given to setLayout. handleMethodCall reads them to build layouts and
 * property replies and to check ids, then passes valid events and the root's about-to-show to the
 * owner's callbacks. A reply to the root's AboutToShow waits until the owner calls finish.
 */
#include "Platform/Desktop/DBusMenuExporter.h"

#include "Platform/Text.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>

namespace platform {

namespace {

// The desktop's name of the key that types `character`.
std::string keyName(char character)
{
    static const std::map<char, const char*> names{
        {',', "comma"},      {'.', "period"},       {'/', "slash"},   {';', "semicolon"}, {'\'', "apostrophe"},
        {'[', "bracketleft"}, {']', "bracketright"}, {'-', "minus"},   {'=', "equal"},     {'\\', "backslash"},
        {'`', "grave"},      {' ', "space"},
    };
    if (auto name = names.find(character); name != names.end())
        return name->second;
    // Any other character is lower-cased, so 'S' gives "s". Shift for an upper-case key is added
    // by shortcut, not here.
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(character))));
}

std::vector<std::string> shortcut(const MenuItem& item)
{
    std::vector<std::string> keys;
    auto add = [&keys](const char* name) {
        if (std::find(keys.begin(), keys.end(), name) == keys.end())
            keys.emplace_back(name);
    };
    std::uint64_t mask = item.keyEquivalentModifierMask;
    // The desktop's menus take Control where this system's take Command.
    if (mask & (ModifierFlags::command | ModifierFlags::control))
        add("Control");
    if (mask & ModifierFlags::option)
        add("Alt");
    // A key equivalent longer than one character leaves key as NUL, so the whole string is used as
    // the key name.
    char key = item.keyEquivalent.size() == 1 ? item.keyEquivalent[0] : '\0';
    // An upper-case key equivalent stands for the key with Shift.
    if ((mask & ModifierFlags::shift) || std::isupper(static_cast<unsigned char>(key)))
        add("Shift");
    // The key name comes after the modifiers, which are in the order Control, Alt, Shift. For
    // example, "K" with no mask gives ["Shift", "k"], and "," with command gives ["Control",
    // "comma"].
    keys.push_back(key ? keyName(key) : item.keyEquivalent);
    return keys;
}

std::string title(const MenuItem& item)
{
    // An item with an empty title but an attributed title shows the attributed text, in which each
    // attachment becomes U+FFFC.
    return item.title.empty() && item.attributedTitle ? item.attributedTitle->string() : item.title;
}

// Underscores are doubled after the text is flattened to one line, since a lone underscore marks
// the access key: "Save_As" becomes "Save__As".
std::string label(const MenuItem& item)
{
    std::string escaped;
    for (char character : dbusPlainText(title(item))) {
        escaped += character;
        if (character == '_')
            escaped += '_';
    }
    return escaped;
}

// Maps each DBusMenuValue alternative to its wire type: b, i, s, ay from the PNG bytes, or
// otherwise aas for a shortcut, with one inner string array per key combination. Each result is a
// floating reference, consumed by the builder or by g_variant_new that receives it.
GVariant* toVariant(const DBusMenuValue& value)
{
    return std::visit(
        [](const auto& held) -> GVariant* {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, bool>)
                return g_variant_new_boolean(held);
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return g_variant_new_int32(held);
            else if constexpr (std::is_same_v<T, std::string>)
                return g_variant_new_string(held.c_str());
            else if constexpr (std::is_same_v<T, DBusMenuPNG>)
                return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, held.bytes.data(), held.bytes.size(), 1);
            else {
                GVariantBuilder outer;
                g_variant_builder_init(&outer, G_VARIANT_TYPE("aas"));
                for (const auto& combination : held) {
                    GVariantBuilder inner;
                    g_variant_builder_init(&inner, G_VARIANT_TYPE("as"));
                    for (const auto& key : combination)
                        g_variant_builder_add(&inner, "s", key.c_str());
                    g_variant_builder_add_value(&outer, g_variant_builder_end(&inner));
                }
                return g_variant_builder_end(&outer);
            }
        },
        value);
}

// An empty name list selects every property; otherwise only the listed names pass.
bool wanted(const std::vector<std::string>& names, const std::string& name)
{
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

GVariant* propertiesVariant(const DBusMenuProperties& properties, const std::vector<std::string>& names)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    for (const auto& [name, value] : properties)
        if (wanted(names, name))
            g_variant_builder_add(&builder, "{sv}", name.c_str(), toVariant(value));
    return g_variant_builder_end(&builder);
}

// The root carries only children-display "submenu" and has no entry in the entries list, so
// lookups for kRootId come here instead.
const DBusMenuProperties& rootProperties()
{
    static const DBusMenuProperties properties{{"children-display", std::string("submenu")}};
    return properties;
}

GVariant* itemLayout(std::int32_t id, const DBusMenuProperties& properties, const std::vector<std::string>& names,
                     const std::vector<GVariant*>& children)
{
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("av"));
    for (GVariant* child : children)
        g_variant_builder_add(&list, "v", child);
    // &list hands the open builder to "av", so g_variant_new ends it; the property map goes in
    // through "@a{sv}" as an already built value.
    return g_variant_new("(i@a{sv}av)", id, propertiesVariant(properties, names), &list);
}

// g_variant_iter_loop with "&s" borrows each string only until the next step, so each one is
// copied into the vector.
std::vector<std::string> strings(GVariantIter* iter)
{
    std::vector<std::string> values;
    const gchar* value = nullptr;
    while (g_variant_iter_loop(iter, "&s", &value))
        values.emplace_back(value);
    return values;
}

void unknownId(GDBusMethodInvocation* invocation, std::int32_t id)
{
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                          "Unknown menu item id %d", id);
}

} // namespace

// A new key takes next_ and advances it, and a known key keeps its first id, so an id is never
// given out twice. For example, keys "a", "b", "a" get 1, 2, 1.
std::int32_t DBusMenuIds::idFor(const std::string& key)
{
    auto [found, added] = ids_.try_emplace(key, next_);
    if (added)
        ++next_;
    return found->second;
}

std::string dbusPlainText(std::string_view text)
{
    return text::oneLineText(text);
}

std::vector<DBusMenuEntry> dbusMenuEntries(const Menu& menu, DBusMenuIds& ids)
{
    std::vector<DBusMenuEntry> entries;
    std::map<std::string, int> seen; // items without an identifier, by key
    for (const MenuItem& item : menu.items) {
        DBusMenuEntry entry;
        std::string key = item.identifier;
        // Without an identifier, the key is the title, or "separator", plus how many earlier items
        // had the same key. Two separators become "separator#0" and "separator#1", and two items
        // titled "Open" become "title:Open#0" and "title:Open#1".
        if (key.empty()) {
            key = item.isSeparator ? std::string("separator") : "title:" + title(item);
            key += "#" + std::to_string(seen[key]++);
        }
        entry.id = ids.idFor(key);
        auto& properties = entry.properties;
        // A separator carries only its type; no label, state, shortcut or icon is sent for it.
        if (item.isSeparator) {
            properties["type"] = std::string("separator");
            entries.push_back(std::move(entry));
            continue;
        }
        properties["label"] = label(item);
        if (!item.isEnabled)
            properties["enabled"] = false;
        // A checkmark is sent for a toggle or for any item whose state is not off. For example, a
        // non-toggle item in the mixed state gets "checkmark" with toggle-state -1.
        if (item.isToggle || item.state != ControlState::off) {
            properties["toggle-type"] = std::string("checkmark");
            properties["toggle-state"] =
                std::int32_t{item.state == ControlState::on ? 1 : item.state == ControlState::mixed ? -1 : 0};
        }
        // One item has one key combination, so the aas holds a single inner list.
        if (!item.keyEquivalent.empty())
            properties["shortcut"] = std::vector<std::vector<std::string>>{shortcut(item)};
        // Only an image that yields PNG data becomes icon-data; otherwise the item is sent without
        // an icon.
        if (item.image)
            if (auto png = item.image->pngData())
                properties["icon-data"] = DBusMenuPNG{std::move(*png)};
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Linear search by id. The pointer returned points into entries and stays valid only while that
// vector is unchanged.
const DBusMenuEntry* findDBusMenuEntry(const std::vector<DBusMenuEntry>& entries, std::int32_t id)
{
    auto found = std::find_if(entries.begin(), entries.end(), [id](const auto& entry) { return entry.id == id; });
    return found == entries.end() ? nullptr : &*found;
}

const char* DBusMenuExporter::introspectionXML()
{
    // The argument types declared here match the format strings that handleMethodCall reads with
    // g_variant_get and replies with.
    return R"xml(<node>
  <interface name="com.canonical.dbusmenu">
    <property name="Version" type="u" access="read"/>
    <property name="TextDirection" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconThemePath" type="as" access="read"/>
    <method name="GetLayout">
      <arg type="i" name="parentId" direction="in"/>
      <arg type="i" name="recursionDepth" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="u" name="revision" direction="out"/>
      <arg type="(ia{sv}av)" name="layout" direction="out"/>
    </method>
    <method name="GetGroupProperties">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="as" name="propertyNames" direction="in"/>
      <arg type="a(ia{sv})" name="properties" direction="out"/>
    </method>
    <method name="GetProperty">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="name" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    <method name="Event">
      <arg type="i" name="id" direction="in"/>
      <arg type="s" name="eventId" direction="in"/>
      <arg type="v" name="data" direction="in"/>
      <arg type="u" name="timestamp" direction="in"/>
    </method>
    <method name="EventGroup">
      <arg type="a(isvu)" name="events" direction="in"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <method name="AboutToShow">
      <arg type="i" name="id" direction="in"/>
      <arg type="b" name="needUpdate" direction="out"/>
    </method>
    <method name="AboutToShowGroup">
      <arg type="ai" name="ids" direction="in"/>
      <arg type="ai" name="updatesNeeded" direction="out"/>
      <arg type="ai" name="idErrors" direction="out"/>
    </method>
    <signal name="ItemsPropertiesUpdated">
      <arg type="a(ia{sv})" name="updatedProps"/>
      <arg type="a(ias)" name="removedProps"/>
    </signal>
    <signal name="LayoutUpdated">
      <arg type="u" name="revision"/>
      <arg type="i" name="parent"/>
    </signal>
    <signal name="ItemActivationRequested">
      <arg type="i" name="id"/>
      <arg type="u" name="timestamp"/>
    </signal>
  </interface>
</node>)xml";
}

// The entries are replaced even when the revision is unchanged, so later calls see new properties
// without a LayoutUpdated signal. Only a new revision yields the (ui) signal payload.
GVariant* DBusMenuExporter::setLayout(std::uint32_t revision, std::vector<DBusMenuEntry> entries)
{
    entries_ = std::move(entries);
    if (revision == revision_)
        return nullptr;
    revision_ = revision;
    return g_variant_new("(ui)", revision_, kRootId);
}

// Only the root lists children, and only when depth is not 0, so -1 lists them all. Each entry
// goes out with an empty child list. Any other known id answers with that entry alone. An unknown
// id gives null, which GetLayout turns into an error.
GVariant* DBusMenuExporter::layoutReply(std::int32_t parent, std::int32_t depth,
                                        const std::vector<std::string>& names) const
{
    if (parent == kRootId) {
        std::vector<GVariant*> children;
        if (depth != 0)
            for (const auto& entry : entries_)
                children.push_back(itemLayout(entry.id, entry.properties, names, {}));
        return g_variant_new("(u@(ia{sv}av))", revision_, itemLayout(kRootId, rootProperties(), names, children));
    }
    const DBusMenuEntry* entry = findDBusMenuEntry(entries_, parent);
    if (!entry)
        return nullptr;
    return g_variant_new("(u@(ia{sv}av))", revision_, itemLayout(entry->id, entry->properties, names, {}));
}

void DBusMenuExporter::handleMethodCall(const std::string& method, GVariant* parameters,
                                        GDBusMethodInvocation* invocation)
{
    // Resolves an id, the root included, to its properties, or to null when the current entries
    // lack it. Every method uses it to validate ids.
    auto propertiesOf = [this](std::int32_t id) -> const DBusMenuProperties* {
        if (id == kRootId)
            return &rootProperties();
        const DBusMenuEntry* entry = findDBusMenuEntry(entries_, id);
        return entry ? &entry->properties : nullptr;
    };
    if (method == "GetLayout") {
        gint32 parent = 0;
        gint32 depth = 0;
        GVariantIter* iter = nullptr;
        // The as argument comes out as a new iterator, which must be freed once strings has read
        // it.
        g_variant_get(parameters, "(iias)", &parent, &depth, &iter);
        auto names = strings(iter);
        g_variant_iter_free(iter);
        if (GVariant* reply = layoutReply(parent, depth, names))
            g_dbus_method_invocation_return_value(invocation, reply);
        else
            unknownId(invocation, parent);
    } else if (method == "GetGroupProperties") {
        GVariantIter* ids = nullptr;
        GVariantIter* iter = nullptr;
        g_variant_get(parameters, "(aias)", &ids, &iter);
        auto names = strings(iter);
        g_variant_iter_free(iter);
        GVariantBuilder result;
        g_variant_builder_init(&result, G_VARIANT_TYPE("a(ia{sv})"));
        gint32 id = 0;
        // Unknown ids are simply left out of the reply instead of failing the call.
        while (g_variant_iter_loop(ids, "i", &id))
            if (const auto* properties = propertiesOf(id))
                g_variant_builder_add(&result, "(i@a{sv})", id, propertiesVariant(*properties, names));
        g_variant_iter_free(ids);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &result));
    } else if (method == "GetProperty") {
        gint32 id = 0;
        const gchar* name = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &name);
        const auto* properties = propertiesOf(id);
        // For an unknown id the iterator stays default-constructed and is never compared, because
        // !properties is tested first.
        auto value = properties ? properties->find(name) : DBusMenuProperties::const_iterator{};
        if (!properties || value == properties->end())
            g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                                  "Menu item %d has no property %s", id, name);
        else
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", toVariant(value->second)));
    } else if (method == "Event") {
        gint32 id = 0;
        const gchar* eventId = nullptr;
        g_variant_get(parameters, "(i&svu)", &id, &eventId, nullptr, nullptr);
        if (!propertiesOf(id)) {
            unknownId(invocation, id);
            return;
        }
        // eventId points into parameters, so it is copied. The caller gets its reply before event
        // runs.
        std::string name = eventId;
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (event)
            event(id, name);
    } else if (method == "EventGroup") {
        GVariantIter* events = nullptr;
        g_variant_get(parameters, "(a(isvu))", &events);
        std::vector<std::pair<std::int32_t, std::string>> known;
        std::vector<std::int32_t> unknown;
        gint32 id = 0;
        const gchar* eventId = nullptr;
        // Names are copied into known because the borrowed eventId changes at each step. An
        // unknown id is recorded without stopping the loop.
        while (g_variant_iter_loop(events, "(i&svu)", &id, &eventId, nullptr, nullptr)) {
            if (propertiesOf(id))
                known.emplace_back(id, eventId);
            else
                unknown.push_back(id);
        }
        g_variant_iter_free(events);
        // As the protocol says: when none of the ids is found, the call fails.
        if (known.empty() && !unknown.empty()) {
            unknownId(invocation, unknown.front());
            return;
        }
        // Otherwise the unknown ids are returned as idErrors, and event runs for each known id
        // after the reply, in request order. An empty group gets an empty list.
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        for (auto failed : unknown)
            g_variant_builder_add(&errors, "i", failed);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
        if (event)
            for (const auto& [knownId, name] : known)
                event(knownId, name);
    } else if (method == "AboutToShow") {
        gint32 id = 0;
        g_variant_get(parameters, "(i)", &id);
        // An unknown id fails. A known non-root item, or the root when no aboutToShow is set,
        // answers false at once. Only the root with a handler waits, and the owner's finish sends
        // true.
        if (!propertiesOf(id))
            unknownId(invocation, id);
        else if (id != kRootId || !aboutToShow)
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
        else
            aboutToShow([invocation] { g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", TRUE)); });
    } else if (method == "AboutToShowGroup") {
        GVariantIter* ids = nullptr;
        g_variant_get(parameters, "(ai)", &ids);
        // root notes whether the group names kRootId. Unknown ids are gathered in errors, and the
        // rest are still handled.
        bool root = false;
        std::vector<std::int32_t> errors;
        gint32 id = 0;
        while (g_variant_iter_loop(ids, "i", &id)) {
            if (!propertiesOf(id))
                errors.push_back(id);
            root = root || id == kRootId;
        }
        g_variant_iter_free(ids);
        // reply captures copies of root and errors so that it can run later from finish.
        // updatesNeeded holds kRootId only when the root was asked for.
        auto reply = [invocation, root, errors] {
            GVariantBuilder updates;
            g_variant_builder_init(&updates, G_VARIANT_TYPE("ai"));
            if (root)
                g_variant_builder_add(&updates, "i", kRootId);
            GVariantBuilder failed;
            g_variant_builder_init(&failed, G_VARIANT_TYPE("ai"));
            for (auto error : errors)
                g_variant_builder_add(&failed, "i", error);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(aiai)", &updates, &failed));
        };
        if (root && aboutToShow)
            aboutToShow(reply);
        else
            reply();
    } else {
        g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                              "No method %s", method.c_str());
    }
}

// Fixed values: protocol version 3, left-to-right text, normal status and an empty icon theme
// path.
GVariant* DBusMenuExporter::property(const std::string& name) const
{
    if (name == "Version")
        return g_variant_new_uint32(3);
    if (name == "TextDirection")
        return g_variant_new_string("ltr");
    if (name == "Status")
        return g_variant_new_string("normal");
    if (name == "IconThemePath")
        return g_variant_new_strv(nullptr, 0);
    return nullptr;
}

} // namespace platform
