// The status item as a client on a private session bus sees it.
#include "Platform/Desktop/StatusNotifierItem.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

// A private bus (a dbus-daemon of its own) and a client connection to it.
class PrivateBus {
public:
    PrivateBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE))
    {
        g_test_dbus_up(bus_);
        address_ = g_test_dbus_get_bus_address(bus_);
        auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                       | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        client_ = g_dbus_connection_new_for_address_sync(address_.c_str(), flags, nullptr, nullptr, nullptr);
    }
    ~PrivateBus()
    {
        if (client_) {
            g_dbus_connection_close_sync(client_, nullptr, nullptr);
            g_object_unref(client_);
        }
        g_test_dbus_down(bus_);
        g_object_unref(bus_);
    }
    const std::string& address() const { return address_; }
    GDBusConnection* client() const { return client_; }

    // A property of the item, once `until` holds for it (or after a while,
    // whatever it is then); none when it cannot be read.
    GVariant* itemProperty(const char* name, const std::function<bool(GVariant*)>& until)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            GVariant* reply = g_dbus_connection_call_sync(
                client_, StatusNotifierItem::serviceName().c_str(), StatusNotifierItem::kItemPath,
                "org.freedesktop.DBus.Properties", "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name),
                G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
            GVariant* value = nullptr;
            if (reply) {
                g_variant_get(reply, "(v)", &value);
                g_variant_unref(reply);
            }
            if ((value && until(value)) || std::chrono::steady_clock::now() > deadline)
                return value;
            if (value)
                g_variant_unref(value);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    GTestDBus* bus_;
    std::string address_;
    GDBusConnection* client_ = nullptr;
};

TEST(StatusNotifierItemOnTheBus, WithoutArtworkTheItemCarriesTheSymbolsNameAndNoPixmaps)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.client());
    MainLoop loop;
    StatusBar bar;
    bar.setPresenter(std::make_unique<StatusNotifierItem>(
        StatusNotifierItem::Options{bus.address(), "com.example.calendar", "Calendar"}, loop));
    // As the menu-bar controller sets the button up when the glyph cannot be
    // drawn: the symbol, and an image of the glyph's size without pixels.
    auto item = bar.statusItem(StatusItem::variableLength);
    auto* button = item->button();
    button->symbolName = "calendar";
    Image empty;
    empty.size = {18, 14};
    button->image = empty;
    button->imageSource = [](double) { return std::optional<Image>(); };
    button->attributedTitle.appendText(" 5", Font{});
    bar.statusItemDidChange(item);

    GVariant* label = bus.itemProperty("XAyatanaLabel", [](GVariant* value) {
        return std::string(g_variant_get_string(value, nullptr)) == "5";
    });
    ASSERT_TRUE(label);
    EXPECT_STREQ(g_variant_get_string(label, nullptr), "5");
    g_variant_unref(label);
    GVariant* iconName = bus.itemProperty("IconName", [](GVariant*) { return true; });
    ASSERT_TRUE(iconName);
    EXPECT_STREQ(g_variant_get_string(iconName, nullptr), "calendar");
    g_variant_unref(iconName);
    GVariant* pixmaps = bus.itemProperty("IconPixmap", [](GVariant*) { return true; });
    ASSERT_TRUE(pixmaps);
    EXPECT_EQ(g_variant_n_children(pixmaps), 0u);
    g_variant_unref(pixmaps);
    bar.setPresenter(nullptr);
}

} // namespace
} // namespace platform
