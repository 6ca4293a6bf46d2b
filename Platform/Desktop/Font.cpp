/*
 * Measures and draws text through pango. Each call builds a fresh layout on the thread's measuring
 * context, which runs at 72 dpi with hinting and glyph rounding off, so results are unrounded
 * points. width, ascender and capHeight read that layout's extents, and draw shows it on a cairo
 * context. Builds with the address sanitizer also suppress leak reports from fontconfig.
 */
#include "Platform/Desktop/Font.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define LEAK_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEAK_CHECKED_BUILD 1
#endif
#endif

#ifdef LEAK_CHECKED_BUILD
// Fontconfig keeps its font caches for the whole process behind encoded
// offsets the leak checker cannot follow, so every program that measures
// text would be reported as leaking them at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Keeps the leak report from listing which suppressions matched.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif

namespace platform {

namespace {

// Deleters that let unique_ptr release the pango and GObject handles this file creates.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct DescriptionFree {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
struct AttributesUnref {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};

PangoWeight pangoWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::medium:
        return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold:
        return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::bold:
        return PANGO_WEIGHT_BOLD;
    case FontWeight::heavy:
        return PANGO_WEIGHT_HEAVY;
    case FontWeight::regular:
        break;
    }
    return PANGO_WEIGHT_NORMAL;
}

// One measuring context per thread; 72 units an inch, so a pango unit of
// size is one point.
PangoContext* measuringContext()
{
    // Initialised on each thread's first call and released when that thread exits.
    thread_local std::unique_ptr<PangoContext, ObjectUnref> context = [] {
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoContext* made = pango_font_map_create_context(map);
        // Dropping the local reference is enough, because the context keeps its own.
        g_object_unref(map); // the context keeps its map
        pango_cairo_context_set_resolution(made, 72);
        // Exact outline widths, not widths rounded to the pixel grid.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(made, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(made, FALSE);
        return std::unique_ptr<PangoContext, ObjectUnref>(made);
    }();
    return context.get();
}

std::unique_ptr<PangoLayout, ObjectUnref> layout(const Font& font, std::string_view text, double letterSpacing = 0)
{
    std::unique_ptr<PangoLayout, ObjectUnref> made(pango_layout_new(measuringContext()));
    std::unique_ptr<PangoFontDescription, DescriptionFree> description(pango_font_description_new());
    pango_font_description_set_family(description.get(), "sans-serif");
    // Non-positive or huge sizes fall back to 13pt, so a size of 0 or 20000 measures as 13.
    double size = font.pointSize > 0 && font.pointSize < 10000 ? font.pointSize : 13;
    // Pango sizes are in PANGO_SCALE (1024) units, so 13pt becomes 13312.
    pango_font_description_set_size(description.get(), static_cast<gint>(size * PANGO_SCALE));
    pango_font_description_set_weight(description.get(), pangoWeight(font.weight));
    pango_layout_set_font_description(made.get(), description.get());
    std::unique_ptr<PangoAttrList, AttributesUnref> attributes(pango_attr_list_new());
    // "tnum" is the OpenType feature for tabular figures.
    if (font.monospacedDigits)
        pango_attr_list_insert(attributes.get(), pango_attr_font_features_new("tnum"));
    // Spacing beyond a text's own size is no spacing a reader could want.
    if (letterSpacing != 0 && std::abs(letterSpacing) < 10000)
        pango_attr_list_insert(attributes.get(),
                               pango_attr_letter_spacing_new(static_cast<int>(letterSpacing * PANGO_SCALE)));
    // The layout takes its own reference to the list, so releasing ours at scope end is fine.
    pango_layout_set_attributes(made.get(), attributes.get());
    // Pango wants valid UTF-8; it draws invalid bytes as replacement boxes.
    pango_layout_set_text(made.get(), text.data(), static_cast<int>(text.size()));
    return made;
}

} // namespace

double Font::width(std::string_view text, double letterSpacing) const
{
    // An empty text answers 0 without building a layout.
    if (text.empty())
        return 0;
    PangoRectangle logical;
    pango_layout_get_extents(layout(*this, text, letterSpacing).get(), nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

double Font::ascender() const
{
    // The baseline of a one-line layout is the distance from its top down to the baseline.
    return static_cast<double>(pango_layout_get_baseline(layout(*this, "H").get())) / PANGO_SCALE;
}

void Font::draw(cairo_t* context, std::string_view text, Color color, Point origin, double letterSpacing) const
{
    if (text.empty())
        return;
    auto drawn = layout(*this, text, letterSpacing);
    cairo_save(context);
    cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
    cairo_move_to(context, origin.x, origin.y);
    // pango_cairo_show_layout puts the layout's top left at the current point.
    pango_cairo_show_layout(context, drawn.get());
    cairo_restore(context);
}

double Font::capHeight() const
{
    auto measured = layout(*this, "H");
    PangoRectangle ink;
    pango_layout_get_extents(measured.get(), &ink, nullptr);
    int baseline = pango_layout_get_baseline(measured.get());
    // ink.y is the top of the H's ink measured from the layout's top. Subtracting it from the
    // baseline gives the height of capitals.
    return static_cast<double>(baseline - ink.y) / PANGO_SCALE;
}

std::string Font::description() const
{
    // Indexed by the enum's value, so this array must follow FontWeight's order.
    static const char* const names[] = {"regular", "medium", "semibold", "bold", "heavy"};
    char text[64];
    // %g drops trailing zeros, giving "13pt", or "12.5pt" for 12.5. snprintf cuts anything longer
    // than 63 characters.
    std::snprintf(text, sizeof text, "%gpt %s%s", pointSize, names[static_cast<int>(weight)],
                  monospacedDigits ? " tabular-digits" : "");
    return text;
}

} // namespace platform
