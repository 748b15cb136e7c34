/*
 * Copies settings between the struct's fields and named keys of the ini store. Loading supplies a
 * default for each missing key, then replaces out-of-range indexes and repairs the window
 * rectangle; saving writes its fields as they stand, with no further checks. The recent-file list
 * is kept by a separate function that puts a newly added path first.
 */
#include "AppSettings.h"

#include "Utils.h"
#include "XformTable.h"

#include <strings.h>

std::string DefaultMainDir()
{
    std::string base;
    if (!GetProgramFilesDir(base))
        base = "/tmp";
    return base + "/Mutag";
}

int GoodExtIndex(int index)
{
    return index >= 0 && index <= 5 ? index : 0;
}

void AppSettings::Load(const IniStore& ini, const std::string& defaultMain)
{
    mainDir = ini.ReadString("DIRECTORIES", "MAIN", defaultMain);
    // This applies to the caller's default too: a bare "/" gives way to the built-in folder.
    if (mainDir.size() <= 3)
        mainDir = DefaultMainDir();
    initialBmpDir = ini.ReadString("DIRECTORIES", "INITIAL_BMP_DIR", "/");
    readExt = GoodExtIndex(ini.ReadInt("GENERAL", "READEXT", 2));
    saveExt = GoodExtIndex(ini.ReadInt("GENERAL", "SAVEEXT", 2));
    // Effect numbers index the effect table (50 is the null effect).
    preferredFilter = ini.ReadInt("GENERAL", "PREFD_FILTR", 27);
    if (preferredFilter < 0 || preferredFilter > NULLFILTER)
        preferredFilter = 27;
    toolTips = ini.ReadInt("GENERAL", "TOOLTIPS", 0) != 0;
    for (int i = 0; i < 4; ++i)
        recent[size_t(i)] = ini.ReadString("LASTFILES", FormatText("MRO%d", i + 1).c_str(), "");
    left = ini.ReadInt("WINDOW", "MW_LEFT", 20);
    right = ini.ReadInt("WINDOW", "MW_RIGHT", 600);
    top = ini.ReadInt("WINDOW", "MW_TOP", 30);
    bottom = ini.ReadInt("WINDOW", "MW_BOTTOM", 400);
    state = ini.ReadInt("WINDOW", "MW_STATE", 1);
    RepairWindow();
    // The tip dialog shows tip number COUNT of its 26.
    tipCount = ini.ReadInt("TIP", "COUNT", 0);
    if (tipCount < 0 || tipCount > 25)
        tipCount = 0;
    showTips = ini.ReadInt("TIP", "STARTUP", 1) != 0;
}

void AppSettings::RepairWindow()
{
    // The difference is taken in 64 bits because values from the file could overflow an int. Left
    // 500 and right 600 are only 100 apart and become 10 and 210.
    if (int64_t(right) - left < 200)
        left = 10, right = 210;
    if (int64_t(bottom) - top < 200)
        top = 40, bottom = 240;
    // Only this edge moves, so left -50 and right 600 become 0 and 600.
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (state != 1 && state != 3)
        state = 1;
}

void AppSettings::Save(IniStore& ini) const
{
    ini.WriteString("DIRECTORIES", "MAIN", mainDir);
    ini.WriteString("DIRECTORIES", "INITIAL_BMP_DIR", initialBmpDir);
    ini.WriteInt("GENERAL", "PREFD_FILTR", preferredFilter);
    ini.WriteInt("GENERAL", "SAVEEXT", saveExt);
    ini.WriteInt("GENERAL", "READEXT", readExt);
    for (int i = 0; i < 4; ++i)
        ini.WriteString("LASTFILES", FormatText("MRO%d", i + 1).c_str(), recent[size_t(i)]);
    ini.WriteInt("TIP", "STARTUP", showTips ? 1 : 0);
    ini.WriteInt("TIP", "COUNT", tipCount);
    ini.WriteInt("WINDOW", "MW_LEFT", left);
    ini.WriteInt("WINDOW", "MW_RIGHT", right);
    ini.WriteInt("WINDOW", "MW_TOP", top);
    ini.WriteInt("WINDOW", "MW_BOTTOM", bottom);
    ini.WriteInt("WINDOW", "MW_STATE", state);
}

void AddToRecentFiles(std::array<std::string, 4>& r, const std::string& path)
{
    if (path.empty() || path.size() > 255)
        return;
    for (const std::string& entry : r)
        if (strcasecmp(entry.c_str(), path.c_str()) == 0)
            return;
    // Shifts from the oldest end so that no entry is overwritten before it is copied: a, b, c, d
    // with e added becomes e, a, b, c, and d drops out.
    r[3] = r[2];
    r[2] = r[1];
    r[1] = r[0];
    r[0] = path;
}
