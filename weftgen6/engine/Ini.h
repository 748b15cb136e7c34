// The settings file as the application sees it: text and decimal values
// under sections, in the order they are written.
#pragma once

#include "Registry.h"

#include <string>

class IniStore {
public:
    explicit IniStore(registry::IniFile& file) : file_(file) {}
    std::string ReadString(const char* section, const char* key, const std::string& def) const;
    // A missing or malformed number gives `def`, as the profile functions did.
    int ReadInt(const char* section, const char* key, int def) const;
    void WriteString(const char* section, const char* key, const std::string& value);
    void WriteInt(const char* section, const char* key, int value);

private:
    registry::IniFile& file_;
};
