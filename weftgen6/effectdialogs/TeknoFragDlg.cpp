/*
 * Builds the Tekno Cubism dialog and keeps its controls in step with the m_TeknoFrag record.
 * exec() first loads the record into the controls through OnInitDialog; from then on the handlers
 * write into the record while the dialog is open, and Enable and UpdateData(false) bring the
 * screen back in line. m_iCount and m_csSize stand between the record and the two edits. Cancel
 * restores nothing in the record, so the result of exec() has to decide whether it is used.
 */
#include "TeknoFragDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The "Color N" group: solid or from the image, and the colour's button.
QGroupBox* ColourGroup(CXformDlg* dialog, const char* title, int solidId, int imageId, int buttonId, int swatchId,
                       COLORREF* colour, int32_t* solid, std::function<void()> changed)
{
    auto* box = new QGroupBox(title, dialog);
    auto* layout = new QHBoxLayout(box);
    auto* radios = new QVBoxLayout;
    auto* group = new QButtonGroup(box);
    QRadioButton* solidButton = DlgRadioButton(box, "Solid color", solidId);
    QRadioButton* imageButton = DlgRadioButton(box, "Image", imageId);
    group->addButton(solidButton, 1);
    group->addButton(imageButton, 0);
    radios->addWidget(solidButton);
    radios->addWidget(imageButton);
    layout->addLayout(radios);
    AddColourButton(dialog, layout, "Select", buttonId, swatchId, colour);
    // The button ids are the values stored: 1 records a solid colour, 0 the image. idClicked comes
    // only from the user's clicks, so setting a radio from code, as UpdateData(false) does, cannot
    // loop back here. The pointer must outlive the box, which holds because it points into the
    // dialog's own record.
    QObject::connect(group, &QButtonGroup::idClicked, dialog, [solid, changed](int id) {
        *solid = id;
        changed();
    });
    return box;
}

} // namespace

CTeknoFragDlg::CTeknoFragDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Tekno Cubism Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with Tekno Cubism");
    m_wizard = DlgCheckBox(this, "&Wizard Chooses", 1142);
    layout->addWidget(m_wizard);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Number of Triangles", this), 0, 0, 1, 2);
    grid->addWidget(DlgSlider(this, 1279), 1, 0);
    grid->addWidget(DlgEdit(this, 1280), 1, 1);
    grid->addWidget(new QLabel("Average Triangle Size (% of diagonal)", this), 2, 0, 1, 2);
    grid->addWidget(DlgSlider(this, 1180), 3, 0);
    grid->addWidget(DlgEdit(this, 1181, 10), 3, 1);
    layout->addLayout(grid);
    const auto changed = [this] {
        Enable();
        UpdateData(false);
    };
    auto* colours = new QHBoxLayout;
    colours->addWidget(ColourGroup(this, "Color 1", 1088, 1089, 1131, 1018, &m_TeknoFrag.m_crColor1,
                                   &m_TeknoFrag.m_bColor1Solid, changed));
    colours->addWidget(ColourGroup(this, "Color 2", 1276, 1277, 1278, 1281, &m_TeknoFrag.m_crColor2,
                                   &m_TeknoFrag.m_bColor2Solid, changed));
    layout->addLayout(colours);
    m_background = MakeBackgroundGroup(this, &m_TeknoFrag.m_Background, "&Colors", "Image", "&Select Colors...",
                                       changed);
    layout->addWidget(m_background.box);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // The buddy holds plain pointers to the size in the record, its text and its slider.
    // Slider(1180) is a lookup by name, so this has to come after the slider has been made.
    m_SizeBuddy = {.pVal = &m_TeknoFrag.m_dSize, .min = TEKNO_MIN_SIZE, .max = TEKNO_MAX_SIZE,
                   .pcsBuddy = &m_csSize, .pDlg = this, .pSld = Slider(1180)};
    SetWizardCheck(m_wizard);
    // Copies m_bWizard instead of reading the box, so it leans on SetWizardCheck to have brought
    // that up to date. Qt runs slots in the order they were connected, so keep SetWizardCheck
    // first.
    connect(m_wizard, &QCheckBox::clicked, this, [this] {
        m_TeknoFrag.m_iWizardChooses = m_bWizard;
        Enable();
    });
    connect(Slider(1279), &QSlider::valueChanged, this, &CTeknoFragDlg::OnSliderMoved);
    connect(Slider(1180), &QSlider::valueChanged, this, &CTeknoFragDlg::OnSliderMoved);
    connect(Edit(1280), &QLineEdit::editingFinished, this, [this] {
        OnKillFocusSliderIntBuddy(m_iCount, &m_TeknoFrag.m_iCount, this, Slider(1279), TEKNO_MIN_COUNT,
                                  TEKNO_MAX_COUNT, false);
    });
    connect(Edit(1181), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_SizeBuddy); });
    // No OK of its own: the controls write the record at once.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (UpdateData(true))
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The constructor only takes addresses of record fields and reads none of them, so a caller can
// fill m_TeknoFrag at any time before this call.
int CTeknoFragDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Searches by object name, which is the id in decimal, and through nested widgets too, so controls
// inside the group boxes are found. An unknown id, or one of another widget type, gives null, and
// the callers here use the result unchecked.
QSlider* CTeknoFragDlg::Slider(int id) const
{
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CTeknoFragDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

QRadioButton* CTeknoFragDlg::Radio(int id) const
{
    return findChild<QRadioButton*>(QString::number(id));
}

QPushButton* CTeknoFragDlg::Button(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

void CTeknoFragDlg::OnInitDialog()
{
    m_bWizard = m_TeknoFrag.m_iWizardChooses;
    m_iCount = m_TeknoFrag.m_iCount;
    {
        // Without the blocker, setRange or setValue could fire OnSliderMoved, which would write
        // the slider's clamped count into the record and work the size buddy before it is
        // initialised.
        const QSignalBlocker block(Slider(1279));
        Slider(1279)->setRange(TEKNO_MIN_COUNT, TEKNO_MAX_COUNT);
        Slider(1279)->setValue(m_iCount);
    }
    InitDoubleSliderBuddy(m_SizeBuddy);
    UpdateData(false);
    Enable();
}

// ApplyWizardRule goes first so that the finer states below have the last word. With the wizard
// on, the early return keeps them from enabling a button again. A colour's button works only while
// that colour is solid, and the designer only while the background is not the original.
void CTeknoFragDlg::Enable()
{
    ApplyWizardRule();
    if (m_bWizard)
        return;
    m_background.designer->setEnabled(!m_TeknoFrag.m_Background.m_bUseOriginal);
    Button(1131)->setEnabled(m_TeknoFrag.m_bColor1Solid != 0);
    Button(1278)->setEnabled(m_TeknoFrag.m_bColor2Solid != 0);
}

bool CTeknoFragDlg::UpdateData(bool save)
{
    // Saving fills only the members, not the record, and returns false if the count is not
    // accepted within 0 to 10000; OK then leaves the dialog open.
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_csSize = Edit(1181)->text().left(10);
        return ui::ExchangeInt(Edit(1280), m_iCount, true, 0, 10000, IntRangeMessage());
    }
    CheckRadioButton(this, 1276, 1277, m_TeknoFrag.m_bColor2Solid ? 1276 : 1277);
    CheckRadioButton(this, 1088, 1089, m_TeknoFrag.m_bColor1Solid ? 1088 : 1089);
    ShowBackgroundChoice(m_background, m_TeknoFrag.m_Background);
    m_wizard->setChecked(m_bWizard != 0);
    Edit(1181)->setText(m_csSize.left(10));
    ui::ExchangeInt(Edit(1280), m_iCount, false, 0, 10000, IntRangeMessage());
    return true;
}

// Serves both sliders, so a move of either one refreshes both values. The count goes to m_iCount
// as well as to the record because UpdateData(false) shows m_iCount.
void CTeknoFragDlg::OnSliderMoved()
{
    m_iCount = m_TeknoFrag.m_iCount = Slider(1279)->value();
    OnDoubleSliderScroll(m_SizeBuddy);
    UpdateData(false);
}
