/*
 * Implements the wizard rule shared by the effect dialogs, and the small helpers that build and
 * paint their controls. A derived dialog registers its check box once with SetWizardCheck, loads
 * m_bWizard from its record and calls ApplyWizardRule. After that each click inverts the value and
 * applies the rule again. The helpers name controls by id, which is how CheckRadioButton finds
 * them.
 */
#include "XformDlg.h"

#include "DlgHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPainter>

namespace {

// Only a button placed directly in a QDialogButtonBox with an accept or reject role counts.
// Buttons with other roles in such a box follow the wizard rule.
bool ClosesTheDialog(QAbstractButton* button)
{
    auto* box = qobject_cast<QDialogButtonBox*>(button->parentWidget());
    if (!box)
        return false;
    const QDialogButtonBox::ButtonRole role = box->buttonRole(button);
    return role == QDialogButtonBox::AcceptRole || role == QDialogButtonBox::RejectRole;
}

// Labels, group boxes and painted frames are not inputs, so the rule leaves them enabled.
bool IsInput(QWidget* w)
{
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w);
}

} // namespace

CXformDlg::CXformDlg(QWidget* parent) : QDialog(parent) {}

void CXformDlg::SetWizardCheck(QCheckBox* check)
{
    m_wizardCheck = check;
    // clicked comes from the user and not from setChecked, so ApplyWizardRule can set the box
    // without calling back into OnWizardClicked.
    connect(check, &QCheckBox::clicked, this, &CXformDlg::OnWizardClicked);
}

void CXformDlg::OnWizardClicked()
{
    // The stored value decides, not the box: it is inverted here and the box is then set to match,
    // so the two cannot drift apart.
    m_bWizard = m_bWizard ? 0 : 1;
    ApplyWizardRule();
}

void CXformDlg::ApplyWizardRule()
{
    if (m_wizardCheck)
        m_wizardCheck->setChecked(m_bWizard != 0);
    // The search covers nested children, such as buttons in group boxes. Controls created later
    // are not touched until the next call.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w == m_wizardCheck || !IsInput(w))
            continue;
        // A line edit inside a spin box or combo box follows its owner.
        if (qobject_cast<QLineEdit*>(w) && w->parentWidget() && IsInput(w->parentWidget()))
            continue;
        // OK and Cancel stay enabled so that the user can still leave the dialog while the wizard
        // is on.
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && ClosesTheDialog(b))
            continue;
        w->setEnabled(m_bWizard == 0);
    }
}

CPaintedFrame::CPaintedFrame(QWidget* parent, const char* id, QSize size, std::function<void(QWidget*)> paint)
    : QFrame(parent), m_paint(std::move(paint))
{
    setObjectName(id);
    setFrameShape(QFrame::Box);
    setFixedSize(size);
}

void CPaintedFrame::paintEvent(QPaintEvent* event)
{
    // The base class draws the frame first; the callback then paints over it and can open its own
    // QPainter.
    QFrame::paintEvent(event);
    if (m_paint)
        m_paint(this);
}

void PaintColorRect(QWidget* control, COLORREF colour)
{
    QPainter painter(control);
    painter.fillRect(ColorRectFor(control->rect()), QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
}

QPushButton* DlgPushButton(QWidget* parent, const char* text, const char* id)
{
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(id);
    // Qt makes push buttons in a dialog auto-default, so Enter in an edit could otherwise press
    // this one.
    b->setAutoDefault(false);
    return b;
}

QRadioButton* DlgRadioButton(QWidget* parent, const char* text, int id)
{
    auto* r = new QRadioButton(QString::fromUtf8(text), parent);
    r->setObjectName(QString::number(id));
    return r;
}

void AddHintRow(QBoxLayout* layout, QWidget* dialog, const char* hint)
{
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(dialog);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    row->addWidget(icon);
    row->addWidget(new QLabel(QString::fromUtf8(hint), dialog), 1);
    layout->addLayout(row);
}

void CheckRadioButton(QWidget* dialog, int first, int last, int64_t checked)
{
    for (int id = first; id <= last; ++id) {
        auto* r = dialog->findChild<QAbstractButton*>(QString::number(id));
        if (!r)
            continue;
        // Exclusive groups refuse to clear their last checked button.
        QButtonGroup* group = r->group();
        if (group)
            group->setExclusive(false);
        // Buttons are set one at a time with exclusivity off. With 1070 checked and 1068 wanted,
        // both are checked for a moment until the loop reaches 1070 and clears it. The comparison
        // is in 64 bits, so a large id cannot wrap round to a valid one. No click signal is sent.
        r->setChecked(id == checked);
        if (group)
            group->setExclusive(true);
    }
}
