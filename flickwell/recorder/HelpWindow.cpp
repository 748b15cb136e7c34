/*
 * Holds the recorder's help as one HTML text and shows it in a browser window that each owner
 * creates once and then reuses. ShowHelp looks for that window among the owner's children, fills
 * it from HelpText the first time, and scrolls it to the anchor named by the keyword.
 */
#include "HelpWindow.h"

#include "Art.h"

#include <QTextBrowser>

namespace flickwell {

// The anchor names double as the keywords passed to ShowHelp and as the targets of the list at the
// top, so renaming a topic means changing its link and its callers too.
QString HelpText()
{
    return R"(<h2><a name="Contents">Vidlore Recorder Help</a></h2>
<ul>
<li><a href="#Getting Started">Getting Started</a></li>
<li><a href="#Command line">Command line</a></li>
<li><a href="#Hot keys">Hot keys</a></li>
<li><a href="#Options">Options</a></li>
<li><a href="#Using Help">Using Help</a></li>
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
<p>F9 records and pauses, F10 stops. They work in every program while the recorder runs. Choose other keys on the
<b>Hotkeys</b> page of <b>Options &gt; Preferences</b>; a key another program already holds cannot be chosen.</p>
<h3><a name="Options">Options</a></h3>
<p><b>Options &gt; Preferences</b> holds the AVI, File, Hotkeys, Live and Program pages; <b>Effects &gt; Settings</b>
holds the Annotation, Audio, Cursor, Watermark and Zoom pages. Each page is checked when you leave it: a value it
cannot take is named in a message and the page stays open. <b>OK</b> keeps the changes and saves them, <b>Apply</b>
keeps them and leaves the sheet open, <b>Cancel</b> forgets the changes made since the last Apply. Controls shown
greyed out belong to effects that this version does not draw yet; their stored values are kept.</p>
<h3><a name="Using Help">Using Help</a></h3>
<p>Click a topic in the list at the top to go to it. <b>Contents and Index</b> in the Help menu, or F1, brings this
window back at the list; the Help buttons of the dialogs open it at their own topic.</p>
)";
}

void ShowHelp(QWidget* owner, const QString& keyword)
{
    // The object name is the only link to the window made earlier, so no other direct child
    // browser may be called "help". The owner is dereferenced and must not be null.
    auto* window = owner->findChild<QTextBrowser*>("help", Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new QTextBrowser(owner);
        window->setObjectName("help");
        // Makes the child a window of its own, while the owner still deletes it. Closing merely
        // hides it, so the next call finds it with its size kept.
        window->setWindowFlags(Qt::Window);
        window->setWindowTitle("Vidlore Recorder Help");
        window->setWindowIcon(RecorderIcon(false));
        window->setHtml(HelpText());
        window->resize(480, 400);
    }
    // An anchor that does not exist leaves the view where it was.
    window->scrollToAnchor(keyword.isEmpty() ? QString("Contents") : keyword);
    window->show();
    // A window that is already open may be behind others.
    window->raise();
}

} // namespace flickwell
