// A parsed absolute URL (scheme ":" ["//" authority] rest, RFC 3986): enough
// to tell a web link from other text and to build links with query items.
// Only URL characters are accepted, so text with blanks or other stray
// characters is no URL; path, query and fragment may also carry letters,
// digits, punctuation and symbols of other scripts as UTF-8 ("Zoë"), the
// scheme and authority stay ASCII. A plain value; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class URL {
public:
    // The parts of a URL or relative reference, as written (still
    // percent-encoded); absent parts are none, "?" alone is an empty query.
    struct Components {
        std::optional<std::string> scheme;
        std::optional<std::string> host;
        std::string path;
        std::optional<std::string> query;
        std::optional<std::string> fragment;
    };
    // Splits any reference (scheme optional) made only of URL characters,
    // with a numeric port if any; none otherwise.
    static std::optional<Components> components(std::string_view text);

    using QueryItems = std::vector<std::pair<std::string, std::string>>;

    // Nothing when the text is not an absolute URL.
    static std::optional<URL> parse(std::string_view text);
    // scheme "://" host path, then "?" and the items joined by "&", each
    // name and value percent-encoded (everything but A-Z a-z 0-9 - . _ ~).
    static std::optional<URL> make(std::string_view scheme, std::string_view host, std::string_view path,
                                   const QueryItems& query = {});

    const std::string& string() const { return text_; }
    std::string_view scheme() const { return std::string_view(text_).substr(0, schemeLength_); }
    // The host of the authority, without user information and port; may be empty.
    std::string_view host() const { return std::string_view(text_).substr(hostStart_, hostLength_); }

    // The same URL with another scheme; nothing when that scheme is malformed.
    std::optional<URL> withScheme(std::string_view scheme) const;

    bool operator==(const URL& other) const { return text_ == other.text_; }

private:
    std::string text_;
    std::size_t schemeLength_ = 0;
    std::size_t hostStart_ = 0;
    std::size_t hostLength_ = 0;
};

} // namespace platform
