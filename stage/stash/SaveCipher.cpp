/*
 * Turns save bytes into a password-sealed block and back, using OpenSSL. Both directions derive
 * the key from the password and the salt in the header, then pass through Run, which differs only
 * in the direction of the cipher and in whether the tag is produced or checked. Sealing reports
 * failure by throwing, while opening returns no value.
 */
#include "stage/stash/SaveCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <string>

#include "stage/stash/StashError.h"

namespace Stage {
namespace {

constexpr std::string_view kMagic = "KSV1";
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;
// 4 + 16 + 12 = 32 bytes. With the tag, a sealed save is 48 bytes longer than its content, so 10
// bytes become 58.
constexpr std::size_t kHeaderSize = kMagic.size() + kSaltSize + kNonceSize;
// The count is not stored in the sealed form, so changing it makes existing saves fail to open,
// just as a wrong password does.
constexpr int kIterations = 100000;

using Key = std::array<std::uint8_t, 32>;

// Lets the early returns in Run free the context.
struct ContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextFree>;

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

bool DeriveKey(std::string_view password, std::span<const std::uint8_t> salt, Key& key) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                           static_cast<int>(salt.size()), kIterations, EVP_sha256(), static_cast<int>(key.size()),
                           key.data()) == 1;
}

// Encrypts or decrypts `in` into `out` (same size) with the magic as extra authenticated data.
bool Run(bool encrypt, const Key& key, std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> in,
         std::uint8_t* out, std::uint8_t* tag) {
  Context context(EVP_CIPHER_CTX_new());
  if (!context) return false;
  const int init = encrypt ? EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr)
                           : EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
  // The cipher is chosen first without key or nonce, because the nonce length has to be set before
  // the nonce is supplied.
  if (init != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1)
    return false;
  int length = 0;
  if (encrypt) {
    // The update with a null output feeds the magic in as authenticated data only. The length it
    // reports is overwritten by the next update, so the final call continues after the encrypted
    // bytes.
    if (EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data()) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &length, Bytes(kMagic), static_cast<int>(kMagic.size())) != 1 ||
        EVP_EncryptUpdate(context.get(), out, &length, in.data(), static_cast<int>(in.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + length, &length) != 1)
      return false;
    // The tag exists only once the final call has succeeded.
    return EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize), tag) == 1;
  }
  // The expected tag must be in place before the final call, which does the comparison. By then
  // `out` already holds decrypted bytes that are not yet authenticated, so a caller must discard
  // them when this returns false.
  return EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.data(), nonce.data()) == 1 &&
         EVP_DecryptUpdate(context.get(), nullptr, &length, Bytes(kMagic), static_cast<int>(kMagic.size())) == 1 &&
         EVP_DecryptUpdate(context.get(), out, &length, in.data(), static_cast<int>(in.size())) == 1 &&
         EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag) == 1 &&
         EVP_DecryptFinal_ex(context.get(), out + length, &length) == 1;
}

}  // namespace

std::vector<std::uint8_t> SealSave(std::span<const std::uint8_t> plain, std::string_view password) {
  // Sized in full at once: the spans below point into this buffer, and a reallocation would leave
  // them dangling.
  std::vector<std::uint8_t> sealed(kHeaderSize + plain.size() + kTagSize);
  std::copy(kMagic.begin(), kMagic.end(), sealed.begin());
  const std::span<std::uint8_t> salt(sealed.data() + kMagic.size(), kSaltSize);
  const std::span<std::uint8_t> nonce(salt.data() + kSaltSize, kNonceSize);
  // Salt and nonce lie side by side, so one call fills all 28 bytes starting at the salt.
  if (RAND_bytes(salt.data(), static_cast<int>(kSaltSize + kNonceSize)) != 1)
    throw StashError("cannot encrypt a save: no random bytes from the system");
  Key key{};
  if (!DeriveKey(password, salt, key) ||
      !Run(true, key, nonce, plain, sealed.data() + kHeaderSize, sealed.data() + kHeaderSize + plain.size()))
    throw StashError("cannot encrypt a save: the cipher failed");
  return sealed;
}

std::optional<std::vector<std::uint8_t>> OpenSave(std::span<const std::uint8_t> sealed, std::string_view password) {
  // The size test runs first and keeps the comparison and the slices below in range; 48 bytes is
  // the least that holds header and tag.
  if (sealed.size() < kHeaderSize + kTagSize || !std::equal(kMagic.begin(), kMagic.end(), sealed.begin()))
    return std::nullopt;
  const auto salt = sealed.subspan(kMagic.size(), kSaltSize);
  const auto nonce = sealed.subspan(kMagic.size() + kSaltSize, kNonceSize);
  // What remains between header and tag: for 58 sealed bytes, 58 - 32 - 16 = 10.
  const auto body = sealed.subspan(kHeaderSize, sealed.size() - kHeaderSize - kTagSize);
  // Run takes a writable tag pointer for both directions, so the read-only input is copied.
  std::array<std::uint8_t, kTagSize> tag{};
  std::copy(sealed.end() - kTagSize, sealed.end(), tag.begin());
  Key key{};
  std::vector<std::uint8_t> plain(body.size());
  // A wrong password still derives a key; it is the tag check in Run that rejects it, so it looks
  // the same as altered bytes.
  if (!DeriveKey(password, salt, key) || !Run(false, key, nonce, body, plain.data(), tag.data())) return std::nullopt;
  return plain;
}

}  // namespace Stage
