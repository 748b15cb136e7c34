/*
 * Runs Xvfb as a child process and holds one Xlib connection to it, through which the test picture
 * is drawn. Paint needs the connection that a successful Start leaves behind. The boxes are
 * windows created on that connection, so they last until the destructor closes it.
 */
#include "ProgramTestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace flicktest {

bool PrivateDisplay::Start(int width, int height)
{
    width_ = width, height_ = height;
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd picks a free display number and writes it to stdout.
    server_.start("Xvfb", {"-displayfd", "1", "-screen", "0", QString("%1x%2x24").arg(width).arg(height), "-nolisten",
                            "tcp"});
    if (!server_.waitForStarted(5000))
        return false;
    QByteArray number;
    // The number may arrive in pieces, so reading goes on until its newline, for at most 300 waits
    // of 100 ms, about 30 seconds.
    for (int i = 0; i < 300 && !number.contains('\n'); ++i) {
        server_.waitForReadyRead(100);
        number += server_.readAllStandardOutput();
    }
    if (!number.contains('\n'))
        return false;
    name_ = ":" + number.trimmed().toStdString();
    display_ = XOpenDisplay(name_.c_str());
    return display_ != nullptr;
}

PrivateDisplay::~PrivateDisplay()
{
    // Closed before the server ends, as Xlib by default exits the process when a connection in use
    // breaks.
    if (display_)
        XCloseDisplay(display_);
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished(2000);
    }
}

void PrivateDisplay::Paint()
{
    const Window root = DefaultRootWindow(display_);
    XSetWindowBackground(display_, root, 0x0000FF);
    // Setting the background repaints nothing by itself; clearing does.
    XClearWindow(display_, root);
    Box(0, 0, width_ / 2, height_ / 2, 0xFF0000);
    Box(width_ / 2, height_ / 2, width_ / 2, height_ / 2, 0x00FF00);
    XSync(display_, False);
}

void PrivateDisplay::Box(int x, int y, int w, int h, unsigned long rgb)
{
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = rgb;
    const Window win = XCreateWindow(display_, DefaultRootWindow(display_), x, y, unsigned(w), unsigned(h), 0,
                                     CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(display_, win);
}

} // namespace flicktest
