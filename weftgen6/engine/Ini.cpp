/*
 * Reads and writes text and int settings through the IniFile it refers to, falling back to the
 * caller's default.
 */
#include "Ini.h"

std::string IniStore::ReadString(const char* section, const char* key, const std::string& def) const
{
    return file_.Read(section, key).value_or(def);
}

int IniStore::ReadInt(const char* section, const char* key, int def) const
{
    const auto text = file_.Read(section, key);
    if (!text)
        return def;
    const auto v = registry::ParseDecimal(*text);
    // The range is tested before the cast, so a stored 3000000000 gives `def` instead of a
    // truncated number.
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        return def;
    return int(*v);
}

void IniStore::WriteString(const char* section, const char* key, const std::string& value)
{
    file_.Write(section, key, value);
}

void IniStore::WriteInt(const char* section, const char* key, int value)
{
    file_.Write(section, key, std::to_string(value));
}
