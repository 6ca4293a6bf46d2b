// The vector artwork of the two brand marks, built into the program: each
// mark's canvas size, the stroke width of its main outline and its SVG text.
// Built once per process on first use; any thread.
#pragma once

#include <array>
#include <string>

namespace calvora {

// The maker's two products: the sister product (an envelope) and this one
// (a calendar card), in that order.
enum class BrandMarkKind { zaviveze, calvora };
inline constexpr std::array<BrandMarkKind, 2> kAllBrandMarkKinds{BrandMarkKind::zaviveze,
                                                                 BrandMarkKind::calvora};

struct BrandMarkDefinition {
    double canvasWidth;
    double canvasHeight;
    double mainStroke;
    std::string svg;
};

const BrandMarkDefinition& brandMarkDefinition(BrandMarkKind kind);

} // namespace calvora
