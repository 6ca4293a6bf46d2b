#include "Platform/URL.h"

#include <gtest/gtest.h>

namespace {

using platform::URL;

TEST(URL, ParsesAbsoluteURLsWithTheirHost)
{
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
                   Case{"https://example.com/\xC3\xA9", false, "", ""},
                   Case{"1http://x", false, "", ""},
                   Case{"example.com/path", false, "", ""},
                   Case{"", false, "", ""}}) {
        auto url = URL::parse(c.text);
        ASSERT_EQ(url.has_value(), c.parses) << c.text;
        if (url) {
            EXPECT_EQ(url->scheme(), c.scheme) << c.text;
            EXPECT_EQ(url->host(), c.host) << c.text;
            EXPECT_EQ(url->string(), c.text);
        }
    }
}

TEST(URL, BuildsQueriesWithEveryReservedByteEncoded)
{
    auto url = URL::make("https", "maps.example", "/search/", {{"api", "1"}, {"q", "a b&c=d/\xFF~"}});
    ASSERT_TRUE(url);
    EXPECT_EQ(url->string(), "https://maps.example/search/?api=1&q=a%20b%26c%3Dd%2F%FF~");
    EXPECT_EQ(url->host(), "maps.example");
}

TEST(URL, ReplacesTheScheme)
{
    auto url = URL::parse("HTTPS://Example.com/Path");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->withScheme("https")->string(), "https://Example.com/Path");
    EXPECT_EQ(url->withScheme("https")->host(), "Example.com");
    EXPECT_FALSE(url->withScheme("no scheme"));
}

} // namespace
