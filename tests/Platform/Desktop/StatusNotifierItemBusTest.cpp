// The status item as a client on a private session bus sees it.
#include "Platform/Desktop/StatusNotifierItem.h"
#include "tests/support/PrivateBus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

using calvora::testing::PrivateBus;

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
