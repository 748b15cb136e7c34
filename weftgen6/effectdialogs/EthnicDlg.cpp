/*
 * Lets the user set the repeats, power, pattern and palette of an ethnic design. The three numbers
 * live in slider and edit pairs until OnOK has checked them and copies them to m_Ethnic. The
 * pattern and the colours go into the record as soon as they are picked, so Cancel does not take
 * them back. OnInitDialog must run before the dialog is shown, because it fills the pattern list
 * and the pairs.
 */
#include "EthnicDlg.h"

#include "DlgHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QLineEdit>
#include <QVBoxLayout>

CEthnicDlg::CEthnicDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Ethnic Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help ethnic patterns");
    auto* check = new QCheckBox("&Wizard chooses", this);
    check->setObjectName("1142");
    layout->addWidget(check);
    SetWizardCheck(check);

    auto* grid = new QGridLayout;
    m_across = new IntSliderEdit(this, "1408", "1090", int(ETHNIC_MIN_REPEATS), int(ETHNIC_MAX_REPEATS));
    m_down = new IntSliderEdit(this, "1409", "1091", int(ETHNIC_MIN_REPEATS), int(ETHNIC_MAX_REPEATS));
    m_power = new IntSliderEdit(this, "1410", "1092", int(ETHNIC_MIN_POWER), int(ETHNIC_MAX_POWER));
    const struct {
        const char* label;
        IntSliderEdit* pair;
    } rows[] = {{"Horizontal Repeats", m_across}, {"Vertical Repeats", m_down}, {"Pattern Power", m_power}};
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(r.label, this), row, 0);
        grid->addWidget(r.pair->slider, row, 1);
        grid->addWidget(r.pair->edit, row, 2);
        ++row;
    }
    m_patterns = new QComboBox(this);
    m_patterns->setObjectName("1411");
    // After the loop row is 3, the first free line below the three pairs.
    grid->addWidget(new QLabel("Pattern", this), row, 0);
    grid->addWidget(m_patterns, row, 1, 1, 2);
    layout->addLayout(grid);

    // The frame gets the record's own colour array, so a colour changed there shows at the next
    // repaint.
    m_palette = new CPaletteFrame(this, "1390", QSize(200, 120), m_Ethnic.m_crColours, ETHNIC_COLOURS, 5,
                                  [this](int index) { OnPaletteDoubleClick(index); });
    layout->addWidget(m_palette, 0, Qt::AlignHCenter);
    auto* hint = new QLabel("Double click on color to change it", this);
    hint->setObjectName("1391");
    layout->addWidget(hint);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(m_patterns, &QComboBox::currentIndexChanged, this, &CEthnicDlg::OnPatternChanged);
    // The hint has its own slot beside the wizard rule; it reads m_bWizard, so SetWizardCheck must
    // stay connected earlier.
    connect(check, &QCheckBox::clicked, this, [this, hint] { hint->setEnabled(m_bWizard == 0); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CEthnicDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CEthnicDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CEthnicDlg::OnInitDialog()
{
    m_across->Set(int(m_Ethnic.m_uHorizontalRepeats));
    m_down->Set(int(m_Ethnic.m_uVerticalRepeats));
    m_power->Set(int(m_Ethnic.m_uPatternPower));
    {
        // Clearing and filling move the current index. Unblocked, OnPatternChanged would raise its
        // alert at index -1, or store the first pattern over m_iPattern before the selection below
        // reads it.
        const QSignalBlocker block(m_patterns);
        m_patterns->clear();
        for (int p = 0; p < ETHNIC_PATTERNS; ++p)
            m_patterns->addItem(QString::fromUtf8(GetEthPatDesc(p)));
        // Selects by text, as OnPatternChanged reads by text, so list position and pattern number
        // need not agree. An unknown text gives -1, which leaves nothing selected.
        m_patterns->setCurrentIndex(m_patterns->findText(QString::fromUtf8(GetEthPatDesc(m_Ethnic.m_iPattern))));
    }
    m_bWizard = m_Ethnic.m_iWizardChooses;
    ApplyWizardRule();
    // The hint about the palette follows the rule too.
    findChild<QWidget*>("1391")->setEnabled(m_bWizard == 0);
}

void CEthnicDlg::OnPatternChanged()
{
    if (m_patterns->currentIndex() < 0) {
        AlertBox("Could not get string selection");
        return;
    }
    m_Ethnic.m_iPattern = GetEthPatFromDesc(m_patterns->currentText().toUtf8().constData());
}

void CEthnicDlg::OnPaletteDoubleClick(int index)
{
    // Tested before the index, so under the wizard a double click outside the cells also brings
    // the message.
    if (m_bWizard) {
        AlertBox("Uncheck the \"Wizard chooses\" box if\nyou want to choose colors.");
        return;
    }
    if (index < 0 || index >= ETHNIC_COLOURS)
        return;
    if (ChooseColorDlg(m_Ethnic.m_crColours[index], this))
        update();
}

void CEthnicDlg::OnOK()
{
    // Checking stops at the first pair refused, and nothing is written until all three pass. The
    // lower limit of 0 matters for the casts below: -1 as unsigned would become 4294967295.
    if (!m_across->Validate(0, 1000) || !m_down->Validate(0, 1000) || !m_power->Validate(0, 1000))
        return;
    m_Ethnic.m_uHorizontalRepeats = unsigned(m_across->Value());
    m_Ethnic.m_uVerticalRepeats = unsigned(m_down->Value());
    m_Ethnic.m_uPatternPower = unsigned(m_power->Value());
    m_Ethnic.m_iWizardChooses = m_bWizard;
    accept();
}
