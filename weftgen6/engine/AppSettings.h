// The application's settings kept in its private settings file: folders,
// file-dialog choices, preferred effect, recent files, tip state and the
// main window's placement, with the fixed reading and writing orders and the
// repairs made right after reading.
#pragma once

#include "Ini.h"

#include <array>
#include <string>

struct AppSettings {
    std::string mainDir;
    std::string initialBmpDir;
    int readExt = 2;
    int saveExt = 2;
    int preferredFilter = 27;
    bool toolTips = false;
    std::array<std::string, 4> recent;
    int left = 20, right = 600, top = 30, bottom = 400;
    int state = 1;
    int tipCount = 0;
    bool showTips = true; // TIP STARTUP, read back so that the choice lasts

    // `defaultMain` stands where the file has no main folder.
    void Load(const IniStore& ini, const std::string& defaultMain);
    void RepairWindow();
    void Save(IniStore& ini) const;
};

// Puts `path` first in the recent files unless it is empty, longer than 255
// characters or already among them (case ignored; its place stays).
void AddToRecentFiles(std::array<std::string, 4>& recent, const std::string& path);

// The folder a too-short main folder is replaced with.
std::string DefaultMainDir();
// Index into the six-entry extension table, or 0.
int GoodExtIndex(int index);
