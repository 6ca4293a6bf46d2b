/*
 * Tests CalendarDot::png by reading the PNG back through cairo and checking single pixels: the
 * fill colour parsed from a hex text or the fallback one, the transparent margins and anti-aliased
 * edge of the circle, the width derived from height times aspect, and the sizes refused. Image
 * owns a cairo surface decoded from an in-memory stream, and at() undoes premultiplied alpha so
 * opaque pixels compare exactly. draw() wraps png() and hands an empty buffer on failure, which
 * leaves the Image invalid.
 */
#include "app-intents-extension/Sources/CalendarDot/CalendarDot.h"

#include <cairo.h>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace CalendarDot = calvora::CalendarDot;

struct Pixel {
    int alpha, red, green, blue;
    // Components run 0 to 255, alpha first, matching the order cairo packs them.
    bool operator==(const Pixel&) const = default;
};

// gtest printer, so a failing comparison shows argb values instead of raw bytes.
void PrintTo(const Pixel& p, std::ostream* os)
{
    *os << "argb(" << p.alpha << "," << p.red << "," << p.green << "," << p.blue << ")";
}

// A PNG read back into a cairo image, so pixels can be inspected.
class Image {
public:
    explicit Image(const std::vector<std::uint8_t>& png)
    {
        // The reader holds a reference to png and an offset; it is used only during the
        // constructor's call, while png is alive.
        struct Reader {
            const std::vector<std::uint8_t>& bytes;
            size_t offset = 0;
        } reader{png};
        surface_.reset(cairo_image_surface_create_from_png_stream(
            [](void* closure, unsigned char* data, unsigned int length) {
                auto* r = static_cast<Reader*>(closure);
                // A request past the end fails the read, and cairo then returns a surface whose
                // status valid() reports as not success.
                if (r->offset + length > r->bytes.size())
                    return CAIRO_STATUS_READ_ERROR;
                std::memcpy(data, r->bytes.data() + r->offset, length);
                r->offset += length;
                return CAIRO_STATUS_SUCCESS;
            },
            &reader));
    }
    bool valid() const { return cairo_surface_status(surface_.get()) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(surface_.get()); }
    int height() const { return cairo_image_surface_get_height(surface_.get()); }
    // Un-premultiplied components; an opaque pixel reads exactly.
    Pixel at(int x, int y) const
    {
        // Rows start at multiples of the stride, which may exceed 4 times the width.
        auto* row = cairo_image_surface_get_data(surface_.get()) +
                    y * cairo_image_surface_get_stride(surface_.get());
        std::uint32_t argb;
        // cairo's ARGB32 format stores each pixel as a native-endian 32-bit word; memcpy reads it
        // without assuming alignment.
        std::memcpy(&argb, row + 4 * x, 4);
        int a = argb >> 24;
        auto channel = [&](int shift) {
            int premultiplied = (argb >> shift) & 0xFF;
            // Rounded division undoes premultiplication: alpha 128 with stored 64 gives (64 × 255
            // + 64) / 128 = 128.
            return a == 0 ? 0 : (premultiplied * 255 + a / 2) / a;
        };
        return {a, channel(16), channel(8), channel(0)};
    }

private:
    // The deleter destroys the surface even when cairo returned an error surface.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_{
        nullptr, cairo_surface_destroy};
};

Image draw(std::string_view hex, int height = 48, double aspect = 1.0)
{
    auto png = CalendarDot::png(hex, height, aspect);
    // A missing PNG fails the test here and yields an empty buffer, so the caller's valid() check
    // stops it.
    EXPECT_TRUE(png.has_value()) << hex;
    return Image(png.value_or(std::vector<std::uint8_t>{}));
}

constexpr Pixel kTransparent{0, 0, 0, 0};
constexpr Pixel kRed{255, 255, 0, 0};
// The colour drawn when a hex text is not accepted.
constexpr Pixel kFallback{255, 3, 155, 229};

struct ColourCase {
    const char* hex;
    Pixel centre;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.hex)); }

class CalendarDotColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(CalendarDotColour, FillsTheCircleWithTheParsedOrFallbackColour)
{
    Image image = draw(GetParam().hex);
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(image.at(24, 24), GetParam().centre) << GetParam().hex;
}

// Six hex digits, with an optional single '#', in either case and surrounded by any whitespace,
// including Unicode spaces, are accepted; a doubled '#', three or eight digits, non-hex
// characters, a sign, inner spaces or invalid bytes give the fallback.
INSTANTIATE_TEST_SUITE_P(Texts, CalendarDotColour,
    ::testing::Values(ColourCase{"#FF0000", kRed}, ColourCase{"ff0000", kRed},
        ColourCase{"  #FF0000 ", kRed}, ColourCase{"#ff0000\n", kRed},
        ColourCase{"\u00A0ff0000\u2028", kRed}, ColourCase{"#1a2B3c", {255, 0x1A, 0x2B, 0x3C}},
        ColourCase{"##FF0000", kFallback}, ColourCase{"#F00", kFallback}, ColourCase{"", kFallback},
        ColourCase{"#", kFallback}, ColourCase{"#FF0000FF", kFallback},
        ColourCase{"#GG0000", kFallback}, ColourCase{"+12345", kFallback},
        ColourCase{"# FF000", kFallback}, ColourCase{"#FF 000", kFallback},
        ColourCase{"\xff\xfe\xfd\xfc\xfb\xfa", kFallback}));

TEST(CalendarDot, IsASquareWithTransparentCornersAndMarginsByDefault)
{
    Image image = draw("#FF0000");
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(image.width(), 48);
    EXPECT_EQ(image.height(), 48);
    // (7,7) lies inside the square yet outside the circle: its centre is about 23 pixels from
    // (24,24), beyond the 19.2 radius.
    for (auto [x, y] : {std::pair{0, 0}, {47, 0}, {0, 47}, {47, 47}, {7, 7}})
        EXPECT_EQ(image.at(x, y), kTransparent) << x << "," << y;
    // The circle spans rows 4.8 to 43.2 and the same columns.
    EXPECT_EQ(image.at(24, 3), kTransparent);
    EXPECT_EQ(image.at(24, 5), kRed);
    EXPECT_EQ(image.at(24, 42), kRed);
    EXPECT_EQ(image.at(24, 44), kTransparent);
    EXPECT_EQ(image.at(3, 24), kTransparent);
    EXPECT_EQ(image.at(5, 24), kRed);
    // Row 4 holds the circle's top edge at 4.8, so its pixel is only partly covered.
    EXPECT_GT(image.at(24, 4).alpha, 0); // anti-aliased edge
    EXPECT_LT(image.at(24, 4).alpha, 255);
}

TEST(CalendarDot, WideDotIsCentredWithTransparentSides)
{
    // inlineRowAspect makes 48 high into 72 wide; the circle keeps its 38.4 diameter, centred at
    // (72 − 38.4) / 2 = 16.8.
    Image image = draw("#FF0000", 48, CalendarDot::inlineRowAspect);
    ASSERT_TRUE(image.valid());
    EXPECT_EQ(image.width(), 72);
    EXPECT_EQ(image.height(), 48);
    // The circle starts at x = 16.8 and ends at 55.2.
    EXPECT_EQ(image.at(15, 24), kTransparent);
    EXPECT_EQ(image.at(17, 24), kRed);
    EXPECT_EQ(image.at(36, 24), kRed);
    EXPECT_EQ(image.at(54, 24), kRed);
    EXPECT_EQ(image.at(56, 24), kTransparent);
}

TEST(CalendarDot, WidthRoundsHalvesAwayFromZero)
{
    // Width is height times aspect rounded half away from zero: 4.5 gives 5, 12.5 gives 13, 12.4
    // gives 12.
    EXPECT_EQ(draw("#FF0000", 3, 1.5).width(), 5); // 4.5
    EXPECT_EQ(draw("#FF0000", 10, 1.25).width(), 13); // 12.5
    EXPECT_EQ(draw("#FF0000", 10, 1.24).width(), 12);
}

TEST(CalendarDot, GivesNothingForSizesThatCannotBeDrawn)
{
    // Zero or negative heights, non-positive, infinite or NaN aspects, and very large widths or
    // heights all give no PNG.
    EXPECT_FALSE(CalendarDot::png("#FF0000", 0));
    EXPECT_FALSE(CalendarDot::png("#FF0000", -48));
    EXPECT_FALSE(CalendarDot::png("#FF0000", 48, 0.0));
    EXPECT_FALSE(CalendarDot::png("#FF0000", 48, -1.0));
    EXPECT_FALSE(CalendarDot::png("#FF0000", 48, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(CalendarDot::png("#FF0000", 48, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(CalendarDot::png("#FF0000", 48, 1e12));
    EXPECT_FALSE(CalendarDot::png("#FF0000", 1'000'000));
}

} // namespace
