// Random bytes from the kernel's cryptographic generator, for keys and
// nonces. Uses no crypto library, so code that only needs a new key does not
// pull one in. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Fills `size` bytes at `out`; answers false only when the kernel refuses.
[[nodiscard]] bool fillRandomBytes(std::uint8_t* out, std::size_t size);

} // namespace platform
