// weftgen6-render PICTURE EFFECT SEED QUALITY OUT.bmp
#include "RenderIdea.h"

#include <QGuiApplication>

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv)
{
    // The effects that draw letters read the installed font files through
    // Qt, which needs a GUI application; no window is ever shown.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's own notes (a missing runtime folder and the like) would mix with
    // the renderer's messages, which are all its standard error says.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    return RunRender(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
