/*
 * Keeps compressor state blocks in the registry under a name made from the handler's four bytes,
 * and falls back to a built-in block for one handler when nothing is stored.
 */
#include "CodecState.h"

#include "FourCC.h"
#include "Registry.h"

namespace flickwell {

std::string CodecValueName(uint32_t handler)
{
    std::string name(4, ' ');
    for (size_t i = 0; i < 4; ++i)
        name[i] = char((handler >> (8 * i)) & 0xFF);
    return name;
}

std::vector<uint8_t> BuiltInCodecState(uint32_t handler)
{
    std::vector<uint8_t> block;
    if (handler != video::FourCC("qvsc"))
        return block;
    // Each word goes out low byte first, whatever the machine's byte order: 65536 becomes 00 00 01
    // 00, and the block is 16 bytes.
    for (uint32_t word : {2827u, handler, 65536u, 1u})
        for (int i = 0; i < 4; ++i)
            block.push_back(uint8_t(word >> (8 * i)));
    return block;
}

std::optional<std::vector<uint8_t>> GetCodecState(const registry::Key& key, uint32_t handler)
{
    if (auto block = key.ReadBinary(kCodecSection, CodecValueName(handler)))
        return block;
    // Tested here so that callers get nullopt rather than an empty block.
    if (handler != video::FourCC("qvsc"))
        return std::nullopt;
    return BuiltInCodecState(handler);
}

bool SaveCodecState(registry::Key& key, uint32_t handler, const std::vector<uint8_t>& block)
{
    key.WriteBinary(kCodecSection, CodecValueName(handler), block);
    return key.Save();
}

} // namespace flickwell
