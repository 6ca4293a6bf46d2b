/*
 * Checks the tray popover's fixed sizes and the small images and text metrics the menu bar draws.
 * It covers the popover height for each mini-month state, the account dot and bar images with
 * their grey fallback for unreadable colours, and the title's spacers, attachments and widths.
 */
#include "CalvoraHelperLib/MenuBar/TrayPopoverMetrics.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using RGBA = platform::Image::RGBA;

TEST(TrayPopoverMetrics, HeightFollowsTheMiniMonth)
{
    // Passing true gives the shorter height. The view tests see 492 once the calendar is
    // collapsed, which is 180 less than 672.
    EXPECT_EQ(TrayPopoverMetrics::height(true), 492);
    EXPECT_EQ(TrayPopoverMetrics::height(false), 672);
    EXPECT_EQ(TrayPopoverMetrics::defaultWidth, 340);
}

TEST(AccountDot, FilledDiscOrRingInTheColourAndGreyForBadText)
{
    auto dot = AccountDot::image("#ff0000", true);
    EXPECT_EQ(dot.size.width, 9);
    EXPECT_EQ(dot.size.height, 9);
    EXPECT_FALSE(dot.isTemplate);
    EXPECT_EQ(dot.pixel(9, 9), (RGBA{255, 0, 0, 255})); // the middle (2 pixels a point)
    EXPECT_EQ(dot.pixel(0, 0).alpha, 0);                 // outside the disc

    auto ring = AccountDot::image("#ff0000", false);
    // A false second argument draws only the 1.5-point outline, so the centre pixel stays
    // transparent.
    EXPECT_EQ(ring.pixel(9, 9).alpha, 0);         // clear centre
    EXPECT_EQ(ring.pixel(9, 1), (RGBA{255, 0, 0, 255})); // inside the 1.5-point stroke at the top edge

    auto grey = AccountDot::image("not a colour", true);
    // Text that does not parse as a colour falls back to mid grey instead of failing.
    EXPECT_EQ(grey.pixel(9, 9), (RGBA{128, 128, 128, 255}));
    auto bar = AccountBar::image("oops");
    EXPECT_EQ(bar.size.width, 3);
    EXPECT_EQ(bar.size.height, 11);
    // At two pixels a point, the middle of the 3 by 11 bar is pixel (3, 11).
    EXPECT_EQ(bar.pixel(3, 11), (RGBA{128, 128, 128, 255}));
    EXPECT_LT(bar.pixel(0, 0).alpha, 255); // rounded corner
}

TEST(MenuBarTitle, SpacersAttachmentsAndTheReferenceWidth)
{
    auto empty = MenuBarTitle::spacer(0);
    EXPECT_EQ(empty.size.width, 0);
    EXPECT_EQ(empty.size.height, 11);
    auto spacer = MenuBarTitle::spacer(7.5);
    EXPECT_EQ(spacer.size.width, 7.5);
    EXPECT_EQ(spacer.pixel(5, 5).alpha, 0);

    double capHeight = MenuBarTitle::font().capHeight();
    auto attachment = MenuBarTitle::attachment(spacer, 7.5);
    // The 11-point-high image is centred on the font's cap height. With a cap height of 9, its top
    // sits at (9 - 11) / 2 = -1.
    EXPECT_EQ(attachment.bounds, (platform::Rect{0, (capHeight - 11) / 2, 7.5, 11}));

    EXPECT_GT(MenuBarTitle::countdownWidth(), MenuBarTitle::width("Now"));
    // Repeated calls must give the same width, so the title does not jitter.
    EXPECT_EQ(MenuBarTitle::countdownWidth(), MenuBarTitle::countdownWidth());
    EXPECT_EQ(MenuBarTitle::font(), platform::Font::monospacedDigitSystem(12, platform::FontWeight::regular));
}

} // namespace
} // namespace calvora
