/*
 * Gives the controls of band b direct access to m_PopArt.m_Features[b]; kBands, m_Size, m_csSize
 * and the widget arrays share that index. Colour buttons get the address of their field, sizes go
 * through a SliderBuddy, and the slots store the patterns and the wizard flag. The OK handler
 * therefore writes no field of the record: it refreshes the working copies and accepts. exec fills
 * the lists and edits before the modal loop starts.
 */
#include "PopArtDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The controls of each band's group.
const struct BandIds {
    // Row b describes m_Features[b], so the order of the rows must be kept. editLength is the size
    // text's length in that band: 12, 12, 11 and 10 characters.
    const char* label;
    int combo, fore, foreSwatch, back, backSwatch, slider, edit, editLength;
} kBands[POPART_BANDS] = {
    {"Dark colors in original", 1329, 1331, 1341, 1330, 1342, 1343, 1347, 12},
    {"Darkish colors in original", 1333, 1334, 1014, 1332, 1122, 1344, 1348, 12},
    {"Lightish colors in original", 1336, 1337, 1018, 1335, 1124, 1345, 1349, 11},
    {"Light colors in original", 1339, 1340, 1127, 1338, 1126, 1346, 1350, 10},
};

} // namespace

CPopArtDlg::CPopArtDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Pop Art Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help with popular art");
    m_wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(m_wizard);
    auto* bands = new QGridLayout;
    for (int b = 0; b < POPART_BANDS; ++b) {
        const BandIds& ids = kBands[b];
        CPopFeature& feature = m_PopArt.m_Features[b];
        auto* box = new QGroupBox(ids.label, this);
        auto* column = new QVBoxLayout(box);
        m_shape[b] = new QComboBox(box);
        m_shape[b]->setObjectName(QString::number(ids.combo));
        column->addWidget(m_shape[b]);
        auto* fore = new QHBoxLayout;
        AddColourButton(this, fore, "Fore", ids.fore, ids.foreSwatch, &feature.m_crFore);
        column->addLayout(fore);
        auto* back = new QHBoxLayout;
        AddColourButton(this, back, "Back", ids.back, ids.backSwatch, &feature.m_crBack);
        column->addLayout(back);
        column->addWidget(new QLabel("Size", box));
        auto* size = new QHBoxLayout;
        m_slider[b] = DlgSlider(box, ids.slider);
        m_edit[b] = DlgEdit(box, ids.edit, ids.editLength);
        size->addWidget(m_slider[b]);
        size->addWidget(m_edit[b]);
        column->addLayout(size);
        // Fills a two by two grid row by row: band 1 goes to row 0, column 1 and band 2 to row 1,
        // column 0.
        bands->addWidget(box, b / 2, b % 2);
        m_Size[b] = {.pVal = &feature.m_dSize, .min = POPART_MIN_SIZE, .max = POPART_MAX_SIZE,
                     .pcsBuddy = &m_csSize[b], .pDlg = this, .pSld = m_slider[b]};
        connect(m_slider[b], &QSlider::valueChanged, this, &CPopArtDlg::OnSliderMoved);
        connect(m_edit[b], &QLineEdit::editingFinished, this, [this, b] { OnKillFocusDoubleSliderBuddy(m_Size[b]); });
        // activated comes only from a choice by the user, not from setCurrentIndex, so filling the
        // list can't store a pattern.
        connect(m_shape[b], &QComboBox::activated, this, [this, b] { OnShapeChanged(b); });
    }
    layout->addLayout(bands);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    SetWizardCheck(m_wizard);
    connect(m_wizard, &QCheckBox::clicked, this, &CPopArtDlg::OnWizard);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        UpdateData(true);
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CPopArtDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CPopArtDlg::OnInitDialog()
{
    m_bWizard = m_PopArt.m_iWizardChooses;
    for (int b = 0; b < POPART_BANDS; ++b) {
        const QSignalBlocker block(m_shape[b]);
        // Cleared first because exec can run again on the same dialog and would otherwise append
        // the three names a second time.
        m_shape[b]->clear();
        m_shape[b]->addItems({"Dots", "Left Stripes", "Right Stripes"});
        // Uses the stored geometry as a list position, so the order of the names must agree with
        // the values of the POP_ constants, although OnShapeChanged goes by the first letter.
        m_shape[b]->setCurrentIndex(m_PopArt.m_Features[b].m_iGeometry);
        InitDoubleSliderBuddy(m_Size[b]);
    }
    UpdateData(false);
    ApplyWizardRule();
}

bool CPopArtDlg::UpdateData(bool save)
{
    // Text is cut to the band's length on its way to the edit: in the last band "12.3456789012"
    // shows as "12.3456789".
    for (int b = 0; b < POPART_BANDS; ++b) {
        if (save)
            m_csSize[b] = m_edit[b]->text();
        else
            m_edit[b]->setText(m_csSize[b].left(kBands[b].editLength));
    }
    if (save)
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
    else
        m_wizard->setChecked(m_bWizard != 0);
    return true;
}

void CPopArtDlg::OnSliderMoved()
{
    // The slot isn't told which slider moved, so it runs all four buddies.
    for (SliderBuddy& b : m_Size)
        OnDoubleSliderScroll(b);
}

void CPopArtDlg::OnShapeChanged(int band)
{
    // Index -1 means nothing is selected; the record then keeps its pattern.
    if (m_shape[band]->currentIndex() < 0)
        return;
    const QString text = m_shape[band]->currentText();
    // The first letter picks the pattern, "Left Stripes" giving L, so the names must begin with
    // different letters. Empty text becomes 0 and ends in the alert, with the record unchanged.
    const char16_t first = text.isEmpty() ? u'\0' : text.front().unicode();
    switch (first) {
    case u'D':
        m_PopArt.m_Features[band].m_iGeometry = POP_DOTS;
        break;
    case u'L':
        m_PopArt.m_Features[band].m_iGeometry = POP_LEFT_STRIPES;
        break;
    case u'R':
        m_PopArt.m_Features[band].m_iGeometry = POP_RIGHT_STRIPES;
        break;
    default:
        AlertBox("Combo Box Text = %s", text.toUtf8().constData());
        break;
    }
}

void CPopArtDlg::OnWizard()
{
    // The box writes the record at once; there is no OK handler of its own.
    m_PopArt.m_iWizardChooses = m_bWizard;
}
