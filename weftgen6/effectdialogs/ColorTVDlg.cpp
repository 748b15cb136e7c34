/*
 * Shows a wizard check box and a pixel-size slider that counts in units of three pixels. The
 * values are loaded at the first show rather than in an exec override, so m_ColorTV must be set
 * before the dialog appears. Nothing goes back into the record until OnOK.
 */
#include "ColorTVDlg.h"

#include "DlgHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>

CColorTVDlg::CColorTVDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Color Television");
    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    grid->addWidget(icon, 0, 0);
    grid->addWidget(new QLabel("F1 for help in adjusting your set", this), 0, 1);
    auto* check = new QCheckBox("&Wizard Chooses", this);
    check->setObjectName("1142");
    grid->addWidget(check, 1, 0, 1, 2);
    SetWizardCheck(check);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName("1215");
    m_slider->setTickPosition(QSlider::NoTicks);
    grid->addWidget(m_slider, 2, 0, 1, 2);
    grid->addWidget(new QLabel("(small) -- pixel size -- (large)", this), 3, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(buttons, 4, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &CColorTVDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CColorTVDlg::showEvent(QShowEvent* event)
{
    // A dialog can be shown more than once; loading again would throw away a slider position the
    // user has already changed.
    if (!m_initDone)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CColorTVDlg::OnInitDialog()
{
    m_initDone = true;
    // Integer division turns pixels into slider steps. A size of 12 becomes step 4 and returns as
    // 12, while 20 becomes step 6 and returns as 18 on OK, given that both lie within the range.
    m_slider->setRange(COLORTV_MIN_PIXEL / 3, COLORTV_MAX_PIXEL / 3);
    // Set after the range, since a QSlider clamps its value to the range in force at that moment.
    m_slider->setValue(m_ColorTV.m_iPixelSize / 3);
    m_bWizard = m_ColorTV.m_iWizardChooses;
    ApplyWizardRule();
}

void CColorTVDlg::OnOK()
{
    // No check is needed first: the slider cannot leave its range.
    m_ColorTV.m_iWizardChooses = m_bWizard;
    m_ColorTV.m_iPixelSize = m_slider->value() * 3;
    accept();
}
