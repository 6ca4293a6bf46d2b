/*
 * Implements AES-GCM seal and open over OpenSSL's EVP interface. Both functions choose the cipher
 * from the key length, set a 12-byte IV before giving key and nonce, feed the associated data and
 * then the text in pieces that fit an int, and finish with the 16-byte tag. sealCombined writes
 * nonce, ciphertext and tag into one buffer; openCombined splits such a buffer, sets the expected
 * tag and lets the final call check it. Each call uses its own context, freed by the Context
 * deleter on every return path.
 */
#include "Platform/AESGCM.h"

#include "Platform/SecureRandom.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <openssl/evp.h>

namespace platform::aesgcm {

namespace {

// Deleter so a unique_ptr frees the EVP context on every exit, including early failures.
struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

const EVP_CIPHER* cipherFor(const SymmetricKey& key)
{
    // Any other key length returns null, which both callers report as failure.
    switch (key.byteCount()) {
    case 16:
        return EVP_aes_128_gcm();
    case 24:
        return EVP_aes_192_gcm();
    case 32:
        return EVP_aes_256_gcm();
    default:
        return nullptr;
    }
}

// The EVP calls take int lengths; feed longer inputs in pieces.
constexpr std::size_t kPiece = std::size_t{1} << 30;

// A null output buffer makes the update call take the bytes as associated data, authenticated but
// not encrypted.
bool feedAssociatedData(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> data, bool encrypting)
{
    auto update = encrypting ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    while (!data.empty()) {
        auto piece = data.first(std::min(data.size(), kPiece));
        int length = 0;
        // Pieces are at most 2^30 bytes, so the cast to int cannot overflow; a 3 GiB input goes
        // through in three pieces.
        if (update(context, nullptr, &length, piece.data(), static_cast<int>(piece.size())) != 1)
            return false;
        data = data.subspan(piece.size());
    }
    return true;
}

bool transform(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> in, std::uint8_t* out, bool encrypting)
{
    auto update = encrypting ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    while (!in.empty()) {
        auto piece = in.first(std::min(in.size(), kPiece));
        int length = 0;
        // GCM is a stream mode, so each piece must produce exactly as many bytes as it took; any
        // other count is treated as failure.
        if (update(context, out, &length, piece.data(), static_cast<int>(piece.size())) != 1
            || static_cast<std::size_t>(length) != piece.size())
            return false;
        out += length;
        in = in.subspan(piece.size());
    }
    return true;
}

} // namespace

std::optional<std::vector<std::uint8_t>> sealCombined(std::span<const std::uint8_t> plaintext,
                                                      const SymmetricKey& key,
                                                      std::span<const std::uint8_t> associatedData,
                                                      SealError* error)
{
    auto fail = [error](SealError reason) -> std::optional<std::vector<std::uint8_t>> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const EVP_CIPHER* cipher = cipherFor(key);
    if (!cipher)
        return fail(SealError::incorrectKeySize);

    // For a 5-byte plaintext the box is 12 + 5 + 16 = 33 bytes, the ciphertext at offset 12 and
    // the tag at offset 17.
    std::vector<std::uint8_t> box(kNonceSize + plaintext.size() + kTagSize);
    std::uint8_t* nonce = box.data();
    std::uint8_t* ciphertext = nonce + kNonceSize;
    std::uint8_t* tag = ciphertext + plaintext.size();
    // A fresh random nonce on every seal, written straight into the box's first 12 bytes.
    if (!fillRandomBytes(nonce, kNonceSize))
        return fail(SealError::noRandomBytes);

    Context context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The cipher is set first without key or IV, so the IV length can be changed before key and
    // nonce are supplied.
    if (!context || EVP_EncryptInit_ex(context.get(), cipher, nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int{kNonceSize}, nullptr) != 1
        || EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.rawBytes().data(), nonce) != 1
        || !feedAssociatedData(context.get(), associatedData, true)
        || !transform(context.get(), plaintext, ciphertext, true)
        || EVP_EncryptFinal_ex(context.get(), tag, &length) != 1
        || EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int{kTagSize}, tag) != 1)
        return fail(SealError::cipherFailure);
    return box;
}

std::optional<std::vector<std::uint8_t>> openCombined(std::span<const std::uint8_t> combined,
                                                      const SymmetricKey& key,
                                                      std::span<const std::uint8_t> associatedData)
{
    const EVP_CIPHER* cipher = cipherFor(key);
    // Anything shorter than 28 bytes has no room for nonce and tag and fails before any
    // allocation.
    if (!cipher || combined.size() < kNonceSize + kTagSize)
        return std::nullopt;
    auto nonce = combined.first(kNonceSize);
    // Everything between nonce and tag; a 28-byte box has an empty ciphertext.
    auto ciphertext = combined.subspan(kNonceSize, combined.size() - kNonceSize - kTagSize);
    auto tag = combined.last(kTagSize);
    // The tag is only read, but the control call takes a mutable pointer.
    std::uint8_t tagCopy[kTagSize];
    std::copy(tag.begin(), tag.end(), tagCopy);

    std::vector<std::uint8_t> plaintext(ciphertext.size());
    Context context(EVP_CIPHER_CTX_new());
    int length = 0;
    bool opened = context && EVP_DecryptInit_ex(context.get(), cipher, nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, int{kNonceSize}, nullptr) == 1
        && EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.rawBytes().data(), nonce.data()) == 1
        && feedAssociatedData(context.get(), associatedData, false)
        && transform(context.get(), ciphertext, plaintext.data(), false)
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int{kTagSize}, tagCopy) == 1
        && EVP_DecryptFinal_ex(context.get(), plaintext.data() + plaintext.size(), &length) == 1;
    if (!opened) {
        // Never hand out unauthenticated plaintext, not even in freed memory.
        if (!plaintext.empty())
            ::explicit_bzero(plaintext.data(), plaintext.size());
        return std::nullopt;
    }
    return plaintext;
}

} // namespace platform::aesgcm
