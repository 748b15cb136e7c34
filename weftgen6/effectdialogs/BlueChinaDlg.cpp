/*
 * Edits a BlueChinaParams-style record held in m_BlueChina, with two numbers that each have a
 * slider and an edit. Each number is tied together by a buddy structure that points to the value,
 * its limits, its text and its slider. UpdateData moves data between the members and the controls:
 * false shows the members, true reads the wizard check and the two texts. Radio clicks go into the
 * record at once, while the wizard flag reaches it only in OnOK.
 */
#include "BlueChinaDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// Frame kinds 0 to 3 use ids 1313 to 1316 and hatches 0 and 1 use 1323 and 1324, so an id is
// always the first one plus the stored value.
constexpr int kFirstFrame = 1313;
constexpr int kFirstHatch = 1323;
} // namespace

CBlueChinaDlg::CBlueChinaDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Blue China Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help on decorating blue china");
    m_wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(m_wizard);

    auto* colours = new QGroupBox("Colors", this);
    auto* colourRow = new QHBoxLayout(colours);
    AddColourButton(this, colourRow, "&White", 1311, 1118, &m_BlueChina.m_crWhite);
    AddColourButton(this, colourRow, "&Blue", 1312, 1120, &m_BlueChina.m_crBlue);
    layout->addWidget(colours);

    auto* frame = new QGroupBox("Frame", this);
    auto* frameLayout = new QGridLayout(frame);
    auto* kinds = new QButtonGroup(this);
    const char* kindTexts[] = {"Rectangular", "Octagonal", "Elliptical", "None"};
    for (int k = 0; k < 4; ++k) {
        QRadioButton* r = DlgRadioButton(frame, kindTexts[k], kFirstFrame + k);
        // The index doubles as group id and stored value, so the order of the texts fixes what
        // each number in the record means.
        kinds->addButton(r, k);
        frameLayout->addWidget(r, 0, k);
    }
    m_frameSlider = DlgSlider(frame, 1320);
    m_frameEdit = DlgEdit(frame, 1318);
    frameLayout->addWidget(new QLabel("Frame Width (% of image diag.)", frame), 1, 0, 1, 4);
    frameLayout->addWidget(m_frameSlider, 2, 0, 1, 3);
    frameLayout->addWidget(m_frameEdit, 2, 3);
    layout->addWidget(frame);

    auto* density = new QGridLayout;
    m_densitySlider = DlgSlider(this, 1322);
    m_densityEdit = DlgEdit(this, 1321, 22);
    density->addWidget(new QLabel("Density", this), 0, 0);
    density->addWidget(new QLabel("Low", this), 1, 0);
    density->addWidget(m_densitySlider, 1, 1);
    density->addWidget(new QLabel("High", this), 1, 2);
    density->addWidget(m_densityEdit, 1, 3);
    layout->addLayout(density);

    auto* hatch = new QGroupBox("Hatch", this);
    auto* hatchRow = new QHBoxLayout(hatch);
    auto* geometries = new QButtonGroup(this);
    const char* hatchTexts[] = {"Diagonal", "Square"};
    for (int g = 0; g < 2; ++g) {
        QRadioButton* r = DlgRadioButton(hatch, hatchTexts[g], kFirstHatch + g);
        geometries->addButton(r, g);
        hatchRow->addWidget(r);
    }
    layout->addWidget(hatch);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // Filled only now because the structure copies the slider pointer, which must exist by then.
    // The other pointers lead to members of this dialog and stay valid as long as it does.
    m_FrameBuddy = {.pVal = &m_BlueChina.m_dFrameWidth, .min = BLUECHINA_MIN_FRAME, .max = BLUECHINA_MAX_FRAME,
                    .pcsBuddy = &m_csFrame, .pDlg = this, .pSld = m_frameSlider};
    m_DensityBuddy = {.pVal = &m_BlueChina.m_dDensity, .min = BLUECHINA_MIN_DENSITY, .max = BLUECHINA_MAX_DENSITY,
                      .pcsBuddy = &m_csDensity, .pDlg = this, .pSld = m_densitySlider};
    SetWizardCheck(m_wizard);
    connect(m_frameSlider, &QSlider::valueChanged, this, &CBlueChinaDlg::OnSliderMoved);
    connect(m_densitySlider, &QSlider::valueChanged, this, &CBlueChinaDlg::OnSliderMoved);
    // The lambda reads the buddy through the dialog when editing ends, so it works on the member
    // and not on a copy.
    connect(m_frameEdit, &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_FrameBuddy); });
    connect(m_densityEdit, &QLineEdit::editingFinished, this,
            [this] { OnKillFocusDoubleSliderBuddy(m_DensityBuddy); });
    connect(kinds, &QButtonGroup::idClicked, this, &CBlueChinaDlg::OnFrameKind);
    connect(geometries, &QButtonGroup::idClicked, this, &CBlueChinaDlg::OnHatchGeom);
    connect(buttons, &QDialogButtonBox::accepted, this, &CBlueChinaDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CBlueChinaDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// UpdateData(false) comes last because it shows m_csFrame, m_csDensity and m_bWizard, which have
// to be set up before they are shown.
void CBlueChinaDlg::OnInitDialog()
{
    InitDoubleSliderBuddy(m_FrameBuddy);
    InitDoubleSliderBuddy(m_DensityBuddy);
    m_bWizard = m_BlueChina.m_iWizardChooses;
    ApplyWizardRule();
    UpdateData(false);
}

// Saving fills only m_bWizard and the two strings; it does not touch the numbers or the radio
// choices in the record.
bool CBlueChinaDlg::UpdateData(bool save)
{
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_csFrame = m_frameEdit->text();
        m_csDensity = m_densityEdit->text();
        return true;
    }
    // Kind 2 gives 1315, the elliptical frame. The sum is made in 64 bits, so an extreme stored
    // value cannot wrap round to a valid id.
    CheckRadioButton(this, kFirstFrame, kFirstFrame + 3, kFirstFrame + int64_t(m_BlueChina.m_iFrameKind));
    CheckRadioButton(this, kFirstHatch, kFirstHatch + 1, kFirstHatch + int64_t(m_BlueChina.HatchGeom));
    m_wizard->setChecked(m_bWizard != 0);
    // Shows at most 12 characters of the text; the density below gets 22, the same number its edit
    // was created with.
    m_frameEdit->setText(m_csFrame.left(12));
    m_densityEdit->setText(m_csDensity.left(22));
    return true;
}

// Both sliders share this slot, which does not ask which one moved and simply runs both buddies.
void CBlueChinaDlg::OnSliderMoved()
{
    OnDoubleSliderScroll(m_FrameBuddy);
    OnDoubleSliderScroll(m_DensityBuddy);
}

// Stores the clicked kind first, since UpdateData(false) then sets the radio buttons from the
// record.
void CBlueChinaDlg::OnFrameKind(int kind)
{
    m_BlueChina.m_iFrameKind = kind;
    UpdateData(false);
}

void CBlueChinaDlg::OnHatchGeom(int geometry)
{
    m_BlueChina.HatchGeom = geometry;
    UpdateData(false);
}

// Reads the controls first so that m_bWizard holds the state of the check box when it is copied
// into the record.
void CBlueChinaDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    m_BlueChina.m_iWizardChooses = m_bWizard;
    accept();
}
