#pragma once
// Saves sealed with a password: AES-256-GCM under a key derived from the password with
// PBKDF2-HMAC-SHA256 and a random salt, a random nonce for every save. The sealed form is
// "KSV1", salt (16 bytes), nonce (12), the encrypted bytes and the tag (16); the first four
// bytes are authenticated too, so any changed byte or a wrong password fails to open.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Stage {

// Throws StashError when the system cannot encrypt (no random bytes, a library failure).
[[nodiscard]] std::vector<std::uint8_t> SealSave(std::span<const std::uint8_t> plain, std::string_view password);

// The plain bytes, or none when the bytes are not a sealed save, were changed, or the
// password is not the one they were sealed with.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> OpenSave(std::span<const std::uint8_t> sealed,
                                                                std::string_view password);

}  // namespace Stage
