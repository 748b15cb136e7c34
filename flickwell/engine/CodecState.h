// The compressors' own settings, kept per compressor as raw state blocks in
// the "Codec Configuration" part of the recorder's key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace registry {
class Key;
}

namespace flickwell {

inline constexpr const char* kCodecSection = "Codec Configuration";

// The value name: the handler's four characters, low byte first.
std::string CodecValueName(uint32_t handler);

// The built-in block of `handler` ("qvsc" has one; others none: empty).
std::vector<uint8_t> BuiltInCodecState(uint32_t handler);

// The kept block for `handler`; for "qvsc" without one, its built-in default.
std::optional<std::vector<uint8_t>> GetCodecState(const registry::Key& key, uint32_t handler);
// Writes the block and saves the key; false when it could not be written.
bool SaveCodecState(registry::Key& key, uint32_t handler, const std::vector<uint8_t>& block);

} // namespace flickwell
