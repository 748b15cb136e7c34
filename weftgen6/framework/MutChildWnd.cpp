#include "MutChildWnd.h"

#include "MutagFilterDoc.h"
#include "MutagView.h"
#include "Strings.h"
#include "Utils.h"
#include "ZaprinApp.h"

#include <QCloseEvent>

CMutChildWnd::CMutChildWnd(std::unique_ptr<CMutagFilterDoc> doc, QWidget* parent)
    : QMdiSubWindow(parent), m_doc(std::move(doc)), m_view(new CMutagView(m_doc.get()))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(m_view);
    m_doc->AttachView(m_view);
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
