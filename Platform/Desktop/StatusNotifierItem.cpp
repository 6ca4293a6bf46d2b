#include "Platform/Desktop/StatusNotifierItem.h"

#include "Platform/Desktop/Alert.h"

#include "Platform/GLibThread.h"
#include "Platform/Text.h"

#include <cairo.h>
#include <gio/gio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
// While the program exits: how long taking the item off the desktop may take.
constexpr auto kStoppingGrace = std::chrono::seconds(2);

const char* kItemXML = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <property name="XAyatanaLabelGuide" type="s" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
    <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* interfaceInfo(const char* xml, const char* name)
{
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(xml, nullptr);
    GDBusInterfaceInfo* info = g_dbus_interface_info_ref(g_dbus_node_info_lookup_interface(node, name));
    g_dbus_node_info_unref(node);
    return info;
}

GVariant* pixmapsVariant(const std::vector<StatusNotifierItem::Pixmap>& pixmaps)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const auto& pixmap : pixmaps)
        g_variant_builder_add(&builder, "(ii@ay)", pixmap.width, pixmap.height,
                              g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, pixmap.argb.data(), pixmap.argb.size(), 1));
    return g_variant_builder_end(&builder);
}

} // namespace

// The bus thread's state; only that thread touches it.
struct StatusNotifierItem::Bus {
    GDBusConnection* connection = nullptr;
    guint itemRegistration = 0;
    guint menuRegistration = 0;
    guint watch = 0;
    bool ownsName = false;
    Appearance appearance;
    DBusMenuExporter menu;
    GLibThread thread; // last: it starts once the rest is in place
    explicit Bus(std::function<void()> last) : thread(std::move(last)) {}
};

// The GLib callbacks and the bus work, on the bus thread.
struct ItemCallbacks {
    using Item = StatusNotifierItem;

    static void emit(Item& item, const char* path, const char* interface, const char* name, GVariant* parameters)
    {
        auto& bus = *item.bus_;
        if (!bus.connection || !bus.itemRegistration) {
            if (parameters)
                g_variant_unref(g_variant_ref_sink(parameters));
            return;
        }
        g_dbus_connection_emit_signal(bus.connection, nullptr, path, interface, name, parameters, nullptr);
    }

    static void apply(Item& item, Item::Appearance appearance)
    {
        auto& bus = *item.bus_;
        bool icon = appearance.iconName != bus.appearance.iconName || appearance.pixmaps != bus.appearance.pixmaps;
        bool label = appearance.label != bus.appearance.label;
        bus.appearance = std::move(appearance);
        if (icon)
            emit(item, Item::kItemPath, kItemInterface, "NewIcon", nullptr);
        if (label) {
            emit(item, Item::kItemPath, kItemInterface, "NewToolTip", nullptr);
            const char* text = bus.appearance.label.c_str();
            emit(item, Item::kItemPath, kItemInterface, "XAyatanaNewLabel", g_variant_new("(ss)", text, text));
        }
    }

    static void setLayout(Item& item, std::uint32_t revision, std::vector<DBusMenuEntry> entries)
    {
        if (GVariant* signal = item.bus_->menu.setLayout(revision, std::move(entries)))
            emit(item, Item::kMenuPath, kMenuInterface, "LayoutUpdated", signal);
    }

    static void reportPlacement(Item& item, bool onDesktop)
    {
        std::weak_ptr<bool> alive = item.alive_;
        item.loop_.post([&item, alive, onDesktop] {
            if (!alive.expired())
                item.placementChanged(onDesktop);
        });
    }

    // ---- The item's object

    static GVariant* itemProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                  GError** error, gpointer data)
    {
        auto& item = *static_cast<Item*>(data);
        const auto& appearance = item.bus_->appearance;
        std::string property = name;
        if (property == "Category")
            return g_variant_new_string("ApplicationStatus");
        if (property == "Id")
            return g_variant_new_string(item.options_.id.c_str());
        if (property == "Title")
            return g_variant_new_string(item.options_.title.c_str());
        if (property == "Status")
            return g_variant_new_string("Active");
        if (property == "WindowId")
            return g_variant_new_int32(0);
        if (property == "IconName")
            return g_variant_new_string(appearance.iconName.c_str());
        if (property == "IconPixmap")
            return pixmapsVariant(appearance.pixmaps);
        if (property == "OverlayIconPixmap" || property == "AttentionIconPixmap")
            return pixmapsVariant({});
        if (property == "IconThemePath" || property == "OverlayIconName" || property == "AttentionIconName"
            || property == "AttentionMovieName")
            return g_variant_new_string("");
        if (property == "ToolTip")
            return g_variant_new("(s@a(iiay)ss)", "", pixmapsVariant({}), item.options_.title.c_str(),
                                 appearance.label.c_str());
        if (property == "ItemIsMenu")
            return g_variant_new_boolean(FALSE);
        if (property == "Menu")
            return g_variant_new_object_path(Item::kMenuPath);
        if (property == "XAyatanaLabel" || property == "XAyatanaLabelGuide")
            return g_variant_new_string(appearance.label.c_str());
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
        return nullptr;
    }

    static void itemMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GVariant*,
                           GDBusMethodInvocation* invocation, gpointer data)
    {
        auto& item = *static_cast<Item*>(data);
        std::string method = name;
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (method == "Activate")
            item.deliver([](StatusItem& shown) { shown.button()->mouseDown(EventType::leftMouseDown); });
        else if (method == "SecondaryActivate" || method == "ContextMenu")
            item.deliver([](StatusItem& shown) { shown.button()->mouseDown(EventType::rightMouseDown); });
        // "Scroll" does nothing.
    }

    // ---- The menu's object

    static GVariant* menuProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                                  GError** error, gpointer data)
    {
        if (GVariant* value = static_cast<Item*>(data)->bus_->menu.property(name))
            return value;
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
        return nullptr;
    }

    static void menuMethod(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name,
                           GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        static_cast<Item*>(data)->bus_->menu.handleMethodCall(name, parameters, invocation);
    }

    // ---- Connection, name and watcher

    static bool connect(Item& item)
    {
        auto& bus = *item.bus_;
        if (bus.connection && !g_dbus_connection_is_closed(bus.connection))
            return true;
        if (bus.connection)
            disconnect(item);
        auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                       | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        bus.connection = g_dbus_connection_new_for_address_sync(item.options_.busAddress.c_str(), flags, nullptr,
                                                                bus.thread.cancellable(), nullptr);
        if (bus.connection)
            g_dbus_connection_set_exit_on_close(bus.connection, FALSE);
        return bus.connection != nullptr;
    }

    static void disconnect(Item& item)
    {
        hide(item);
        auto& bus = *item.bus_;
        if (bus.connection) {
            g_object_unref(bus.connection);
            bus.connection = nullptr;
        }
    }

    static void show(Item& item)
    {
        auto& bus = *item.bus_;
        if (bus.itemRegistration)
            return;
        if (!connect(item)) {
            reportPlacement(item, false);
            return;
        }
        static const GDBusInterfaceVTable itemVTable{itemMethod, itemProperty, nullptr, {}};
        static const GDBusInterfaceVTable menuVTable{menuMethod, menuProperty, nullptr, {}};
        static GDBusInterfaceInfo* itemInfo = interfaceInfo(kItemXML, kItemInterface);
        static GDBusInterfaceInfo* menuInfo = interfaceInfo(DBusMenuExporter::introspectionXML(), kMenuInterface);
        bus.itemRegistration = g_dbus_connection_register_object(bus.connection, Item::kItemPath, itemInfo,
                                                                 &itemVTable, &item, nullptr, nullptr);
        bus.menuRegistration = g_dbus_connection_register_object(bus.connection, Item::kMenuPath, menuInfo,
                                                                 &menuVTable, &item, nullptr, nullptr);
        std::string name = Item::serviceName();
        GVariant* reply = g_dbus_connection_call_sync(
            bus.connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", name.c_str(), 4u /* do not queue */), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            item.options_.callTimeoutMilliseconds, bus.thread.cancellable(), nullptr);
        if (reply) {
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            g_variant_unref(reply);
            bus.ownsName = result == 1 || result == 4; // primary owner, or already was
        }
        bus.watch = g_bus_watch_name_on_connection(bus.connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                   watcherAppeared, watcherVanished, &item, nullptr);
    }

    static void hide(Item& item)
    {
        auto& bus = *item.bus_;
        if (!bus.itemRegistration)
            return;
        g_bus_unwatch_name(bus.watch);
        g_dbus_connection_unregister_object(bus.connection, bus.itemRegistration);
        g_dbus_connection_unregister_object(bus.connection, bus.menuRegistration);
        bus.watch = bus.itemRegistration = bus.menuRegistration = 0;
        if (bus.ownsName) {
            std::string name = Item::serviceName();
            GVariant* reply = g_dbus_connection_call_sync(
                bus.connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
                g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
                item.options_.callTimeoutMilliseconds, bus.thread.cancellable(), nullptr);
            if (reply)
                g_variant_unref(reply);
            bus.ownsName = false;
        }
    }

    static void watcherAppeared(GDBusConnection* connection, const gchar*, const gchar*, gpointer data)
    {
        auto& item = *static_cast<Item*>(data);
        std::string name = Item::serviceName();
        g_dbus_connection_call(connection, kWatcherName, kWatcherPath, kWatcherInterface, "RegisterStatusNotifierItem",
                               g_variant_new("(s)", name.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
                               item.options_.callTimeoutMilliseconds, item.bus_->thread.cancellable(), registered,
                               &item);
    }

    static void registered(GObject* source, GAsyncResult* result, gpointer data)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            g_error_free(error);
            return; // the program is stopping: `data` may be gone
        }
        auto& item = *static_cast<Item*>(data);
        if (reply)
            g_variant_unref(reply);
        if (error)
            g_error_free(error);
        if (item.bus_->itemRegistration)
            reportPlacement(item, reply != nullptr);
    }

    static void watcherVanished(GDBusConnection*, const gchar*, gpointer data)
    {
        reportPlacement(*static_cast<Item*>(data), false);
    }
};

StatusNotifierItem::Pixmap StatusNotifierItem::pixmap(const Image& image, int size)
{
    Pixmap pixmap{size, size, {}};
    double width = image.size.width;
    double height = image.size.height;
    double fit = width > 0 && height > 0 ? size / std::max(width, height) : 0;
    Rect destination{(size - width * fit) / 2, (size - height * fit) / 2, width * fit, height * fit};
    auto square = drawImage({double(size), double(size)}, 1, [&](cairo_t* context) {
        if (fit > 0)
            paintImage(context, image, destination);
    });
    if (!square)
        return pixmap;
    pixmap.argb.reserve(std::size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            auto pixel = square->pixel(x, y);
            pixmap.argb += {char(pixel.alpha), char(pixel.red), char(pixel.green), char(pixel.blue)};
        }
    return pixmap;
}

std::string StatusNotifierItem::label(const StatusBarButton& button)
{
    std::string text;
    for (const auto& run : button.attributedTitle.runs)
        if (!run.attachment)
            text += run.text;
    return std::string(text::trimmingWhitespaceAndNewlines(text));
}

std::string StatusNotifierItem::serviceName()
{
    return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
}

StatusNotifierItem::StatusNotifierItem(Options options, MainLoop& loop)
    : options_(std::move(options)), loop_(loop),
      bus_(std::make_unique<Bus>([this] { ItemCallbacks::disconnect(*this); }))
{
    bus_->menu.event = [this](std::int32_t id, const std::string& eventId) {
        deliver([this, id, eventId](StatusItem&) { menuEvent(id, eventId); });
    };
    bus_->menu.aboutToShow = [this](std::function<void()> finish) {
        // Opening the menu on the desktop is the secondary click that opens
        // it here: the menu is built anew from its owner's state.
        deliver(
            [this](StatusItem& shown) {
                shown.button()->mouseDown(EventType::rightMouseDown);
                publish(true);
            },
            [this, finish = std::move(finish)] { bus_->thread.post(finish); });
    };
}

StatusNotifierItem::~StatusNotifierItem()
{
    alive_.reset();
    bus_->thread.stop(kStoppingGrace);
}

void StatusNotifierItem::statusItemAdded(const std::shared_ptr<StatusItem>& item)
{
    if (!item_.expired())
        return;
    item_ = item;
    published_.reset();
    publish(false);
    bus_->thread.post([this] { ItemCallbacks::show(*this); });
}

void StatusNotifierItem::statusItemChanged(const std::shared_ptr<StatusItem>& item)
{
    if (item == item_.lock())
        publish(false);
}

void StatusNotifierItem::statusItemRemoved(const std::shared_ptr<StatusItem>& item)
{
    if (item != item_.lock())
        return;
    item_.reset();
    menu_.reset();
    bus_->thread.post([this] { ItemCallbacks::hide(*this); });
}

StatusNotifierItem::Appearance StatusNotifierItem::appearanceOf(const StatusItem& item)
{
    const StatusBarButton& button = *item.button();
    Appearance appearance;
    appearance.label = label(button);
    if (!button.image) {
        appearance.iconName = button.symbolName.value_or("");
        return appearance;
    }
    // Drawn again only when the image changed.
    if (iconChecksum_ != button.image->checksum()) {
        iconChecksum_ = button.image->checksum();
        icons_.clear();
        double longest = std::max(button.image->size.width, button.image->size.height);
        for (int size : options_.iconSizes) {
            std::optional<Image> drawn;
            if (button.imageSource && longest > 0)
                drawn = button.imageSource(size / longest);
            icons_.push_back(pixmap(drawn ? *drawn : *button.image, size));
        }
    }
    appearance.pixmaps = icons_;
    return appearance;
}

void StatusNotifierItem::publish(bool newMenuRevision)
{
    auto item = item_.lock();
    if (!item)
        return;
    Appearance appearance = appearanceOf(*item);
    if (published_ != appearance) {
        published_ = appearance;
        bus_->thread.post([this, appearance = std::move(appearance)] { ItemCallbacks::apply(*this, appearance); });
    }
    menu_ = item->contextMenu;
    auto entries = menu_ ? dbusMenuEntries(*menu_) : std::vector<DBusMenuEntry>{};
    if (newMenuRevision || entries != menuEntries_) {
        menuEntries_ = entries;
        bus_->thread.post([this, revision = ++menuRevision_, entries = std::move(entries)] {
            ItemCallbacks::setLayout(*this, revision, entries);
        });
    }
}

void StatusNotifierItem::deliver(std::function<void(StatusItem&)> click, std::function<void()> after)
{
    std::weak_ptr<bool> alive = alive_;
    loop_.post([this, alive, click = std::move(click), after = std::move(after)] {
        if (alive.expired())
            return;
        // Every click from the desktop comes in here. While an
        // application-modal alert is up it is refused, as every other user
        // action is; the menu's reply still goes out.
        auto item = item_.lock();
        if (item && !AlertPresenter::shared().refusal())
            click(*item);
        if (after)
            after();
    });
}

void StatusNotifierItem::menuEvent(std::int32_t id, const std::string& eventId)
{
    if (!menu_)
        return;
    if (eventId == "closed" && id == DBusMenuExporter::kRootId) {
        if (menu_->isOpen())
            menu_->dismiss();
    } else if (eventId == "clicked" && id >= 1 && static_cast<std::size_t>(id) <= menu_->items.size()) {
        // The desktop showed the menu: here it is open, and the item chosen.
        if (!menu_->isOpen())
            menu_->popUp();
        menu_->choose(static_cast<std::size_t>(id - 1));
    }
}

void StatusNotifierItem::placementChanged(bool onDesktop)
{
    if (onDesktop_ == onDesktop)
        return;
    onDesktop_ = onDesktop;
    if (onPlacementChanged)
        onPlacementChanged(onDesktop);
}

} // namespace platform
