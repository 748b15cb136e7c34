#include "MutChildWnd.h"

#include "MutagFilterDoc.h"
#include "MutagView.h"
#include "Strings.h"
#include "Utils.h"
#include "ZaprinApp.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>

CMutChildWnd::CMutChildWnd(std::unique_ptr<CMutagFilterDoc> doc, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(std::move(doc)), m_view(new CMutagView(m_doc.get()))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_view);
    m_doc->AttachView(m_view);
    // One command per key: the frame's own Close keeps Ctrl+F4 and leaves
    // Ctrl+W to View Size Normal.
    if (QMenu* menu = systemMenu())
        for (QAction* a : menu->actions()) {
            QList<QKeySequence> keys = a->shortcuts();
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_W)) > 0)
                a->setShortcuts(keys);
        }
}

CMutChildWnd::~CMutChildWnd()
{
    // The view goes with the frame's widgets; the document must not point at it then.
    m_doc->AttachView(nullptr);
}

void CMutChildWnd::closeEvent(QCloseEvent* event)
{
    if (!m_doc->CanCloseFrame()) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
