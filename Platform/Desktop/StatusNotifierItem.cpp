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
// How long its last step waits for the answers to the calls it cancelled.
constexpr auto kAnswersWait = std::chrono::milliseconds(500);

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
    gulong closedHandler = 0;
    bool connecting = false;
    bool wanted = false; // the item is to be on the bus
    guint itemRegistration = 0;
    guint menuRegistration = 0;
    guint watch = 0;
    guint watcherSignals = 0;
    bool ownsName = false;
    std::string watcher;        // the watcher's unique name while there is one
    std::size_t attempt = 0;    // tries to register with it that failed
    GLibTimeout retry;          // the next try to register, while one waits
    std::size_t reconnects = 0; // tries to connect since the bus was last there
    GLibTimeout reconnect;      // the next try to connect, while one waits
    int pending = 0;            // calls on the bus not answered yet
    Appearance appearance;
    DBusMenuExporter menu;
    GLibThread thread; // last: it starts once the rest is in place
    explicit Bus(std::function<void()> last) : thread(std::move(last)) {}
};

// The GLib callbacks and the bus work, on the bus thread.
struct ItemCallbacks {
    using Item = StatusNotifierItem;
    using Reply = std::function<void(GVariant* reply, GError* error)>;

    struct Call {
        Item* item;
        Reply reply;
    };

    static bool cancelled(const GError* error)
    {
        return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    }

    // A method call without waiting for its answer; `reply` runs with it
    // unless the call was cancelled (the program is stopping).
    static void call(Item& item, const std::string& destination, const char* path, const char* interface,
                     const char* method, GVariant* parameters, const char* replyType, Reply reply)
    {
        auto& bus = *item.bus_;
        ++bus.pending;
        g_dbus_connection_call(bus.connection, destination.c_str(), path, interface, method, parameters,
                               replyType ? G_VARIANT_TYPE(replyType) : nullptr, G_DBUS_CALL_FLAGS_NONE,
                               item.options_.callTimeoutMilliseconds, bus.thread.cancellable(), answered,
                               new Call{&item, std::move(reply)});
    }

    static void answered(GObject* source, GAsyncResult* result, gpointer data)
    {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        --call->item->bus_->pending;
        if (!cancelled(error) && call->reply)
            call->reply(reply, error);
        if (reply)
            g_variant_unref(reply);
        if (error)
            g_error_free(error);
    }

    static std::string message(const GError* error)
    {
        return error && error->message ? error->message : "no answer";
    }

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

    static void reportPlacement(Item& item, Item::Placement placement)
    {
        std::weak_ptr<bool> alive = item.alive_;
        item.loop_.post([&item, alive, placement] {
            if (!alive.expired())
                item.placementChanged(placement);
        });
    }

    static void warn(Item& item, std::string message)
    {
        std::weak_ptr<bool> alive = item.alive_;
        item.loop_.post([&item, alive, message = std::move(message)] {
            if (!alive.expired() && item.onWarning)
                item.onWarning(message);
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
                                 Item::toolTipMarkup(appearance.label).c_str());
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
            item.deliver([&item](StatusItem& shown) { item.openMenuFromDesktop(shown); });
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

    // The item goes on the bus: connects first when there is no connection.
    static void show(Item& item)
    {
        auto& bus = *item.bus_;
        bus.wanted = true;
        if (bus.connection) {
            exportItem(item);
            return;
        }
        bus.reconnect.cancel(); // the bus may be back: try now
        connect(item);
    }

    static void connect(Item& item)
    {
        auto& bus = *item.bus_;
        if (bus.connecting || bus.connection || g_cancellable_is_cancelled(bus.thread.cancellable()))
            return;
        bus.connecting = true;
        ++bus.pending;
        bus.thread.connectToBus(item.options_.busAddress, [&item](GDBusConnection* connection, const GError* error) {
            connected(item, connection, error);
        });
    }

    static void connected(Item& item, GDBusConnection* connection, const GError* error)
    {
        auto& bus = *item.bus_;
        --bus.pending;
        bus.connecting = false;
        if (!connection) {
            if (cancelled(error))
                return;
            // Said once for each time the bus is gone, not at every try.
            if (bus.reconnects == 0) {
                warn(item, "Cannot connect to the session bus: " + message(error));
                reportPlacement(item, Item::Placement::noSessionBus);
            }
            reconnectLater(item);
            return;
        }
        bus.reconnects = 0;
        bus.connection = connection;
        bus.closedHandler = g_signal_connect(connection, "closed", G_CALLBACK(closed), &item);
        if (bus.wanted)
            exportItem(item);
    }

    // The bus went away: the item is off it, and goes back on once the bus
    // answers again. Said once, as a bus not there at the start is; the
    // tries that follow say nothing.
    static void closed(GDBusConnection*, gboolean, GError* error, gpointer data)
    {
        auto& item = *static_cast<Item*>(data);
        disconnect(item);
        if (item.bus_->wanted) {
            warn(item, "Lost the connection to the session bus"
                           + (error && error->message ? ": " + std::string(error->message) : std::string()));
            reportPlacement(item, Item::Placement::noSessionBus);
            reconnectLater(item);
        }
    }

    // While the item is wanted and the bus is gone: the next try to connect,
    // after the next of the designed waits (the last one repeating). A bus
    // that went away says nothing when it comes back.
    static void reconnectLater(Item& item)
    {
        auto& bus = *item.bus_;
        const auto& waits = item.options_.reconnectMilliseconds;
        if (!bus.wanted || bus.reconnect.isPending() || waits.empty()
            || g_cancellable_is_cancelled(bus.thread.cancellable()))
            return;
        int wait = waits[std::min(bus.reconnects, waits.size() - 1)];
        ++bus.reconnects;
        bus.reconnect.start(wait, [&item] {
            if (item.bus_->wanted)
                connect(item);
        });
    }

    static void exportItem(Item& item)
    {
        auto& bus = *item.bus_;
        if (bus.itemRegistration)
            return;
        static const GDBusInterfaceVTable itemVTable{itemMethod, itemProperty, nullptr, {}};
        static const GDBusInterfaceVTable menuVTable{menuMethod, menuProperty, nullptr, {}};
        static GDBusInterfaceInfo* itemInfo = interfaceInfo(kItemXML, kItemInterface);
        static GDBusInterfaceInfo* menuInfo = interfaceInfo(DBusMenuExporter::introspectionXML(), kMenuInterface);
        bus.itemRegistration = g_dbus_connection_register_object(bus.connection, Item::kItemPath, itemInfo,
                                                                 &itemVTable, &item, nullptr, nullptr);
        bus.menuRegistration = g_dbus_connection_register_object(bus.connection, Item::kMenuPath, menuInfo,
                                                                 &menuVTable, &item, nullptr, nullptr);
        // The bus handles one connection's messages in order: the name is
        // ours before any watcher hears of it.
        call(item, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
             g_variant_new("(su)", Item::serviceName().c_str(), 4u /* do not queue */), "(u)",
             [&item](GVariant* reply, GError*) {
                 guint32 result = 0;
                 if (reply)
                     g_variant_get(reply, "(u)", &result);
                 // Primary owner, or already was.
                 item.bus_->ownsName = item.bus_->itemRegistration && (result == 1 || result == 4);
             });
        bus.watcherSignals = g_dbus_connection_signal_subscribe(bus.connection, nullptr, kWatcherInterface, nullptr,
                                                                kWatcherPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                                watcherSignal, &item, nullptr);
        bus.watch = g_bus_watch_name_on_connection(bus.connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                   watcherAppeared, watcherVanished, &item, nullptr);
    }

    // Takes the item off the bus; lets go of its name when `release`
    // (closing the connection does that too).
    static void unexport(Item& item, bool release)
    {
        auto& bus = *item.bus_;
        bus.retry.cancel();
        bus.watcher.clear();
        if (!bus.itemRegistration)
            return;
        g_bus_unwatch_name(bus.watch);
        g_dbus_connection_signal_unsubscribe(bus.connection, bus.watcherSignals);
        g_dbus_connection_unregister_object(bus.connection, bus.itemRegistration);
        g_dbus_connection_unregister_object(bus.connection, bus.menuRegistration);
        bus.watch = bus.watcherSignals = bus.itemRegistration = bus.menuRegistration = 0;
        if (bus.ownsName && release)
            call(item, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
                 g_variant_new("(s)", Item::serviceName().c_str()), "(u)", nullptr);
        bus.ownsName = false;
    }

    static void hide(Item& item)
    {
        item.bus_->wanted = false;
        item.bus_->reconnect.cancel();
        unexport(item, true);
    }

    // Lets go of the connection; whether the item is wanted stays as it is.
    static void disconnect(Item& item)
    {
        auto& bus = *item.bus_;
        unexport(item, false);
        if (bus.connection) {
            g_signal_handler_disconnect(bus.connection, bus.closedHandler);
            g_dbus_connection_close(bus.connection, nullptr, nullptr, nullptr);
            g_object_unref(bus.connection);
            bus.connection = nullptr;
        }
    }

    // The bus thread's last step: cancels what still waits on the bus and
    // takes its answers (quickly, however silent the bus), then leaves it.
    static void stop(Item& item)
    {
        auto& bus = *item.bus_;
        g_cancellable_cancel(bus.thread.cancellable());
        bus.wanted = false;
        bus.retry.cancel();
        bus.reconnect.cancel();
        bus.thread.runUntil([&bus] { return bus.pending == 0; }, kAnswersWait);
        disconnect(item);
    }

    static void watcherAppeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data)
    {
        auto& item = *static_cast<Item*>(data);
        item.bus_->retry.cancel();
        item.bus_->watcher = owner ? owner : "";
        item.bus_->attempt = 0;
        registerItem(item);
    }

    static void watcherVanished(GDBusConnection*, const gchar*, gpointer data)
    {
        auto& item = *static_cast<Item*>(data);
        item.bus_->retry.cancel();
        item.bus_->watcher.clear();
        reportPlacement(item, Item::Placement::inMemory);
    }

    // A host came to the watcher (a panel started): the item registers
    // again, for a watcher that may have lost it. A host that left may have
    // been the last.
    static void watcherSignal(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* name,
                              GVariant*, gpointer data)
    {
        auto& item = *static_cast<Item*>(data);
        auto& bus = *item.bus_;
        if (!sender || bus.watcher != sender)
            return;
        std::string signal = name;
        if (signal == "StatusNotifierHostRegistered") {
            bus.retry.cancel();
            bus.attempt = 0;
            registerItem(item);
        } else if (signal == "StatusNotifierHostUnregistered") {
            askForHost(item);
        }
    }

    static void registerItem(Item& item)
    {
        std::string watcher = item.bus_->watcher;
        call(item, watcher, kWatcherPath, kWatcherInterface, "RegisterStatusNotifierItem",
             g_variant_new("(s)", Item::serviceName().c_str()), nullptr,
             [&item, watcher](GVariant* reply, GError* error) {
                 auto& bus = *item.bus_;
                 if (!bus.itemRegistration || bus.watcher != watcher || bus.retry.isPending())
                     return; // another watcher, or a newer try, is under way
                 if (reply) {
                     bus.attempt = 0;
                     askForHost(item);
                 } else if (bus.attempt < item.options_.registrationRetryMilliseconds.size()) {
                     bus.retry.start(item.options_.registrationRetryMilliseconds[bus.attempt++],
                                     [&item] { registerItem(item); });
                 } else {
                     warn(item, "The status notifier watcher did not take the status item: " + message(error));
                     reportPlacement(item, Item::Placement::inMemory);
                 }
             });
    }

    // The item is on the desktop only when the watcher has a host to show it.
    static void askForHost(Item& item)
    {
        std::string watcher = item.bus_->watcher;
        call(item, watcher, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"), "(v)",
             [&item, watcher](GVariant* reply, GError*) {
                 auto& bus = *item.bus_;
                 if (!bus.itemRegistration || bus.watcher != watcher)
                     return;
                 bool host = false;
                 if (reply) {
                     GVariant* value = nullptr;
                     g_variant_get(reply, "(v)", &value);
                     host = g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(value);
                     g_variant_unref(value);
                 }
                 reportPlacement(item, host ? Item::Placement::onDesktop : Item::Placement::inMemory);
             });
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
    return std::string(text::trimmingWhitespaceAndNewlines(dbusPlainText(text)));
}

std::string StatusNotifierItem::toolTipMarkup(const std::string& label)
{
    std::string markup;
    for (char character : label) {
        switch (character) {
        case '&': markup += "&amp;"; break;
        case '<': markup += "&lt;"; break;
        case '>': markup += "&gt;"; break;
        default: markup += character;
        }
    }
    return markup;
}

std::string StatusNotifierItem::serviceName()
{
    return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
}

StatusNotifierItem::StatusNotifierItem(Options options, MainLoop& loop)
    : options_(std::move(options)), loop_(loop),
      bus_(std::make_unique<Bus>([this] { ItemCallbacks::stop(*this); }))
{
    bus_->menu.event = [this](std::int32_t id, const std::string& eventId) {
        deliver([this, id, eventId](StatusItem&) { menuEvent(id, eventId); });
    };
    bus_->menu.aboutToShow = [this](std::function<void()> finish) {
        // Opening the menu on the desktop is the secondary click that opens
        // it here: the menu is built anew from its owner's state.
        deliver(
            [this](StatusItem& shown) {
                openMenuFromDesktop(shown);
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
    openedMenu_.reset();
    bus_->thread.post([this] { ItemCallbacks::hide(*this); });
}

StatusNotifierItem::Appearance StatusNotifierItem::appearanceOf(const StatusItem& item)
{
    const StatusBarButton& button = *item.button();
    Appearance appearance;
    appearance.label = label(button);
    auto hasPixels = [](const std::optional<Image>& image) {
        return image && image->pixelWidth > 0 && image->pixelHeight > 0 && !image->pixels.empty();
    };
    // Drawn again only when the image changed. An image without pixels (the
    // artwork could not be drawn) gives no icon: the symbol's name stands in.
    std::optional<std::uint64_t> checksum;
    if (button.image)
        checksum = button.image->checksum();
    if (iconChecksum_ != checksum) {
        iconChecksum_ = checksum;
        icons_.clear();
        double longest = button.image ? std::max(button.image->size.width, button.image->size.height) : 0;
        for (int size : options_.iconSizes) {
            std::optional<Image> drawn;
            if (button.imageSource && longest > 0)
                drawn = button.imageSource(size / longest);
            if (hasPixels(drawn))
                icons_.push_back(pixmap(*drawn, size));
            else if (hasPixels(button.image))
                icons_.push_back(pixmap(*button.image, size));
        }
    }
    appearance.pixmaps = icons_;
    if (icons_.empty())
        appearance.iconName = button.symbolName.value_or("");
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
    auto entries = menu_ ? dbusMenuEntries(*menu_, menuIds_) : std::vector<DBusMenuEntry>{};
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

void StatusNotifierItem::openMenuFromDesktop(StatusItem& shown)
{
    shown.button()->mouseDown(EventType::rightMouseDown);
    openedMenu_ = shown.openMenu();
}

void StatusNotifierItem::menuEvent(std::int32_t id, const std::string& eventId)
{
    if (eventId == "closed" && id == DBusMenuExporter::kRootId) {
        // The menu the desktop opened closes with the desktop's, even when a
        // refresh has given the bus another menu since.
        if (auto opened = openedMenu_.lock())
            opened->dismiss();
        openedMenu_.reset();
    } else if (eventId == "clicked" && menu_) {
        // The item with that id in the menu as it is now, if it still has
        // one: an id never names another item.
        auto entry = std::find_if(menuEntries_.begin(), menuEntries_.end(),
                                  [id](const DBusMenuEntry& candidate) { return candidate.id == id; });
        if (entry == menuEntries_.end())
            return;
        // The desktop showed the menu: here it is open, and the item chosen.
        // When a refresh came in between, the item is chosen in the menu as
        // it is now and the one the desktop opened closes with it. An item
        // that cannot be chosen leaves the menu open for the desktop's close.
        if (auto opened = openedMenu_.lock(); opened && opened != menu_)
            opened->dismiss();
        openedMenu_ = menu_;
        if (!menu_->isOpen())
            menu_->popUp();
        menu_->choose(static_cast<std::size_t>(entry - menuEntries_.begin()));
    }
}

void StatusNotifierItem::placementChanged(Placement placement)
{
    if (placement_ == placement)
        return;
    placement_ = placement;
    if (onPlacementChanged)
        onPlacementChanged(placement);
}

} // namespace platform
