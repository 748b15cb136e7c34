// The recorder's settings loaded from any settings file, saved and loaded
// again. The custom cursor stays off: its file name would point anywhere.
#include "Registry.h"
#include "RecorderSettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    registry::Key key(flickwell::kProfileKey, "/nonexistent");
    key.Store().Parse(std::string(reinterpret_cast<const char*>(data), size));
    key.WriteInteger(flickwell::kSettingsSection, "CustomCursor", 0);
    const flickwell::DesktopRect desktop{0, 0, 1920, 1080};
    flickwell::CRecorderSettings settings("/nonexistent/");
    settings.Load(key, desktop);
    registry::Key saved(flickwell::kProfileKey, "/nonexistent");
    settings.Save(saved);
    flickwell::CRecorderSettings again("/nonexistent/");
    again.Load(saved, desktop);
    return 0;
}
