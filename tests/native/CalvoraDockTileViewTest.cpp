// The Dock tile's picture: where the date lands on the page, the artwork's
// shadow, the bundle icon with the page over it, the badge, redrawing, and
// artwork that cannot be had.
#include "native/CalvoraDockTileView.h"
#include "native/DockTileBaseArtwork.h"
#include "Platform/Desktop/DockTile.h"

#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace calvora {
namespace {

using RGBA = platform::Image::RGBA;

// A square artwork of one opaque colour.
platform::Image solid(const char* fill)
{
    // Renders an 8 by 8 rect at 64 by 64 pixels and scale 1; if the rendering fails, the test
    // fails and an empty Image is returned.
    auto image = platform::imageFromSVG(std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 8 8">)")
                                            + "<rect width=\"8\" height=\"8\" fill=\"" + fill + "\"/></svg>",
                                        {64, 64}, 1);
    EXPECT_TRUE(image);
    return image.value_or(platform::Image{});
}

struct Tile {
    // The view is shared with the tile, which draws it as its content view.
    std::shared_ptr<CalvoraDockTileView> view = std::make_shared<CalvoraDockTileView>();
    platform::DockTile tile;

    explicit Tile(double side = 128, std::optional<platform::Image> artwork = solid("#2e7d32"))
    {
        view->frame = {0, 0, side, side};
        view->setBaseImage(std::move(artwork));
        tile.size = {side, side};
        tile.contentView = view;
    }
    // Tests that compare several drawings copy each one before drawing again.
    const platform::Image& draw(std::string day = "", std::string month = "")
    {
        view->dayText = std::move(day);
        view->monthText = std::move(month);
        tile.display();
        return *tile.image();
    }
};

// The pixels where two pictures of one size differ.
struct Difference {
    // The bounds start inverted so the first differing pixel sets all four; maxX stays -1 when
    // nothing differs.
    int minX = INT_MAX, minY = INT_MAX, maxX = -1, maxY = -1;
    std::vector<RGBA> changed; // the second picture's pixels there
    // This is the centre of the bounding box in pixel units; for example, minX 10 and maxX 19 give
    // 15.0.
    double centreX() const { return (minX + maxX + 1) / 2.0; }
    double centreY() const { return (minY + maxY + 1) / 2.0; }
    // The top row changed in columns [from, to).
    int topIn(const platform::Image& a, const platform::Image& b, int from, int to) const
    {
        for (int y = 0; y < a.pixelHeight; ++y)
            for (int x = from; x < to; ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return y;
        return -1;
    }
};

// Both pictures must have the same size; the loops use a's.
Difference difference(const platform::Image& a, const platform::Image& b)
{
    Difference d;
    for (int y = 0; y < a.pixelHeight; ++y)
        for (int x = 0; x < a.pixelWidth; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                d.minX = std::min(d.minX, x), d.maxX = std::max(d.maxX, x);
                d.minY = std::min(d.minY, y), d.maxY = std::max(d.maxY, y);
                d.changed.push_back(b.pixel(x, y));
            }
    return d;
}

// The weights are the Rec. 709 luma coefficients, used to pick the darkest and the light pixels.
double luminance(RGBA p) { return 0.2126 * p.red + 0.7152 * p.green + 0.0722 * p.blue; }

TEST(DockTileView, TheDateSitsOnThePageTiltedUpToTheRight)
{
    // On a 256-point tile the page's text frame puts the middle of the day's
    // capitals at (129.0, 151.2) and the month's at (126.3, 88.3), measured
    // from the top left (worked out by hand from the inset, the icon body,
    // the page scale and the tilt about (170, 175)).
    Tile tile(256);
    // Drawing blank, day-only and month-only pictures lets each difference isolate one text's ink.
    const platform::Image blank = tile.draw();
    const platform::Image day = tile.draw("8");
    const platform::Image month = tile.draw("", "MMMMMMM");

    Difference dayInk = difference(blank, day);
    ASSERT_FALSE(dayInk.changed.empty()) << "the day is drawn";
    EXPECT_NEAR(dayInk.centreX(), 129.0, 2.5);
    EXPECT_NEAR(dayInk.centreY(), 151.2, 2.5);
    // The product of the factors and the scale from the 512 page to the inset 256 tile is about
    // 51.3 pixels, allowed 6 either way.
    EXPECT_NEAR(dayInk.maxY - dayInk.minY, 182 * 0.73 * 0.96 * 0.875 * (256 * (1 - 2 * 0.0402) / 512), 6)
        << "182-point capitals in the frame";
    // The darkest ink pixel must match the slate colour exactly, so the glyphs' cores are solid
    // and opaque.
    RGBA darkest = *std::min_element(dayInk.changed.begin(), dayInk.changed.end(),
                                     [](RGBA a, RGBA b) { return luminance(a) < luminance(b); });
    EXPECT_EQ(darkest, (RGBA{15, 23, 42, 255})) << "the day's slate colour, opaque";

    Difference monthInk = difference(blank, month);
    ASSERT_FALSE(monthInk.changed.empty()) << "the month is drawn";
    EXPECT_NEAR(monthInk.centreX(), 126.3, 2.5);
    EXPECT_NEAR(monthInk.centreY(), 88.3, 2.5);
    EXPECT_NE(std::find(monthInk.changed.begin(), monthInk.changed.end(), RGBA{255, 255, 255, 255}),
              monthInk.changed.end())
        << "white";
    // Turned 2.5 degrees counterclockwise: the line's right end stands higher.
    int third = (monthInk.maxX - monthInk.minX) / 3;
    // A smaller row means higher on the tile, so the right third's top must lie above the left
    // third's.
    EXPECT_LT(monthInk.topIn(blank, month, monthInk.maxX - third, monthInk.maxX + 1),
              monthInk.topIn(blank, month, monthInk.minX, monthInk.minX + third));
}

TEST(DockTileView, TheArtworkFillsTheInsetSquareOverASoftShadowBelowIt)
{
    Tile tile;
    const platform::Image& picture = tile.draw();
    EXPECT_EQ(picture.pixel(64, 64), (RGBA{0x2e, 0x7d, 0x32, 255}));
    // The inset is 5.1 points, so (6, 6) already lies on the artwork.
    EXPECT_EQ(picture.pixel(6, 6), (RGBA{0x2e, 0x7d, 0x32, 255})) << "the inset is 0.04 of the side: 5.1 points";
    // The edges lie at 5.1 and 122.9; one and a half points outside each:
    RGBA above = picture.pixel(64, 3), below = picture.pixel(64, 124);
    // The shadow is offset downward, so the pixel below the edge is darker than the one above it.
    EXPECT_GT(below.alpha, 10) << "the shadow falls below";
    EXPECT_LT(above.alpha, below.alpha);
    EXPECT_EQ(below.red, 0);
    EXPECT_LE(below.alpha, 0.3 * 255 + 1) << "black at 0.3 at most";
    // The corner lies beyond the blur's reach.
    EXPECT_LT(picture.pixel(0, 0).alpha, 10) << "the blur fades out before the corner";
}

TEST(DockTileView, OverTheBundleIconOnlyThePageOfTheArtworkShows)
{
    // The box around the text frame's (-30, -30, 400, 400) on a 128-point
    // tile: x 23.7...104.2, y 22.8...103.3 from the top left.
    Tile tile;
    tile.view->bundleIcon = [] { return solid("#ff0000"); };
    const platform::Image& picture = tile.draw();
    const RGBA red{255, 0, 0, 255}, green{0x2e, 0x7d, 0x32, 255};
    // Points inside the page box show the artwork, while points just outside it, such as (64, 20)
    // above y 22.8, show the red icon.
    const std::pair<std::pair<int, int>, RGBA> cases[] = {
        {{1, 1}, red},   {{64, 64}, green}, {{25, 25}, green}, {{102, 101}, green},
        {{64, 20}, red}, {{64, 106}, red},  {{20, 64}, red},   {{107, 64}, red},
    };
    for (const auto& [at, colour] : cases)
        EXPECT_EQ(picture.pixel(at.first, at.second), colour) << at.first << "," << at.second;
}

TEST(DockTileView, WithoutArtworkOnlyTheTextsAreDrawn)
{
    Tile tile(128, std::nullopt);
    const platform::Image empty = tile.draw();
    // With no artwork and no text, every pixel is fully transparent.
    EXPECT_TRUE(std::all_of(empty.pixels.begin(), empty.pixels.end(), [](std::uint32_t p) { return p == 0; }));
    const platform::Image dated = tile.draw("31", "DEC");
    EXPECT_FALSE(difference(empty, dated).changed.empty());
    // (10, 64) lies left of the page, where only the missing artwork's shadow could have been.
    EXPECT_EQ(dated.pixel(10, 64).alpha, 0) << "no artwork, no shadow";
}

TEST(DockTile, DisplayRedrawsTheContentAndTheBadgeAtTheTilesScale)
{
    Tile tile;
    // Scale 2 doubles the pixel size while the logical size stays 128 points.
    tile.tile.scale = 2;
    const platform::Image first = tile.draw("7", "MAR");
    EXPECT_EQ(tile.tile.displayCount(), 1);
    EXPECT_EQ(first.pixelWidth, 256);
    EXPECT_EQ(first.pixelHeight, 256);
    EXPECT_EQ(first.size, (platform::Size{128, 128}));
    // Equal dates give equal checksums, and each display() call counts, three in all by the check
    // below.
    EXPECT_EQ(tile.draw("7", "MAR").checksum(), first.checksum()) << "the same date, the same picture";
    EXPECT_NE(tile.draw("8", "MAR").checksum(), first.checksum());
    EXPECT_EQ(tile.tile.displayCount(), 3);

    // The badge: a red lozenge in the top right corner, 0.3 of the side high.
    tile.tile.badgeLabel = "3";
    const platform::Image badged = tile.draw("7", "MAR");
    const RGBA badgeRed{255, 59, 48, 255};
    // 38 pixels from the right and 14 down lies inside the badge, which covers the artwork there.
    EXPECT_EQ(badged.pixel(256 - 38, 14), badgeRed);
    EXPECT_EQ(first.pixel(256 - 38, 14), (RGBA{0x2e, 0x7d, 0x32, 255}));
    Difference badge = difference(first, badged);
    EXPECT_GE(badge.minY, 0);
    // 0.3 of 256 pixels is 76.8, so no badge pixel lies below row 77.
    EXPECT_LE(badge.maxY, 77) << "0.3 of 256 pixels";
    EXPECT_GE(badge.minX, 256 - 85) << "a one-digit badge is about round";
    EXPECT_NE(std::find(badge.changed.begin(), badge.changed.end(), RGBA{255, 255, 255, 255}), badge.changed.end())
        << "the label in white";
    tile.tile.badgeLabel = "12345";
    EXPECT_LT(difference(first, tile.draw("7", "MAR")).minX, 256 - 120) << "a long label widens it";
    tile.tile.badgeLabel = std::string(5000, 'W');
    // A 5000-character label is clamped to the tile's width, reaching column 0.
    EXPECT_EQ(difference(first, tile.draw("7", "MAR")).minX, 0) << "at most the tile wide";

    // A tile without a content view still yields a 128-pixel empty image.
    platform::DockTile bare;
    bare.display();
    ASSERT_TRUE(bare.image());
    EXPECT_EQ(bare.image()->pixelWidth, 128) << "no content view: an empty tile";
}

TEST(DockTileArtwork, ArtworkThatCannotBeHadLeavesTheDateAlone)
{
    testing::ScratchDirectory scratch;
    const std::string page = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512">)"
                             R"(<rect width="512" height="512" fill="#eee"/>)"
                             R"(<text id="cal-date-number" x="0" y="400" font-size="400">9</text></svg>)";
    struct Case {
        const char* name;
        std::filesystem::path file;
        bool image;
    };
    // Missing files, folders, non-SVG content and files over 8 MiB (8 << 20 bytes, plus one) yield
    // no artwork; a huge declared size is still rendered at 512 pixels.
    const Case cases[] = {
        {"missing", scratch / "none.svg", false},
        {"a folder", scratch / "folder.svg", false},
        {"not an image", scratch.write("text.svg", "plain words"), false},
        {"binary", scratch.write("binary.svg", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11)), false},
        {"beyond 8 MiB", scratch.write("big.svg", page + std::string((8u << 20) + 1, ' ')), false},
        {"a huge declared size",
         scratch.write("huge.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="999999999" height="999999999" )"
                                   R"(viewBox="0 0 1 1"><rect width="1" height="1"/></svg>)"),
         true},
        {"a page", scratch.write("page.svg", page), true},
    };
    std::filesystem::create_directory(scratch / "folder.svg");
    // Each result is drawn; the artwork's left edge at (12, 64) is opaque only when there is
    // artwork.
    for (const auto& c : cases) {
        auto artwork = DockTileBaseArtwork::imageFromFile(c.file);
        EXPECT_EQ(artwork.has_value(), c.image) << c.name;
        if (artwork) {
            EXPECT_EQ(artwork->pixelWidth, 512) << c.name;
            EXPECT_EQ(artwork->pixelHeight, 512) << c.name;
        }
        Tile tile(128, artwork);
        const platform::Image& picture = tile.draw("9", "JUN");
        EXPECT_EQ(picture.pixelWidth, 128) << c.name;
        EXPECT_EQ(picture.pixel(12, 64).alpha, c.image ? 255 : 0) << c.name;
    }
    // The page's own date number is gone: only the live day darkens it.
    Tile stripped(128, DockTileBaseArtwork::imageFromFile(scratch / "page.svg"));
    const platform::Image blank = stripped.draw();
    // Rows and columns 10 to 117 stay inside the 5.1-point inset, on the page.
    for (int y = 10; y < 118; ++y)
        for (int x = 10; x < 118; ++x)
            ASSERT_GT(luminance(blank.pixel(x, y)), 200) << x << "," << y;
}

} // namespace
} // namespace calvora
