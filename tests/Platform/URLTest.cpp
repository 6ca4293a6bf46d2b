/*
 * Checks URL parsing, building and scheme replacement through tables of inputs. parse returns an
 * empty optional for rejected text; when it accepts, it keeps scheme and host spelled as given,
 * and string() gives back the exact input. components is held to the same acceptance rule, and
 * make percent-encodes query values.
 */
#include "Platform/URL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::URL;

TEST(URL, ParsesAbsoluteURLsWithTheirHost)
{
    // One row: the input, whether parse accepts it, and the scheme and host expected when it does.
    struct Case {
        const char* text;
        bool parses;
        const char* scheme;
        const char* host;
    };
    for (auto c : {Case{"https://example.com/a?b=c#d", true, "https", "example.com"},
                   Case{"HTTP://user:pw@Example.com:8080/x", true, "HTTP", "Example.com"},
                   Case{"http://[::1]:80/", true, "http", "[::1]"},
                   Case{"http://[::1]/", true, "http", "[::1]"},
                   Case{"mailto:someone@example.com", true, "mailto", ""},
                   Case{"https:///path", true, "https", ""},
                   Case{"https://host:port/", false, "", ""},
                   Case{"https://exa mple.com", false, "", ""},
                   Case{"1http://x", false, "", ""},
                   Case{"example.com/path", false, "", ""},
                   Case{"", false, "", ""}}) {
        auto url = URL::parse(c.text);
        ASSERT_EQ(url.has_value(), c.parses) << c.text;
        if (url) {
            EXPECT_EQ(url->scheme(), c.scheme) << c.text;
            EXPECT_EQ(url->host(), c.host) << c.text;
            // string() returns the input unchanged, uppercase scheme and host included.
            EXPECT_EQ(url->string(), c.text);
        }
    }
}

// Path, query and fragment may carry other scripts' characters as UTF-8;
// the scheme and authority stay ASCII, and nothing invisible or ill-formed
// gets in. URL::parse and URL::components follow the same rule.
TEST(URL, AcceptsVisibleCharactersOfOtherScriptsOutsideTheAuthority)
{
    struct Case {
        std::string text;
        bool accepted;
    };
    // The accepted rows keep such characters in the path, query, fragment or the mailto address.
    // The rejected rows put them in the host, user info, port or scheme, or add characters the
    // comment above rules out, raw bytes that are not well-formed UTF-8, or a NUL.
    for (const auto& c : std::vector<Case>{
             {"calvora://date?account=Zo\u00EB&at=2026%2D12%2D13", true},
             {"https://example.com/caf\u00E9/\u5C71\u7530#\u00A7\u00BD", true},
             {"https://example.com/?q=\u20AC\u2014\U0001F389", true},
             {"https://example.com/e\u0301", true},
             {"mailto:zo\u00EB@example.com", true},
             {"https://ex\u00E4mple.com/", false},
             {"https://z\u00F6e:pw@example.com/", false},
             {"https://example.com:8\u0663/", false},
             {"h\u00E9://x", false},
             {"https://example.com/a\u00A0b", false},
             {"https://example.com/a\u3000b", false},
             {"https://example.com/a\u2028b", false},
             {"https://example.com/a\u0085b", false},
             {"https://example.com/a\u202Eb", false},
             {"https://example.com/a\u200Bb", false},
             {"https://example.com/\uE000", false},
             {"https://example.com/\u0378", false},
             {"https://example.com/\xC3", false},
             {"https://example.com/\xC0\xAF", false},
             {"https://example.com/\xED\xA0\x80", false},
             {"https://example.com/\xF4\x90\x80\x80", false},
             {"https://example.com/\xFF", false},
             {std::string("https://example.com/a\0b", 23), false},
         }) {
        auto url = URL::parse(c.text);
        EXPECT_EQ(url.has_value(), c.accepted) << c.text;
        if (url) {
            EXPECT_EQ(url->string(), c.text);
        }
        EXPECT_EQ(URL::components(c.text).has_value(), c.accepted) << c.text;
    }
    // components also takes a reference with no scheme; its path stops where the query begins.
    EXPECT_EQ(URL::components("caf\u00E9?x=\u00EB")->path, "caf\u00E9");
    EXPECT_EQ(URL::parse("https://example.com/\u00E9")->host(), "example.com");
}

TEST(URL, BuildsQueriesWithEveryReservedByteEncoded)
{
    // make joins scheme, host, path and query pairs and percent-encodes each reserved byte of a
    // value: space becomes %20, & %26, = %3D and / %2F, while ~ stays as it is.
    auto url = URL::make("https", "maps.example", "/search/", {{"api", "1"}, {"q", "a b&c=d/\xFF~"}});
    ASSERT_TRUE(url);
    EXPECT_EQ(url->string(), "https://maps.example/search/?api=1&q=a%20b%26c%3Dd%2F%FF~");
    EXPECT_EQ(url->host(), "maps.example");
}

TEST(URL, ReplacesTheScheme)
{
    auto url = URL::parse("HTTPS://Example.com/Path");
    ASSERT_TRUE(url);
    // Only the scheme changes; the host keeps its original case.
    EXPECT_EQ(url->withScheme("https")->string(), "https://Example.com/Path");
    EXPECT_EQ(url->withScheme("https")->host(), "Example.com");
    // A scheme containing a space is refused and yields an empty result.
    EXPECT_FALSE(url->withScheme("no scheme"));
}

} // namespace
