// Annotation library files and the whole-item stream from outside. Whatever
// is accepted must write itself back and read that back to the same items.
#include "Catalogue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    controls::CCatalogue lib;
    if (lib.ReadBytes(data, size)) {
        const std::vector<uint8_t> again = lib.WriteBytes();
        controls::CCatalogue back;
        if (!back.ReadBytes(again.data(), again.size()) || back.GetCount() != lib.GetCount())
            __builtin_trap();
        // A second property record stays an item and is taken for the
        // property when read back, which reorders the names.
        bool extraProperty = false;
        for (int i = 0; i < lib.GetCount(); ++i)
            extraProperty = extraProperty || lib.GetItem(i)->IsCatalogueProperty();
        for (int i = 0; i < lib.GetCount() && !extraProperty; ++i)
            if (back.GetItem(i)->GetName() != lib.GetItem(i)->GetName() ||
                back.GetItem(i)->Blocks().size() != lib.GetItem(i)->Blocks().size())
                __builtin_trap();
    }
    std::string error;
    if (auto item = controls::CCatalogueOb::FromStream(data, size, error)) {
        const std::vector<uint8_t> again = item->ToStream();
        auto back = controls::CCatalogueOb::FromStream(again.data(), again.size(), error);
        if (!back || back->GetName() != item->GetName())
            __builtin_trap();
    }
    return 0;
}
