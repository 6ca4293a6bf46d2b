/*
 * Tests that colorFromStrictHex accepts only six characters after at most one hash, returning
 * kHexFallbackGrey otherwise, and that hexString writes a hash and six lower-case digits of the
 * red, green and blue channels.
 */
#include "HelperUI/HexColor.h"

#include <gtest/gtest.h>

#include <cmath>

using calvora::colorFromStrictHex;
using calvora::hexString;
using calvora::kHexFallbackGrey;
using platform::Color;

// Each row pairs an input with its expected colour, and every rejected string must give exactly
// kHexFallbackGrey.
TEST(StrictHexColor, ReadsExactlySixDigitsAfterOneHash)
{
    struct Case {
        const char* text;
        Color color;
    } cases[] = {
        {"#1A2b3C", Color::fromBytes(0x1a, 0x2b, 0x3c)},
        {"1A2b3C", Color::fromBytes(0x1a, 0x2b, 0x3c)},
        {"#000000", Color::black()},
        {"ffffff", Color::white()},
        {"+12345", Color::fromBytes(0x01, 0x23, 0x45)}, // the standard reading takes a sign
        {"-00000", Color::black()},
        {"##1a2b3c", kHexFallbackGrey}, // one "#" dropped leaves seven characters
        {"#fff", kHexFallbackGrey},
        {"#1a2b3c4d", kHexFallbackGrey},
        {"", kHexFallbackGrey},
        {"#", kHexFallbackGrey},
        {" 1a2b3c", kHexFallbackGrey},
        {"#1a2b3c ", kHexFallbackGrey},
        {"1a2b3g", kHexFallbackGrey},
        {"-12345", kHexFallbackGrey},
        {"0x1234", kHexFallbackGrey},
        {"+-1234", kHexFallbackGrey},
        {"ｆｆｆｆｆｆ", kHexFallbackGrey}, // full-width letters are no digits
        {"\xff\xff\xff\xff\xff\xff", kHexFallbackGrey},
    };
    // The input text goes into each failure message, so the failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(colorFromStrictHex(c.text), c.color) << c.text;
}

// Round-trips a parsed colour to lower case and checks rounding and clamping, and that a NaN
// channel writes the same text as the fallback grey.
TEST(StrictHexColor, WritesSixLowerCaseDigits)
{
    struct Case {
        Color color;
        const char* text;
    } cases[] = {
        {colorFromStrictHex("#1A2b3C"), "#1a2b3c"},
        {Color{1.0, 0.5, 0.0, 1.0}, "#ff8000"}, // 127.5 rounds away from zero
        {kHexFallbackGrey, "#808080"},
        {Color{0.0, 0.0, 0.0, 0.0}, "#000000"}, // alpha is not written
        {Color{1.2, -0.1, 0.25, 1.0}, "#ff0040"}, // out-of-range channels are clamped
        {Color{std::nan(""), 0, 0, 1}, "#808080"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexString(c.color), c.text);
}
