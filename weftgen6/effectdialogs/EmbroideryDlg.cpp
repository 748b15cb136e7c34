/*
 * Runs the embroidery settings on a copy of the values held in the controls. OnInitDialog loads
 * the sliders, the wizard flag and the border flag from m_Embroidery, and OnOK writes them back,
 * so Cancel drops those changes. The thread colour and the cloth's background are edited in the
 * record itself and keep their changes even after Cancel.
 */
#include "EmbroideryDlg.h"

#include "BackgroundDlg.h"
#include "DlgControls.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

CEmbroideryDlg::CEmbroideryDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Embroidery settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help on embroidering");
    auto* check = new QCheckBox("&Wizard Chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    // Adds a slider with its caption centred below and returns the slider, so the caller can keep
    // it for loading and saving.
    const auto row = [&](const char* id, int lo, int hi, const char* label) {
        QSlider* slider = DlgSlider(this, id, lo, hi);
        layout->addWidget(slider);
        layout->addWidget(new QLabel(label, this), 0, Qt::AlignHCenter);
        return slider;
    };
    m_detail = row("1215", EMBROIDERY_MIN_STITCHES, EMBROIDERY_MAX_STITCHES, "(coarse) -- detail -- (fine)");
    m_coverage = row("1258", EMBROIDERY_MIN_COVERAGE, EMBROIDERY_MAX_COVERAGE, "(min) -- Coverage -- (max)");
    m_age = row("1259", EMBROIDERY_MIN_AGE, EMBROIDERY_MAX_AGE, "(new) -- Age -- (old)");
    m_bordered = new QCheckBox("Bordered", this);
    m_bordered->setObjectName("1286");
    layout->addWidget(m_bordered);

    auto* colours = new QGroupBox("Colors", this);
    auto* colourLayout = new QVBoxLayout(colours);
    AddColourButton(colourLayout, this, "&Thread", "1117", "1118", &m_Embroidery.m_crThread);
    auto* cloth = new QHBoxLayout;
    QPushButton* background = DlgPushButton(this, "&Backgnd", "1119");
    cloth->addWidget(background);
    cloth->addWidget(new CPaintedFrame(this, "1120", QSize(64, 32), [this](QWidget*) {
        DrawBackgroundInDlgItem(m_Embroidery.m_Background, this, "1120");
    }));
    colourLayout->addLayout(cloth);
    layout->addWidget(colours);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // The member is flipped, not read from the box, so the two must start out equal; OnInitDialog
    // sees to that.
    connect(m_bordered, &QCheckBox::clicked, this, [this] { m_bBordered = !m_bBordered; });
    connect(background, &QPushButton::clicked, this, &CEmbroideryDlg::OnBackground);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEmbroideryDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CEmbroideryDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CEmbroideryDlg::OnInitDialog()
{
    // The limit is applied while the value is still unsigned. 4000000000 converted to int first
    // would turn negative and push the slider to its low end instead of its high one.
    m_detail->setValue(int(std::min<uint32_t>(m_Embroidery.m_uStitchesAcross, EMBROIDERY_MAX_STITCHES)));
    m_coverage->setValue(m_Embroidery.m_iCoverage);
    m_age->setValue(m_Embroidery.m_iAge);
    m_bWizard = m_Embroidery.m_iWizardChooses;
    // Reduces the flag to 0 or 1. setChecked does not emit clicked, so the next line does not flip
    // the member again.
    m_bBordered = m_Embroidery.m_bBordered != 0;
    m_bordered->setChecked(m_bBordered);
    ApplyWizardRule();
}

void CEmbroideryDlg::OnBackground()
{
    if (RunBackgroundDesigner(m_Embroidery.m_Background, this))
        update();
}

// There is no typed text to check, so this saves and accepts without a way to refuse. A recorded
// value that the slider had to clamp is saved as clamped.
void CEmbroideryDlg::OnOK()
{
    m_Embroidery.m_uStitchesAcross = uint32_t(m_detail->value());
    m_Embroidery.m_iCoverage = m_coverage->value();
    m_Embroidery.m_iAge = m_age->value();
    m_Embroidery.m_iWizardChooses = m_bWizard;
    m_Embroidery.m_bBordered = m_bBordered;
    accept();
}
