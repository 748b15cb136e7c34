// The settings file parser on any text, with the typed reads of every value;
// what it writes back must read back the same.
#include "Registry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    registry::Key key("Software\\Fuzz", "/nonexistent");
    key.Store().Parse(std::string(reinterpret_cast<const char*>(data), size));
    for (const std::string& section : key.Store().Sections())
        for (const std::string& name : key.Store().ValueNames(section)) {
            key.ReadInteger(section, name, 0);
            key.ReadBool(section, name, false);
            key.ReadBinary(section, name);
        }
    const std::string text = key.Store().Text();
    registry::IniFile again;
    again.Parse(text);
    if (again.Text() != text)
        std::abort();
    return 0;
}
