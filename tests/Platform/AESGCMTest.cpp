/*
 * Checks the combined AES-GCM box (nonce, then ciphertext, then tag) against a fixed vector, and
 * round trips through sealCombined and openCombined. It also covers key-size errors, truncated
 * boxes, mismatched associated data and SymmetricKey's value semantics.
 */
#include "Platform/AESGCM.h"

#include <gtest/gtest.h>

namespace platform::aesgcm {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns each pair of hex digits into one byte. A trailing odd digit is dropped, and a pair that is
// not hex makes std::stoi throw.
Bytes hex(std::string_view text)
{
    Bytes out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    return out;
}

// The published AES-256-GCM test case with a 96-bit nonce and associated data.
const Bytes kKey = hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308");
const Bytes kPlaintext = hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
                             "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39");
const Bytes kAssociated = hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
const Bytes kCombined = hex("cafebabefacedbaddecaf888"
                            "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa"
                            "8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662"
                            "76fc6ece0f4e1768cddf8853bb2d551b");

TEST(AESGCM, OpensTheStandardTestVector)
{
    auto opened = openCombined(kCombined, SymmetricKey(kKey), kAssociated);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, kPlaintext);
}

TEST(AESGCM, SealUsesAFreshNonceAndOpensBack)
{
    SymmetricKey key(kKey);
    auto first = sealCombined(kPlaintext, key, kAssociated);
    auto second = sealCombined(kPlaintext, key, kAssociated);
    ASSERT_TRUE(first && second);
    // A sealed box is the nonce, then ciphertext as long as the plaintext, then the tag.
    EXPECT_EQ(first->size(), kNonceSize + kPlaintext.size() + kTagSize);
    // Each seal draws its own nonce, so the leading nonce bytes of two boxes sealed from the same
    // input must differ.
    EXPECT_NE(Bytes(first->begin(), first->begin() + kNonceSize),
              Bytes(second->begin(), second->begin() + kNonceSize));
    EXPECT_EQ(openCombined(*first, key, kAssociated), kPlaintext);
    EXPECT_EQ(openCombined(*second, key, kAssociated), kPlaintext);
}

TEST(AESGCM, KeySizes)
{
    // Only 16, 24 and 32 bytes are AES key sizes; the sizes on either side of each must fail.
    for (size_t bytes : {0u, 1u, 15u, 16u, 24u, 31u, 32u, 33u, 64u}) {
        SymmetricKey key(Bytes(bytes, 7));
        SealError error{};
        auto box = sealCombined(kPlaintext, key, {}, &error);
        bool valid = bytes == 16 || bytes == 24 || bytes == 32;
        EXPECT_EQ(box.has_value(), valid) << bytes;
        if (valid)
            EXPECT_EQ(openCombined(*box, key, {}), kPlaintext);
        else
            EXPECT_EQ(error, SealError::incorrectKeySize);
        // Opening the vector fails for every one of these keys, either because of the key's size
        // or because it is not the vector's key.
        EXPECT_FALSE(openCombined(kCombined, key, kAssociated)) << bytes;
    }
}

TEST(AESGCM, RejectsShortBoxesAndOtherAssociatedData)
{
    SymmetricKey key(kKey);
    // A box shorter than nonce plus tag cannot be complete, so every such length, down to empty,
    // must be rejected.
    for (size_t length = 0; length < kNonceSize + kTagSize; ++length)
        EXPECT_FALSE(openCombined(std::span(kCombined).first(length), key, kAssociated)) << length;
    // With empty associated data instead of the sealed one, the tag check fails.
    EXPECT_FALSE(openCombined(kCombined, key, {}));
    // An empty plaintext still seals to a nonce and a tag, and it opens back to empty bytes.
    auto empty = sealCombined({}, key, {});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), kNonceSize + kTagSize);
    EXPECT_EQ(openCombined(*empty, key, {}), Bytes{});
}

TEST(SymmetricKey, RandomKeysDifferAndCompareByValue)
{
    auto a = SymmetricKey::random(), b = SymmetricKey::random();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->bitCount(), 256u);
    EXPECT_NE(*a, *b);
    SymmetricKey copy = *a;
    EXPECT_EQ(copy, *a);
    SymmetricKey moved = std::move(copy);
    EXPECT_EQ(moved, *a);
    // A moved-from key is left holding no bytes.
    EXPECT_EQ(copy.byteCount(), 0u);
}

} // namespace
} // namespace platform::aesgcm
