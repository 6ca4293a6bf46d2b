// Arbitrary bytes as the contents of a sealed file: reading never crashes
// and never answers plaintext that was not sealed under the key and name.
// With the first byte odd, the rest is sealed instead and must read back
// exactly, and not at all under another name or with one bit changed.
#include "CalvoraHelperLib/Core/SecretFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using calvora::SecretFile;
    using calvora::SecretFileResult;
    static const std::vector<std::uint8_t> keyBytes = [] {
        std::vector<std::uint8_t> bytes(32);
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i);
        return bytes;
    }();
    static const platform::SymmetricKey key(keyBytes);
    static const SecretFile::KeySource source = [](const std::string&) {
        return SecretFileResult<platform::SymmetricKey>(key);
    };
    std::span<const std::uint8_t> input(data, size);

    if (size > 0 && (data[0] & 1)) {
        auto plaintext = input.subspan(1);
        auto sealed = SecretFile::seal(plaintext, "cache.json", key);
        if (!sealed || sealed.value().size() != SecretFile::overhead + plaintext.size())
            std::abort();
        auto opened = SecretFile::contents(sealed.value(), "cache.json", source);
        if (!opened || !std::equal(plaintext.begin(), plaintext.end(), opened.value().begin(),
                                   opened.value().end()))
            std::abort();
        if (SecretFile::contents(sealed.value(), "cache.jsoN", source))
            std::abort();
        auto tampered = sealed.value();
        size_t at = SecretFile::header.size() + (size > 1 ? data[1] : 0) % (tampered.size() - 7);
        tampered[at] ^= static_cast<std::uint8_t>(1 << (size > 2 ? data[2] % 8 : 0));
        if (SecretFile::contents(tampered, "cache.json", source))
            std::abort();
        return 0;
    }

    auto result = SecretFile::contents(input, "cache.json", source);
    bool sealedLooking = size >= SecretFile::header.size()
        && std::equal(SecretFile::header.begin(), SecretFile::header.end(), data);
    if (!sealedLooking) {
        // Plain files come back unchanged.
        if (!result || !std::equal(input.begin(), input.end(), result.value().begin(), result.value().end()))
            std::abort();
    } else if (result && result.value().size() + SecretFile::overhead != size) {
        std::abort();
    }
    return 0;
}
