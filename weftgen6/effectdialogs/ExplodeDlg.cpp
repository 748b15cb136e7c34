/*
 * Runs the explosion settings with two kinds of state. The wizard and image flags, the trace count
 * and the gravity have working members that OnOK copies to m_Explode, while the length, the width,
 * both colours and the background are tied to the record directly. OnInitDialog loads the working
 * members, then the controls. After that the slots change members and call Enable or
 * UpdateData(false) to make the controls follow.
 */
#include "ExplodeDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// A group box holding one slider and its edit.
QGroupBox* SliderGroup(QWidget* dialog, const char* title, int sliderId, int editId, int maxLength)
{
    auto* box = new QGroupBox(title, dialog);
    auto* row = new QHBoxLayout(box);
    // The layout moves both controls into the box, though they are created on the dialog. Slider()
    // and Edit() still find them, since findChild searches nested children too. The stretch of 1
    // gives spare width to the slider.
    row->addWidget(DlgSlider(dialog, sliderId), 1);
    row->addWidget(DlgEdit(dialog, editId, maxLength));
    return box;
}

} // namespace

CExplodeDlg::CExplodeDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Explode Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on this dialog");
    m_wizard = DlgCheckBox(this, "&Wizard Chooses", 1142);
    layout->addWidget(m_wizard);
    auto* colours = new QHBoxLayout;
    m_startFromImage = DlgCheckBox(this, "Start from Image", 1143);
    colours->addWidget(m_startFromImage);
    AddColourButton(this, colours, "Start Color", 1224, 1225, &m_Explode.m_crStart);
    colours->addSpacing(12);
    m_endFromImage = DlgCheckBox(this, "End from Image", 1144);
    colours->addWidget(m_endFromImage);
    AddColourButton(this, colours, "End Color", 1226, 1227, &m_Explode.m_crEnd);
    layout->addLayout(colours);
    layout->addWidget(SliderGroup(this, "Number of traces", 1228, 1229, 12));
    layout->addWidget(SliderGroup(this, "Trace length", 1230, 1231, 12));
    layout->addWidget(SliderGroup(this, "Trace ending width", 1232, 1233, 6));
    layout->addWidget(SliderGroup(this, "Gravity effect", 1234, 1235, 12));
    // UpdateData(false) calls Enable as well, so a change of radio also updates the designer
    // button.
    m_background = MakeBackgroundGroup(this, &m_Explode.m_Background, "Colors", "Image", "Select colors...",
                                       [this] { UpdateData(false); });
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // pVal points into m_Explode, so these two values need no copy in OnOK. The sliders must
    // already exist, because Slider() looks them up here.
    m_LengthBuddy = {.pVal = &m_Explode.m_dTraceLength, .min = EXPLODE_MIN_LENGTH, .max = EXPLODE_MAX_LENGTH,
                     .pcsBuddy = &m_csLength, .pDlg = this, .pSld = Slider(1230)};
    m_WidthBuddy = {.pVal = &m_Explode.m_dEndWidth, .min = EXPLODE_MIN_WIDTH, .max = EXPLODE_MAX_WIDTH,
                    .pcsBuddy = &m_csWidth, .pDlg = this, .pSld = Slider(1232)};
    SetWizardCheck(m_wizard);
    connect(m_wizard, &QCheckBox::clicked, this, &CExplodeDlg::Enable);
    // Flips the member instead of reading the box; Enable then sets the box from the member, which
    // keeps both equal.
    connect(m_startFromImage, &QCheckBox::clicked, this, [this] {
        m_bStartFromImage = m_bStartFromImage ? 0 : 1;
        Enable();
    });
    connect(m_endFromImage, &QCheckBox::clicked, this, [this] {
        m_bEndFromImage = m_bEndFromImage ? 0 : 1;
        Enable();
    });
    for (int id : {1228, 1230, 1232, 1234})
        connect(Slider(id), &QSlider::valueChanged, this, &CExplodeDlg::OnSliderMoved);
    connect(Edit(1229), &QLineEdit::editingFinished, this, &CExplodeDlg::OnKillFocusTraces);
    connect(Edit(1235), &QLineEdit::editingFinished, this, &CExplodeDlg::OnKillFocusGravity);
    connect(Edit(1231), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_LengthBuddy); });
    connect(Edit(1233), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_WidthBuddy); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CExplodeDlg::OnOK);
    // Cancel drops the flags held in the working members, but colours and background already
    // changed in m_Explode stay changed.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CExplodeDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QAbstractButton* CExplodeDlg::Button(int id) const
{
    // Searching by the common base class finds push buttons and check boxes alike; an id without a
    // button gives null.
    return findChild<QAbstractButton*>(QString::number(id));
}

QSlider* CExplodeDlg::Slider(int id) const
{
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CExplodeDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

void CExplodeDlg::OnInitDialog()
{
    m_bWizard = m_Explode.m_iWizardChooses;
    m_bStartFromImage = m_Explode.m_bStartFromImage != 0;
    m_bEndFromImage = m_Explode.m_bEndFromImage != 0;
    m_iTraces = m_Explode.m_iTraces;
    m_iGravity = m_Explode.m_iGravity;
    {
        // Both sliders are connected to OnSliderMoved, which reads them together. Without the
        // blockers, setting the traces would overwrite m_iGravity with the gravity slider's old
        // position before it is used below.
        const QSignalBlocker a(Slider(1228)), b(Slider(1234));
        Slider(1228)->setRange(EXPLODE_MIN_TRACES, EXPLODE_MAX_TRACES);
        Slider(1228)->setValue(m_iTraces);
        Slider(1234)->setRange(0, 100);
        Slider(1234)->setValue(m_iGravity);
    }
    InitDoubleSliderBuddy(m_LengthBuddy);
    InitDoubleSliderBuddy(m_WidthBuddy);
    // Comes last, since it shows what the lines above have loaded.
    UpdateData(false);
}

void CExplodeDlg::Enable()
{
    // The wizard rule goes first, and the finer rules below apply just when the wizard is off. An
    // end taken from the image needs no colour: with start flag 1 and end flag 0, button 1224 is
    // disabled and 1226 enabled.
    ApplyWizardRule();
    m_startFromImage->setChecked(m_bStartFromImage != 0);
    m_endFromImage->setChecked(m_bEndFromImage != 0);
    if (m_bWizard)
        return;
    Button(1224)->setEnabled(!m_bStartFromImage);
    Button(1226)->setEnabled(!m_bEndFromImage);
    m_background.designer->setEnabled(!m_Explode.m_Background.m_bUseOriginal);
}

bool CExplodeDlg::UpdateData(bool save)
{
    // Saving fills the working members and leaves the copy to the record to OnOK. The flags and
    // texts are taken before the numbers are checked, so they are updated even when the result is
    // false.
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_bStartFromImage = m_startFromImage->isChecked() ? 1 : 0;
        m_bEndFromImage = m_endFromImage->isChecked() ? 1 : 0;
        m_csLength = Edit(1231)->text();
        m_csWidth = Edit(1233)->text();
        // If the traces are refused, the gravity is not read.
        return ui::ExchangeInt(Edit(1229), m_iTraces, true, 100, 30000, IntRangeMessage()) &&
               ui::ExchangeInt(Edit(1235), m_iGravity, true, 0, 100, IntRangeMessage());
    }
    ShowBackgroundChoice(m_background, m_Explode.m_Background);
    Enable();
    ui::ExchangeInt(Edit(1229), m_iTraces, false, 100, 30000, IntRangeMessage());
    ui::ExchangeInt(Edit(1235), m_iGravity, false, 0, 100, IntRangeMessage());
    // The cuts equal the edits' maximum lengths, 12 and 6 characters.
    Edit(1231)->setText(m_csLength.left(12));
    Edit(1233)->setText(m_csWidth.left(6));
    return true;
}

// Reads all four sliders, whichever moved. Traces and gravity go to the working members alone and
// reach the record in OnOK; UpdateData(false) then shows the new numbers in the edits.
void CExplodeDlg::OnSliderMoved()
{
    m_iTraces = Slider(1228)->value();
    m_iGravity = Slider(1234)->value();
    OnDoubleSliderScroll(m_LengthBuddy);
    OnDoubleSliderScroll(m_WidthBuddy);
    UpdateData(false);
}

void CExplodeDlg::OnKillFocusTraces()
{
    // The helper gets both the working member and the record's field, so unlike a slider move this
    // path has access to the record before OK. The last argument marks the slider as horizontal.
    OnKillFocusSliderIntBuddy(m_iTraces, &m_Explode.m_iTraces, this, Slider(1228), EXPLODE_MIN_TRACES,
                              EXPLODE_MAX_TRACES, false);
}

void CExplodeDlg::OnKillFocusGravity()
{
    OnKillFocusSliderIntBuddy(m_iGravity, &m_Explode.m_iGravity, this, Slider(1234), 0, 100, false);
}

void CExplodeDlg::OnOK()
{
    // A refused number keeps the dialog open and leaves the five fields below as they were.
    if (!UpdateData(true))
        return;
    m_Explode.m_iWizardChooses = m_bWizard;
    m_Explode.m_bStartFromImage = m_bStartFromImage;
    m_Explode.m_bEndFromImage = m_bEndFromImage;
    m_Explode.m_iTraces = m_iTraces;
    m_Explode.m_iGravity = m_iGravity;
    accept();
}
