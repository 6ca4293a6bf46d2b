// The library's small pieces: string copies across the exports, the window
// registry behind the host's handles, and the artwork's date texts taken
// out of the SVG.
#include "native/CStrings.h"
#include "native/DockTileBaseArtwork.h"

#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace calvora {
namespace {

TEST(NativeStrings, CopiesReplaceIllFormedUTF8AndNullIsNoString)
{
    // Null yields a result that tests false, so "no string" stays distinct from an empty string.
    // Well-formed input comes back byte for byte.
    EXPECT_FALSE(native::copyCString(nullptr));
    EXPECT_EQ(native::copyCString("caf\xC3\xA9 \xE6\x97\xA5"), "caf\xC3\xA9 \xE6\x97\xA5");
    // Each ill-formed spot becomes one three-byte replacement sequence: the stray byte after a,
    // and the sequence cut short at the end.
    EXPECT_EQ(native::copyCString("a\xFF" "b\xC3"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    // mallocCString copies by the view's length, so the embedded NUL and the byte after it
    // survive. The buffer belongs to the caller, who releases it with std::free.
    char* answer = native::mallocCString(std::string_view("x\0y", 3));
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::string(answer, 3), std::string("x\0y", 3));
    std::free(answer);
}

TEST(NativeStrings, AHandleNamesItsWindowUntilTheWindowCloses)
{
    auto window = platform::WindowRegistry::shared().create(platform::Rect{0, 0, 800, 600}, std::nullopt);
    // A view pointer here is the window's numeric handle cast to a pointer. windowOfView maps it
    // back through the shared registry, so null, a value no window holds and the handle of a
    // closed window all find nothing.
    auto* view = reinterpret_cast<void*>(static_cast<std::uintptr_t>(window->handle()));
    EXPECT_EQ(native::windowOfView(view), window);
    EXPECT_FALSE(native::windowOfView(nullptr));
    EXPECT_FALSE(native::windowOfView(reinterpret_cast<void*>(std::uintptr_t{1})));
    window->close();
    EXPECT_FALSE(native::windowOfView(view));
}

TEST(DesktopViews, ASubviewThatOutlivesItsSuperviewHasNone)
{
    // The child outlives the parent of the inner scope. Its superview link does not keep the
    // parent alive and reads null once the parent is destroyed. Leaving a superview it no longer
    // has is allowed.
    auto child = std::make_shared<platform::View>();
    {
        auto parent = std::make_shared<platform::View>();
        parent->addSubview(child);
        EXPECT_EQ(child->superview(), parent.get());
    }
    EXPECT_EQ(child->superview(), nullptr);
    child->removeFromSuperview(); // nothing to leave
}

TEST(DockTileArtwork, OnlyTheThreeDateTextsAreTakenOut)
{
    // A text element is removed only when its first attribute is id with exactly one of the three
    // names. Removal runs from its opening tag through the first closing text tag after it. In the
    // second row two such elements and their multi-line content go, leaving only the bar between
    // them.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<svg><text id="cal-month-text">JAN</text><rect/></svg>)", "<svg><rect/></svg>"},
        {"<text id=\"cal-month-text-back\" x=\"1\">\nJAN\n</text>|<text id=\"cal-date-number\">1</text>", "|"},
        // Other ids, other elements and other attribute orders stay.
        {R"(<text id="cal-month-texts">x</text>)", R"(<text id="cal-month-texts">x</text>)"},
        {R"(<g id="cal-date-number"></g>)", R"(<g id="cal-date-number"></g>)"},
        {R"(<text x="1" id="cal-date-number">1</text>)", R"(<text x="1" id="cal-date-number">1</text>)"},
        // Up to the nearest closing tag only.
        {R"(<text id="cal-date-number"><tspan>1</tspan></text>tail</text>)", "tail</text>"},
        // No closing tag: nothing matches.
        {R"(<text id="cal-date-number">1 <rect/>)", R"(<text id="cal-date-number">1 <rect/>)"},
        {"", ""},
    };
    for (const auto& [svg, stripped] : cases)
        EXPECT_EQ(DockTileBaseArtwork::strippingDateTexts(svg), stripped) << svg;
}

TEST(DockTileArtwork, ALongRunOfOpeningTagsIsReadInOnePass)
{
    // 200000 opening tags with no closing tag anywhere: nothing matches, so the output must equal
    // the input. A search restarted from each opening tag would rescan the rest of this long
    // string each time.
    std::string svg;
    for (int i = 0; i < 200000; ++i)
        svg += "<text id=\"cal-date-number\">";
    EXPECT_EQ(DockTileBaseArtwork::strippingDateTexts(svg), svg);
}

TEST(DockTileArtwork, TheFileIsBesideTheLibraryElseInABuildFolderAtMostSixLevelsUp)
{
    testing::ScratchDirectory scratch;
    // Seven folders deep. From g the sixth parent is a, so a/build is the farthest build folder
    // searched. From g/h, a would be the seventh parent.
    auto deep = scratch.path() / "a/b/c/d/e/f/g";
    std::filesystem::create_directories(deep);
    // Nothing exists yet, so the result tests false.
    EXPECT_FALSE(DockTileBaseArtwork::artworkFile(deep));
    std::filesystem::create_directories(scratch.path() / "a/build");
    std::ofstream(scratch.path() / "a/build/icon.svg") << "<svg/>";
    EXPECT_EQ(DockTileBaseArtwork::artworkFile(deep), scratch.path() / "a/build/icon.svg") << "six levels up";
    EXPECT_FALSE(DockTileBaseArtwork::artworkFile(deep / "h")) << "seven levels up is too far";
    // A file beside the folder takes precedence over the build folder found above it.
    std::ofstream(deep / "icon.svg") << "<svg/>";
    EXPECT_EQ(DockTileBaseArtwork::artworkFile(deep), deep / "icon.svg");
}

} // namespace
} // namespace calvora
