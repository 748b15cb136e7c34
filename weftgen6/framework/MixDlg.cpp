/*
 * Edits the mix parameters of one idea in public members, which the caller fills before exec() and
 * reads back after Accepted. exec() copies the members into the controls; from then on the slider
 * and edit handlers write changes back into the members while the dialog is still open. For that
 * reason a caller must ignore the members after Cancel. Both accepting buttons validate the number
 * fields through UpdateData and differ in the value they leave in m_bApplyNow.
 */
#include "MixDlg.h"

#include "DataExchange.h"
#include "HsvSelDlg.h"
#include "Mixer.h"
#include "Utils.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

const ui::RangeMessage kRange{QString::fromUtf8(kProgramCaption), QObject::tr("Please enter an integer between %1 and %2.")};

// The range 1 to 99 matches the limits that UpdateData and the edit handlers pass on, so a slider
// cannot stand at 0 or 100.
QSlider* PercentSlider(QWidget* parent, const char* name)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    s->setRange(1, 99);
    return s;
}

} // namespace

CMixDlg::CMixDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Mix Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_types = new QComboBox(this);
    m_types->setObjectName("1392");
    // Items are added in type order, so a row's index equals its mix type; exec() relies on this
    // when it selects the current row.
    for (int t = 0; t < kMixTypeCount; ++t)
        m_types->addItem(QString::fromStdString(GetMixTypeDesc(t)));
    m_percentSlider = PercentSlider(this, "1099");
    m_sharpSlider = PercentSlider(this, "1261");
    m_percentEdit = new QLineEdit(this);
    m_percentEdit->setObjectName("1101");
    m_sharpEdit = new QLineEdit(this);
    m_sharpEdit->setObjectName("1265");
    m_prompt = new QLabel(this);
    m_prompt->setObjectName("1102");
    m_hsv = new QPushButton(tr("HSV Advanced Selection..."), this);
    m_hsv->setObjectName("1134");
    grid->addWidget(new QLabel(tr("Mix Type"), this), 0, 0);
    grid->addWidget(m_types, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Original Image Visible"), this), 1, 0);
    grid->addWidget(m_percentSlider, 1, 1);
    grid->addWidget(m_percentEdit, 1, 2);
    grid->addWidget(m_prompt, 2, 0);
    grid->addWidget(m_sharpSlider, 2, 1);
    grid->addWidget(m_sharpEdit, 2, 2);
    grid->addWidget(m_hsv, 3, 1);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(tr("F1 for help on mixing"), this));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* set = buttons->addButton(tr("Set"), QDialogButtonBox::AcceptRole);
    QPushButton* now = buttons->addButton(tr("Apply &Now"), QDialogButtonBox::ApplyRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    set->setDefault(true);
    layout->addWidget(buttons);
    // The accepting buttons are wired one by one, not through the box's accepted signal, so that
    // the dialog closes only after their handlers have validated the fields.
    connect(set, &QPushButton::clicked, this, &CMixDlg::OnSet);
    connect(now, &QPushButton::clicked, this, &CMixDlg::OnApplyNow);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // activated fires for a choice by the user but not for setCurrentIndex, so exec() can preset
    // the row without running OnSelectType.
    connect(m_types, &QComboBox::activated, this, &CMixDlg::OnSelectType);
    connect(m_percentSlider, &QSlider::valueChanged, this, &CMixDlg::OnSliderMoved);
    connect(m_sharpSlider, &QSlider::valueChanged, this, &CMixDlg::OnSliderMoved);
    connect(m_percentEdit, &QLineEdit::editingFinished, this, &CMixDlg::OnKillFocusPercent);
    connect(m_sharpEdit, &QLineEdit::editingFinished, this, &CMixDlg::OnKillFocusSharpness);
    connect(m_hsv, &QPushButton::clicked, this, &CMixDlg::OnHsvButton);
}

// The picture is borrowed and must outlive the dialog. Null is reported but still stored;
// OnHsvButton then leaves out the preview.
void CMixDlg::SetupDCs(const CDADC* original)
{
    if (!original)
        AlertBox("ERRORE,pOrg==NULL in CMixDlg::SetupDCs");
    m_pOrig = original;
}

int CMixDlg::exec()
{
    {
        // Without the blockers the first setValue would run OnSliderMoved, which reads both
        // sliders. With a percent of 70 and a sharpness of 40, setting 70 would overwrite the
        // sharpness with the other slider's old position before 40 was loaded.
        const QSignalBlocker a(m_percentSlider), b(m_sharpSlider);
        m_percentSlider->setValue(m_iPercentOrig);
        m_sharpSlider->setValue(int(m_uMixSharpness));
    }
    m_types->setCurrentIndex(m_iMixType >= 0 && m_iMixType < kMixTypeCount ? m_iMixType : 0);
    UpdateData(false);
    EnableByType();
    return QDialog::exec();
}

bool CMixDlg::UpdateData(bool save)
{
    if (!ui::ExchangeInt(m_percentEdit, m_iPercentOrig, save, 1, 99, kRange))
        return false;
    // The exchange works on an int while the member is unsigned, so a local carries the value and
    // is stored once the exchange has succeeded.
    int sharp = int(m_uMixSharpness);
    if (!ui::ExchangeInt(m_sharpEdit, sharp, save, 1, 99, kRange))
        return false;
    m_uMixSharpness = unsigned(sharp);
    return true;
}

// Type 1 enables the percent pair, types 2 to 11 both pairs, type 12 just the colour button, and
// type 0 none of them. Call it after each change of m_iMixType.
void CMixDlg::EnableByType()
{
    const bool percent = m_iMixType >= 1 && m_iMixType <= 11;
    const bool sharp = m_iMixType >= 2 && m_iMixType <= 11;
    m_percentSlider->setEnabled(percent);
    m_percentEdit->setEnabled(percent);
    m_sharpSlider->setEnabled(sharp);
    m_sharpEdit->setEnabled(sharp);
    m_hsv->setEnabled(m_iMixType == 12);
    if (m_iMixType == 1)
        SetControlTxt(this, "1102", "%% of original");
    else if (m_iMixType == 12)
        SetControlTxt(this, "1102", "%s", "");
    else
        SetControlTxt(this, "1102", "mix sharpness(%%)");
}

void CMixDlg::OnSelectType(int index)
{
    if (index < 0) {
        AlertBox("Could not get string selection");
        return;
    }
    m_iMixType = GetMixTypeFromDesc(m_types->itemText(index).toStdString());
    EnableByType();
}

// Serves both sliders and therefore refreshes both values. setText does not emit editingFinished,
// so the edit handlers are not triggered in return.
void CMixDlg::OnSliderMoved()
{
    m_iPercentOrig = m_percentSlider->value();
    m_uMixSharpness = unsigned(m_sharpSlider->value());
    m_percentEdit->setText(QString::number(m_iPercentOrig));
    m_sharpEdit->setText(QString::number(m_uMixSharpness));
}

void CMixDlg::OnKillFocusPercent()
{
    // The full int range is accepted here because the limits 1 and 99 go to the slider helper
    // below. Text that gives no number keeps the previous percent, which is then written back to
    // the field.
    if (const auto v = ui::IntInRange(m_percentEdit->text(), INT32_MIN, INT32_MAX))
        m_iPercentOrig = *v;
    OnKillFocusSliderIntBuddy(m_iPercentOrig, nullptr, nullptr, m_percentSlider, 1, 99, false);
    m_percentEdit->setText(QString::number(m_iPercentOrig));
}

void CMixDlg::OnKillFocusSharpness()
{
    // The lower bound is 0 because of the cast to unsigned: -5 would become a huge number. It
    // gives no value instead, and the previous sharpness stays.
    if (const auto v = ui::IntInRange(m_sharpEdit->text(), 0, INT32_MAX))
        m_uMixSharpness = unsigned(*v);
    OnKillFocusSliderUIntBuddy(m_uMixSharpness, nullptr, nullptr, m_sharpSlider, 1, 99, false);
    m_sharpEdit->setText(QString::number(m_uMixSharpness));
}

void CMixDlg::OnHsvButton()
{
    // The mix's own colour: the one the mix by closeness measures against,
    // chosen over a small copy of the original as for the idea's selection.
    CHsvSelDlg dlg(this);
    dlg.m_Hsv = m_Hsv;
    if (m_pOrig)
        dlg.SetupPreviewOf(m_pOrig);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_Hsv = dlg.m_Hsv;
    // Apply Now there means drawing with the new colour at once.
    if (dlg.m_bApplyNow)
        OnApplyNow();
}

void CMixDlg::OnSet()
{
    if (!UpdateData(true))
        return;
    m_bApplyNow = 0;
    accept();
}

// Closes with the same Accepted result as OnSet, so the caller has to look at m_bApplyNow to know
// whether to draw. After a failed validation the dialog stays open.
void CMixDlg::OnApplyNow()
{
    if (!UpdateData(true))
        return;
    m_bApplyNow = 1;
    accept();
}
