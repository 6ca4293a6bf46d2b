// Styled text as the menu bar and menus show it: runs of text with a font
// and a colour, and runs that hold an image (a text attachment) with the
// bounds it takes in the line. A plain value; any thread.
#pragma once

#include "Platform/Desktop/Font.h"
#include "Platform/Geometry.h"
#include "Platform/Image.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// An image inside a line of text. The bounds' y is measured from the
// baseline upwards.
struct TextAttachment {
    Image image;
    Rect bounds;
};

struct AttributedRun {
    std::string text; // empty for an attachment
    std::optional<Font> font;
    // A named system colour ("labelColor": the primary text colour of the
    // current appearance), or none for the default.
    std::optional<std::string> foregroundColor;
    std::optional<TextAttachment> attachment;
};

struct AttributedString {
    std::vector<AttributedRun> runs;

    void appendText(std::string text, std::optional<Font> font = std::nullopt,
                    std::optional<std::string> foregroundColor = std::nullopt)
    {
        runs.push_back({std::move(text), std::move(font), std::move(foregroundColor), std::nullopt});
    }
    void appendAttachment(TextAttachment attachment)
    {
        runs.push_back({"", std::nullopt, std::nullopt, std::move(attachment)});
    }
    bool empty() const { return runs.empty(); }
    // The text alone, each attachment written as U+FFFC as the platform does.
    std::string string() const
    {
        std::string all;
        for (const auto& run : runs)
            all += run.attachment ? std::string("\xEF\xBF\xBC") : run.text;
        return all;
    }
};

} // namespace platform
