// Drawing in the desktop stand-in: views paint in the desktop's coordinates
// (origin at the bottom left, y up) with their subviews over them, and a
// font draws one line with its top left where it is asked.
#include "Platform/Desktop/Font.h"
#include "Platform/Desktop/View.h"
#include "Platform/Image.h"

#include <gtest/gtest.h>

#include <cairo.h>

namespace platform {
namespace {

// Fills a 1×1 square at its own (0, 0) in its colour.
class Corner : public View {
public:
    // Paints only the unit square at its own origin, so each view leaves exactly one pixel that
    // shows where its frame's origin landed.
    explicit Corner(Color color) : color(color) {}
    void draw(cairo_t* context) override
    {
        cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
        cairo_rectangle(context, 0, 0, 1, 1);
        cairo_fill(context);
    }
    Color color;
};

TEST(DesktopDrawing, ViewsPaintFromTheBottomLeftWithSubviewsAtTheirFrames)
{
    auto root = std::make_shared<Corner>(Color::black());
    root->frame = {0, 0, 20, 10};
    auto red = std::make_shared<Corner>(Color{1, 0, 0, 1});
    red->frame = {5, 3, 4, 4};
    auto hidden = std::make_shared<Corner>(Color{0, 1, 0, 1});
    hidden->frame = {12, 0, 2, 2};
    hidden->isHidden = true;
    auto faint = std::make_shared<Corner>(Color{0, 0, 1, 1});
    faint->frame = {15, 5, 2, 2};
    faint->alphaValue = 0.5;
    root->addSubview(red);
    root->addSubview(hidden);
    root->addSubview(faint);

    // The image is 20 × 10 and its rows count from the top, so a desktop y of 3 from the bottom is
    // row 10 − 1 − 3 = 6, and the root's (0, 0) is row 9.
    auto image = drawImage({20, 10}, 1, [&](cairo_t* context) { root->drawHierarchy(context); });
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixel(0, 9), (Image::RGBA{0, 0, 0, 255})) << "the root's origin is its bottom left";
    EXPECT_EQ(image->pixel(5, 6), (Image::RGBA{255, 0, 0, 255})) << "(5, 3) from the bottom";
    EXPECT_EQ(image->pixel(12, 9).alpha, 0) << "a hidden view paints nothing";
    // The faint view sits at y = 5, which is row 10 − 1 − 5 = 4.
    EXPECT_EQ(image->pixel(15, 4).blue, 255);
    EXPECT_NEAR(image->pixel(15, 4).alpha, 128, 1) << "at half alpha";
    // Only the root, red and faint views paint one pixel each, so any stray paint or a painted
    // hidden view makes the count differ from 3.
    int painted = 0;
    for (std::uint32_t pixel : image->pixels)
        painted += pixel != 0;
    EXPECT_EQ(painted, 3);
}

TEST(DesktopDrawing, AFontDrawsItsLineFromTheTopLeftWithItsSpacing)
{
    const Font font = Font::system(40, FontWeight::heavy);
    EXPECT_GT(font.ascender(), font.capHeight());
    // Three gaps between four letters.
    EXPECT_NEAR(font.width("HHHH", 3) - font.width("HHHH"), 3 * 3, 0.5);
    // A negative spacing narrows the line by the same three gaps.
    EXPECT_NEAR(font.width("HHHH", -3) - font.width("HHHH"), -3 * 3, 0.5);
    EXPECT_EQ(font.description(), "40pt heavy");

    auto image = drawImage({100, 60}, 1, [&](cairo_t* context) {
        font.draw(context, "H", Color::fromBytes(10, 20, 30), {20, 5});
        // An empty string must draw nothing; ink at (0, 0) would become the first hit of both
        // scans below and fail the checks.
        font.draw(context, "", Color::black(), {0, 0});
    });
    ASSERT_TRUE(image);
    // Scans rows from the top, then columns from the left, for the first pixel more than half
    // opaque. A value left at −1 means no ink was found.
    int top = -1, left = -1;
    for (int y = 0; y < 60 && top < 0; ++y)
        for (int x = 0; x < 100; ++x)
            if (image->pixel(x, y).alpha > 128) {
                top = y;
                break;
            }
    for (int x = 0; x < 100 && left < 0; ++x)
        for (int y = 0; y < 60; ++y)
            if (image->pixel(x, y).alpha > 128) {
                left = x;
                break;
            }
    // The point is the line's top, which is the ascender, so a capital's ink starts ascender −
    // capHeight below it.
    EXPECT_NEAR(top, 5 + font.ascender() - font.capHeight(), 1.5) << "capitals stand on the ascender's baseline";
    EXPECT_GE(left, 20);
    EXPECT_LT(left, 26);
    // Two pixels right and ten down from the ink's top-left corner lies inside the H's left stem
    // at 40pt heavy, so it must be the exact opaque colour.
    EXPECT_EQ(image->pixel(left + 2, top + 10), (Image::RGBA{10, 20, 30, 255}));
}

} // namespace
} // namespace platform
