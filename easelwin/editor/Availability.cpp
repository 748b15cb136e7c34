#include "Availability.h"

#include "SDIMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <cstring>

namespace {

// One piece that is not built yet: the commands (by Tag) and the controls
// (by object name) that stay disabled until it is.
struct Unbuilt {
    const char* piece;
    int tags[2];
    const char* controls[2];
};

const Unbuilt kUnbuilt[] = {
    {"printing", {6}, {}},
};

void Grey(QAction* a)
{
    a->setEnabled(false);
    a->setToolTip(kNotAvailableYet);
    // Menus show their items' tooltips only when asked to.
    for (QObject* o = a->parent(); o; o = o->parent())
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            menu->setToolTipsVisible(true);
            break;
        }
}

void Grey(QWidget* w)
{
    w->setEnabled(false);
    w->setToolTip(kNotAvailableYet);
}

void GreyCommand(TEaselwinForm& form, int tag)
{
    // The dispatcher's senders: the main menu's items and the tool panel's
    // buttons (the pages' own buttons have tags of their own meaning).
    for (QAction* a : form.menuBar()->findChildren<QAction*>())
        if (a->property("Tag").toInt() == tag && !a->objectName().isEmpty())
            Grey(a);
    for (QWidget* panel : {form.PanelTU, form.PanelTD})
        for (QAbstractButton* b : panel->findChildren<QAbstractButton*>())
            if (b->property("Tag").toInt() == tag)
                Grey(b);
}

void GreyControl(TEaselwinForm& form, const char* name)
{
    for (int i = 0; i < form.NoteTool->count(); ++i)
        if (form.NoteTool->widget(i)->objectName() == QLatin1String(name)) {
            form.NoteTool->setTabEnabled(i, false);
            form.NoteTool->setTabToolTip(i, kNotAvailableYet);
            return;
        }
    QObject* found = form.findChild<QObject*>(name);
    if (auto* a = qobject_cast<QAction*>(found))
        Grey(a);
    else if (auto* w = qobject_cast<QWidget*>(found))
        Grey(w);
}

} // namespace

void DisableUnbuiltControls(TEaselwinForm& form)
{
    for (const Unbuilt& row : kUnbuilt) {
        for (int tag : row.tags)
            if (tag != 0)
                GreyCommand(form, tag);
        for (const char* name : row.controls)
            if (name)
                GreyControl(form, name);
    }
}

bool IsUnbuiltCommand(int tag)
{
    for (const Unbuilt& row : kUnbuilt)
        for (int t : row.tags)
            if (t != 0 && t == tag)
                return true;
    return false;
}

bool IsUnbuiltControl(const char* name)
{
    for (const Unbuilt& row : kUnbuilt)
        for (const char* c : row.controls)
            if (c && std::strcmp(c, name) == 0)
                return true;
    return false;
}
