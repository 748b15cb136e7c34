// Easelwin: start-up in a fixed order, then the message loop.
#include "ActionsForm1.h"
#include "Iecoders.h"
#include "IOPreviews1.h"
#include "KeyState.h"
#include "NewImage1.h"
#include "SDIMain.h"
#include "WngForm1.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <memory>

// The picture file layer's default coder hooks (GIF and TIFF LZW) are filled
// here, before any form exists, so that every I/O object made later starts
// with them.
static void InstallCodecHooks()
{
    imageio::IEInstallCoders();
    InstallPreviewForm();
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    KeyState keys;
    InstallCodecHooks();

    // Forms of the run, in their order of creation; each lives until the end.
    auto mainForm = std::make_unique<TEaselwinForm>();
    EaselwinForm = mainForm.get();
    // easelwin FILE opens FILE at start.
    const QStringList args = QApplication::arguments();
    if (args.size() > 1)
        mainForm->StartFile = QFileInfo(args[1]).absoluteFilePath();
    auto wngForm = std::make_unique<TWngForm>(mainForm.get());
    WngForm = wngForm.get();
    auto newImage = std::make_unique<TNewImage>(mainForm.get());
    NewImage = newImage.get();
    // The chooser is placed inside the main window, which owns it.
    ActionsForm = new TActionsForm(mainForm.get());

    // Maximised; the geometry is set as well, for desktops without a window
    // manager to do it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainForm->setGeometry(screen->availableGeometry());
    mainForm->showMaximized();
    // Without a window manager the window may never be activated; the one-time
    // initialisation must run all the same.
    QMetaObject::invokeMethod(mainForm.get(), [&] { mainForm->FormActivate(); }, Qt::QueuedConnection);
    const int rc = app.exec();
    ActionsForm = nullptr;
    NewImage = nullptr;
    newImage.reset();
    WngForm = nullptr;
    wngForm.reset();
    EaselwinForm = nullptr;
    mainForm.reset();
    return rc;
}
