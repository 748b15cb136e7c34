/*
 * Builds a dialog that ties three slider and edit pairs to decimal fields of m_Futurist. Each
 * SliderBuddy joins one record field, its range, a slider and a text member; slider moves and
 * finished edits both pass through it, while UpdateData carries the text members to and from the
 * edits. exec() reloads the controls from the record before the modal loop starts, so m_Futurist
 * has to be filled before the call.
 */
#include "FuturistDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The ids serve as object names in decimal, which is how Slider() and Edit() find the controls
// again.
const struct {
    const char* label;
    int slider, edit;
} kRows[] = {{"Feature size", 1348, 1349},
             {"Color freedom", 1350, 1351},
             {"Quadrilaterals    ------------    Triangles", 1352, 1353}};

} // namespace

CFuturistDlg::CFuturistDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Futurist Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help with Futurist art");
    QCheckBox* wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(wizard);
    auto* grid = new QGridLayout;
    int row = 0;
    for (const auto& r : kRows) {
        // Each entry takes two grid rows: the first label lands in row 0, its slider and edit
        // share row 1, and the next label starts at row 2.
        grid->addWidget(new QLabel(r.label, this), row++, 0, 1, 2);
        grid->addWidget(DlgSlider(this, r.slider), row, 0);
        grid->addWidget(DlgEdit(this, r.edit, 11), row++, 1);
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // The buddies take their slider by lookup, so they can be filled only after the loop above has
    // created the controls. They hold pointers into this dialog, to the record field and to the
    // text.
    m_SizeBuddy = {.pVal = &m_Futurist.m_dFeatureSize, .min = FUTURIST_MIN_FEATURE, .max = FUTURIST_MAX_FEATURE,
                   .pcsBuddy = &m_csSize, .pDlg = this, .pSld = Slider(1348)};
    m_FreedomBuddy = {.pVal = &m_Futurist.m_dColorFreedom, .min = FUTURIST_MIN_FREEDOM, .max = FUTURIST_MAX_FREEDOM,
                      .pcsBuddy = &m_csFreedom, .pDlg = this, .pSld = Slider(1350)};
    m_TrianglesBuddy = {.pVal = &m_Futurist.m_dTriangleShare, .min = FUTURIST_MIN_TRIANGLES,
                        .max = FUTURIST_MAX_TRIANGLES, .pcsBuddy = &m_csTriangles, .pDlg = this,
                        .pSld = Slider(1352)};
    // Comes before the connect below, whose handler copies m_bWizard: Qt runs slots in the order
    // they were connected.
    SetWizardCheck(wizard);
    // No OK of its own: the controls write the record at once.
    connect(wizard, &QCheckBox::clicked, this, [this] { m_Futurist.m_iWizardChooses = m_bWizard; });
    connect(Slider(1348), &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_SizeBuddy); });
    connect(Slider(1350), &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_FreedomBuddy); });
    connect(Slider(1352), &QSlider::valueChanged, this, [this] { OnDoubleSliderScroll(m_TrianglesBuddy); });
    connect(Edit(1349), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_SizeBuddy); });
    connect(Edit(1351), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_FreedomBuddy); });
    connect(Edit(1353), &QLineEdit::editingFinished, this,
            [this] { OnKillFocusDoubleSliderBuddy(m_TrianglesBuddy); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (UpdateData(true))
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CFuturistDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QSlider* CFuturistDlg::Slider(int id) const
{
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CFuturistDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

void CFuturistDlg::OnInitDialog()
{
    InitDoubleSliderBuddy(m_SizeBuddy);
    InitDoubleSliderBuddy(m_FreedomBuddy);
    InitDoubleSliderBuddy(m_TrianglesBuddy);
    m_bWizard = m_Futurist.m_iWizardChooses;
    UpdateData(false);
    ApplyWizardRule();
}

// Moves text only and turns none of it into numbers, so it returns true for whatever was typed;
// the buddies' handlers deal with the values.
bool CFuturistDlg::UpdateData(bool save)
{
    // Must stay in the order of kRows, since one index picks both the edit and its text: index 1
    // pairs edit 1351 with m_csFreedom.
    QString* texts[] = {&m_csSize, &m_csFreedom, &m_csTriangles};
    for (size_t i = 0; i < std::size(kRows); ++i) {
        QLineEdit* edit = Edit(kRows[i].edit);
        if (save)
            *texts[i] = edit->text().left(11);
        else
            edit->setText(texts[i]->left(11));
    }
    return true;
}
