/*
 * Checks the two brand marks: the order of kAllBrandMarkKinds, each mark's aspect ratio, the SVG
 * artwork and canvas each definition carries, the point and pixel sizes of rendered images,
 * sampled pixel colours, and the template menu-bar glyph. It also calls platform::imageFromSVG and
 * Image::pngData directly, including the refusals for non-SVG text, an enormous size and an empty
 * image. Every test builds its own BrandMark values, so the only thing shared between tests is the
 * definition that brandMarkDefinition returns by reference.
 */
#include "HelperBrand/BrandMark.h"

#include <gtest/gtest.h>

namespace calvora {
namespace {

using platform::Image;

TEST(BrandMark, KindsAndAspectRatios)
{
    EXPECT_EQ(kAllBrandMarkKinds[0], BrandMarkKind::zaviveze);
    EXPECT_EQ(kAllBrandMarkKinds[1], BrandMarkKind::calvora);
    // Each ratio is canvas width over height from the definitions checked in the next test: 36/30
    // = 1.2 for zaviveze and 36/39 for calvora.
    EXPECT_DOUBLE_EQ(BrandMark{BrandMarkKind::zaviveze}.aspectRatio(), 1.2);
    EXPECT_DOUBLE_EQ(BrandMark{BrandMarkKind::calvora}.aspectRatio(), 36.0 / 39.0);
    EXPECT_EQ(BrandMark{BrandMarkKind::calvora}.menuBarGlyph().kind, BrandMarkKind::calvora);
}

TEST(BrandMark, ArtworkDocumentsCarryTheirCanvasAndStroke)
{
    struct Case {
        BrandMarkKind kind;
        double width, height;
        std::vector<std::string> fragments;
    };
    for (const Case& c : {Case{BrandMarkKind::zaviveze, 36, 30,
                               {"width=\"36.0\"", "height=\"30.0\"", "viewBox=\"0 0 36.0 30.0\"",
                                "stroke-width=\"2.0\"", "#C05A4E", "#EBC24A", "stroke-linecap=\"round\""}},
                          Case{BrandMarkKind::calvora, 36, 39,
                               {"width=\"36.0\"", "height=\"39.0\"", "viewBox=\"0 0 36.0 39.0\"",
                                "stroke-width=\"2.0\"", "#2563EB", "#FBBF24", "#F59E0B",
                                "stroke-linecap=\"round\""}}}) {
        const auto& definition = brandMarkDefinition(c.kind);
        EXPECT_EQ(definition.canvasWidth, c.width);
        EXPECT_EQ(definition.canvasHeight, c.height);
        EXPECT_EQ(definition.mainStroke, 2.0);
        for (const auto& fragment : c.fragments)
            EXPECT_NE(definition.svg.find(fragment), std::string::npos) << fragment;
        // Comparing addresses checks that repeated calls return the same stored definition instead
        // of building a new one.
        EXPECT_EQ(&definition, &brandMarkDefinition(c.kind)) << "built once";
    }
}

TEST(BrandMark, ImageSizesInPointsAndPixels)
{
    struct Case {
        BrandMarkKind kind;
        double width;
        Image::Size points;
        int pixelWidth, pixelHeight;
    };
    // Point height is width divided by the aspect ratio, so 18 / (36/39) = 19.5; in every case
    // here the pixels are twice the points, so 18×19.5 points become 36×39 pixels.
    for (const Case& c : {Case{BrandMarkKind::calvora, 18, {18, 19.5}, 36, 39},
                          Case{BrandMarkKind::zaviveze, 36, {36, 30}, 72, 60},
                          Case{BrandMarkKind::calvora, 72, {72, 78}, 144, 156}}) {
        auto image = BrandMark{c.kind}.image(c.width);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size, c.points);
        EXPECT_EQ(image->pixelWidth, c.pixelWidth);
        EXPECT_EQ(image->pixelHeight, c.pixelHeight);
        EXPECT_FALSE(image->isTemplate);
        // One entry per pixel, so the last case holds 144 × 156 = 22464 entries.
        EXPECT_EQ(image->pixels.size(), size_t(c.pixelWidth) * c.pixelHeight);
    }
    // A zero or negative width yields no image rather than an empty one.
    EXPECT_FALSE(BrandMark{BrandMarkKind::calvora}.image(0));
    EXPECT_FALSE(BrandMark{BrandMarkKind::calvora}.image(-5));
}

TEST(MenuBarGlyph, IsAnEighteenPointTemplate)
{
    EXPECT_EQ(MenuBarGlyph{BrandMarkKind::calvora}.size(), (Image::Size{18, 19.5}));
    EXPECT_EQ(MenuBarGlyph{BrandMarkKind::zaviveze}.size(), (Image::Size{18, 15}));
    for (auto kind : kAllBrandMarkKinds) {
        auto image = MenuBarGlyph{kind}.statusItemImage();
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->isTemplate);
        EXPECT_EQ(image->size, MenuBarGlyph{kind}.size());
    }
}

// Colour at a point of the artwork given in canvas units.
Image::RGBA at(const Image& image, double canvasX, double canvasY, double canvasWidth)
{
    // The scale is pixels per canvas unit, taken from the image itself; for a 144-pixel-wide image
    // of a 36-unit canvas it is 4, so canvas point (33, 25) reads pixel (132, 100), and int()
    // truncates toward zero.
    double factor = image.pixelWidth / canvasWidth;
    return image.pixel(int(canvasX * factor), int(canvasY * factor));
}

TEST(BrandMark, DrawsTheArtworkInItsColours)
{
    // The sample points below are in the 36-unit canvas space, so they stay valid whatever pixel
    // width this call produces.
    auto card = BrandMark{BrandMarkKind::calvora}.image(72, 1);
    ASSERT_TRUE(card);
    EXPECT_EQ(at(*card, 33, 25, 36), (Image::RGBA{0x25, 0x63, 0xEB, 255})) << "right edge of the card";
    EXPECT_EQ(at(*card, 20, 17, 36), (Image::RGBA{0x25, 0x63, 0xEB, 255})) << "the rule";
    EXPECT_EQ(at(*card, 7, 8, 36), (Image::RGBA{0xFB, 0xBF, 0x24, 255})) << "the large sparkle";
    EXPECT_EQ(at(*card, 18, 27, 36).alpha, 0) << "the card's face is empty";
    EXPECT_EQ(at(*card, 3, 10, 36).alpha, 0) << "the outline is open at the top left";

    auto envelope = BrandMark{BrandMarkKind::zaviveze}.image(72, 1);
    ASSERT_TRUE(envelope);
    EXPECT_EQ(at(*envelope, 20, 28, 36), (Image::RGBA{0xC0, 0x5A, 0x4E, 255})) << "bottom edge";
    EXPECT_EQ(at(*envelope, 6, 6, 36), (Image::RGBA{0xEB, 0xC2, 0x4A, 255})) << "the star";
}

TEST(Image, EncodesPNGAndRejectsWhatIsNotSVG)
{
    auto image = MenuBarGlyph{BrandMarkKind::calvora}.statusItemImage();
    ASSERT_TRUE(image);
    auto png = image->pngData();
    ASSERT_TRUE(png);
    // A PNG stream opens with one signature byte followed by the ASCII letters PNG, which is why
    // bytes 1 to 3 are compared.
    EXPECT_EQ(png->substr(1, 3), "PNG");

    for (std::string_view text : {"", "not svg", "<svg", "<html></html>", "{\"svg\":1}"})
        EXPECT_FALSE(platform::imageFromSVG(text, {10, 10})) << text;
    // Valid artwork at an enormous target size is also refused, so the size limit is applied
    // separately from parsing.
    EXPECT_FALSE(platform::imageFromSVG(brandMarkDefinition(BrandMarkKind::calvora).svg, {1e9, 1e9}));
    EXPECT_EQ(Image{}.pngData(), std::nullopt);
    // Coordinates outside the image on either axis give a default RGBA; pixelHeight is one past
    // the last row.
    EXPECT_EQ(image->pixel(-1, 0), Image::RGBA{});
    EXPECT_EQ(image->pixel(0, image->pixelHeight), Image::RGBA{});
}

} // namespace
} // namespace calvora
