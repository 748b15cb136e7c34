// A started Weftgen6 application in private folders, without splash or
// tips, for the tests that need documents, views and the worker.
#pragma once

#include "MutagFilterDoc.h"
#include "TestSupport.h"
#include "ZaprinApp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdlib>
#include <fstream>

// A started application in private folders, without splash or tips.
struct StartedApp {
    TempDir dir;
    RecordedBoxes boxes;
    CZaprinApp app;
    std::string settings;

    StartedApp()
    {
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
        std::filesystem::create_directories(dir.path / "config");
        std::filesystem::create_directories(dir.path / "run");
        std::filesystem::permissions(dir.path / "run", std::filesystem::perms::owner_all);
        const std::string exe = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
        settings = dir / ("config/" + exe + ".INI");
        std::ofstream(settings) << "[TIP]\nSTARTUP=0\n";
        started = app.InitInstance({QStringLiteral("weftgen6"), QStringLiteral("-Embedding")});
    }
    ~StartedApp()
    {
        if (started)
            app.ExitInstance();
    }
    // Boxes of this test: the one log of the process belongs to the first
    // test that started an application.
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> out;
        for (const std::string& t : boxes.Texts())
            if (t.rfind("SetToFile, but", 0) != 0 && t.rfind("ERROR: Could not log to file", 0) != 0)
                out.push_back(t);
        return out;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (CMutagFilterDoc* d : app.Documents())
            names.push_back(d->GetDocName());
        return names;
    }
    bool started = false;
};
