/*
 * Lets the person pick a tool page from a list that covers the tool notebook. PlaceInto ties the
 * chooser to a host widget and follows its size through an event filter; ShowChooser copies the
 * enabled state of the notebook's tabs to the list and brings it to the front; a click then turns
 * the notebook and hides the list. Row numbers serve directly as page numbers, so the captions
 * must stay in the order of the pages.
 */
#include "ActionsForm1.h"

#include "SDIMain.h"

#include <QEvent>
#include <QListWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TActionsForm* ActionsForm = nullptr;

namespace {

// Index = tool notebook page.
const char* const kItems[14] = {
    "1.   Draw",          "2.   Adjust colors",      "3.   Color manipulation", "4.   Image control",
    "5.   Image warping", "6.   Pixels shifting",    "7.   Simple 3x3 filters", "8.   Retouch",
    "9.   Fast IPL filters", "10. Convolution 7x7", "11. Color twisting",      "12. Histogram",
    "13. Noise",          "14. Ornaments",
};

} // namespace

TActionsForm::TActionsForm(QWidget* parent) : QWidget(parent)
{
    setObjectName("ActionsForm");
    setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    Actions_LB1 = new QListWidget(this);
    Actions_LB1->setObjectName("Actions_LB1");
    Actions_LB1->setFrameShape(QFrame::NoFrame);
    for (const char* item : kItems)
        Actions_LB1->addItem(item);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Actions_LB1);
    connect(Actions_LB1, &QListWidget::itemClicked, this, &TActionsForm::Actions_LB1Click);
    hide();
}

void TActionsForm::PlaceInto(QWidget* host)
{
    // The filter has to leave the old host before setParent, since parentWidget() names the new
    // one afterwards. A null host just leaves the chooser hidden and without a parent.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    setParent(host);
    hide();
    if (host) {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
}

void TActionsForm::ShowChooser()
{
    // A page that is not there yet cannot be chosen either.
    if (EaselwinForm)
        for (int i = 0; i < Actions_LB1->count() && i < EaselwinForm->NoteTool->count(); ++i) {
            QListWidgetItem* item = Actions_LB1->item(i);
            const bool on = EaselwinForm->NoteTool->isTabEnabled(i);
            item->setFlags(on ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
            item->setToolTip(on ? QString() : EaselwinForm->NoteTool->tabToolTip(i));
        }
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
    Actions_LB1->setFocus();
}

bool TActionsForm::eventFilter(QObject* watched, QEvent* e)
{
    // The host already has its new size when the event arrives. The event is passed on, so the
    // host still handles its own resize.
    if (watched == parentWidget() && e->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, e);
}

void TActionsForm::Actions_LB1Click()
{
    const QList<QListWidgetItem*> chosen = Actions_LB1->selectedItems();
    if (chosen.isEmpty())
        return;
    const int i = Actions_LB1->row(chosen.front());
    // The page is tested again here. A disabled page, or a row beyond the last tab, changes
    // nothing and only closes the list.
    if (EaselwinForm && EaselwinForm->NoteTool->isTabEnabled(i)) {
        EaselwinForm->action_btn->setText(chosen.front()->text());
        EaselwinForm->action_btn->setChecked(false);
        EaselwinForm->NoteTool->setCurrentIndex(i);
    }
    hide();
}
