/*
 * Builds and runs a dialog for one floating value and the wizard flag. m_SizeBuddy links the
 * slider, the text m_csSize and the record's feature size, and the shared slider functions do the
 * conversion and clamping. They call back into UpdateData(), which here only carries text between
 * the edit and m_csSize. exec() has to go through OnInitDialog(), since that is where the slider
 * gets its range and position.
 */
#include "CubistDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CCubistDlg::CCubistDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Cubist Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help with Cubist art");
    QCheckBox* wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(wizard);
    auto* grid = new QGridLayout;
    m_slider = DlgSlider(this, 1348);
    m_edit = DlgEdit(this, 1349, 11);
    grid->addWidget(new QLabel("Feature size (% of diagonal)", this), 0, 0, 1, 2);
    grid->addWidget(m_slider, 1, 0);
    grid->addWidget(m_edit, 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // Filled only after m_slider exists, because ImOk() refuses a null slider. The fields left
    // out, such as the format and bVertical, keep their defaults.
    m_SizeBuddy = {.pVal = &m_Cubist.m_dFeatureSize, .min = CUBIST_MIN_FEATURE, .max = CUBIST_MAX_FEATURE,
                   .pcsBuddy = &m_csSize, .pDlg = this, .pSld = m_slider};
    SetWizardCheck(wizard);
    // No OK of its own: the controls write the record at once.
    connect(wizard, &QCheckBox::clicked, this, [this] { m_Cubist.m_iWizardChooses = m_bWizard; });
    connect(m_slider, &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_SizeBuddy); });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_SizeBuddy); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (UpdateData(true))
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CCubistDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CCubistDlg::OnInitDialog()
{
    InitDoubleSliderBuddy(m_SizeBuddy);
    m_bWizard = m_Cubist.m_iWizardChooses;
    UpdateData(false);
    ApplyWizardRule();
}

bool CCubistDlg::UpdateData(bool save)
{
    // No parsing happens here, so this cannot fail; OnKillFocusDoubleSliderBuddy() turns the text
    // into a number.
    if (save)
        m_csSize = m_edit->text().left(11);
    else
        m_edit->setText(m_csSize.left(11));
    return true;
}
