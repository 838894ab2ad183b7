/*
 * Turns hex text into the 32-byte fleet key and makes a short label for a key. loadFleetKey takes
 * the text from a file, or from the environment when no path is given, and hands it to
 * parseFleetKey, which trims and decodes it. fingerprint works on a decoded key and shows part of
 * a hash instead of the key's own digits.
 */
#include "fleet/fleet_key.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sodium.h>

namespace fleet {

namespace {

// BLAKE2b's shortest digest; the first four bytes are shown.
constexpr std::size_t kDigestBytes = crypto_generichash_BYTES_MIN;
constexpr std::size_t kFingerprintHexDigits = 8;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

// Surrounding whitespace is dropped first, so a file that ends in a newline still parses. The
// message does not repeat the text, which may be a mistyped key.
std::optional<FleetKey> parseFleetKey(std::string_view text, std::string& error) {
    const std::string_view hex = trimmed(text);
    FleetKey key{};
    std::size_t length = 0;
    const bool read = hex.size() == key.size() * 2 &&
                      sodium_hex2bin(key.data(), key.size(), hex.data(), hex.size(), nullptr,
                                     &length, nullptr) == 0 &&
                      length == key.size();
    if (!read) {
        error = "a fleet key is 64 hex digits (32 bytes)";
        return std::nullopt;
    }
    return key;
}

// A given path decides alone: if that file cannot be opened, the environment is not tried.
std::optional<FleetKey> loadFleetKey(const std::string& path, std::string& error) {
    std::string text;
    std::string source;
    if (!path.empty()) {
        std::ifstream file(path);
        if (!file) {
            error = "cannot read the fleet key file " + path;
            return std::nullopt;
        }
        std::ostringstream read;
        read << file.rdbuf();
        text = read.str();
        source = path;
    } else if (const char* value = std::getenv(kFleetKeyVariable)) {
        text = value;
        source = kFleetKeyVariable;
    } else {
        error = std::string("a fleet needs a key: --fleet-key-file PATH or ") + kFleetKeyVariable;
        return std::nullopt;
    }
    auto key = parseFleetKey(text, error);
    if (!key) error = source + ": " + error;
    // Comes after the parse, which reads this buffer through a view.
    sodium_memzero(text.data(), text.size());
    return key;
}

// The 16-byte digest makes 32 hex digits, of which the first 8 are returned. Equal labels make
// equal keys likely, not certain.
std::string fingerprint(const FleetKey& key) {
    std::array<unsigned char, kDigestBytes> digest{};
    crypto_generichash(digest.data(), digest.size(), key.data(), key.size(), nullptr, 0);
    std::array<char, kDigestBytes * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return std::string(hex.data(), kFingerprintHexDigits);
}

}  // namespace fleet
