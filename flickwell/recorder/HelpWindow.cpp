#include "HelpWindow.h"

#include "Art.h"

#include <QTextBrowser>

namespace flickwell {

QString HelpText()
{
    return R"(<h2><a name="Contents">Vidlore Recorder Help</a></h2>
<ul>
<li><a href="#Getting Started">Getting Started</a></li>
<li><a href="#Command line">Command line</a></li>
<li><a href="#Hot keys">Hot keys</a></li>
</ul>
<h3><a name="Getting Started">Getting Started</a></h3>
<p>Choose what to record in the <b>Capture</b> menu (the whole screen, a window, a region or a fixed region),
then press <b>Record</b>. <b>Pause</b> holds the take, <b>Stop</b> ends it and saves the movie,
<b>Delete</b> throws it away.</p>
<p>When the window is minimized it lives on as an icon in the system tray: double click the icon to bring it back,
right click it for the recorder's commands.</p>
<h3><a name="Command line">Command line</a></h3>
<p><tt>/R</tt> record, <tt>/P</tt> pause, <tt>/S</tt> stop, <tt>/X</tt> stop and close, <tt>/H</tt> start hidden.
With a recorder already running the command goes to it; the exit code is 0 when it was carried out and 1 when the
recorder was not in a state for it.</p>
<h3><a name="Hot keys">Hot keys</a></h3>
<p>F9 records and pauses, F10 stops. They work in every program while the recorder runs.</p>
)";
}

void ShowHelp(QWidget* owner, const QString& keyword)
{
    auto* window = owner->findChild<QTextBrowser*>("help", Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new QTextBrowser(owner);
        window->setObjectName("help");
        window->setWindowFlags(Qt::Window);
        window->setWindowTitle("Vidlore Recorder Help");
        window->setWindowIcon(RecorderIcon(false));
        window->setHtml(HelpText());
        window->resize(480, 400);
    }
    window->scrollToAnchor(keyword.isEmpty() ? QString("Contents") : keyword);
    window->show();
    window->raise();
}

} // namespace flickwell
