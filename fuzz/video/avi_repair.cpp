// The AVI repair on any bytes, in memory: a file it says it repaired (or
// found whole) must read as whole afterwards, with the frames it counted.
#include "AviRepair.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    video::MemoryRepairFile file(std::vector<uint8_t>(data, data + size));
    const video::AviRepairResult r = video::RepairAvi(file);
    if (!r.ok)
        return 0;
    video::MemoryRepairFile again(file.Bytes());
    const video::AviScan scan = video::ScanAvi(again);
    if (!scan.complete || scan.videoFrames != r.frames)
        std::abort();
    return 0;
}
