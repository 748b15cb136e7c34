/*
 * Three modal dialogs that exchange data with their callers through public members. The
 * constructors only build the controls, so a caller sets the members after construction and before
 * exec(), which copies them into the controls. The handlers of the closing buttons write the
 * answers back, except in Image Properties, which only displays. ChooseEffectDlg shows the full
 * round for the first dialog, from the specification to the members and back.
 */
#include "ChFilDlg.h"

#include "FilSpec.h"
#include "Utils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

CChFilDlg::CChFilDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Choose Effect"));
    auto* layout = new QVBoxLayout(this);
    m_list = new QComboBox(this);
    m_list->setObjectName("1153");
    m_wizard = new QCheckBox(tr("&Wizard chooses"), this);
    m_wizard->setObjectName("1142");
    layout->addWidget(m_list);
    layout->addWidget(m_wizard);
    layout->addWidget(new QLabel(tr("F1 for help choosing effects"), this));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(tr("None"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChFilDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CChFilDlg::reject);
    // clicked, unlike toggled, isn't sent by setChecked(), so exec() and OnWizardClicked() can set
    // the box without starting the handler again.
    connect(m_wizard, &QCheckBox::clicked, this, &CChFilDlg::OnWizardClicked);
    // Effects this build cannot draw stay in their places, greyed.
    auto* model = qobject_cast<QStandardItemModel*>(m_list->model());
    bool missing = false;
    // accept() takes the list index as the effect number, so an effect that can't be drawn is
    // disabled and not left out; a gap would shift all the numbers after it.
    for (int i = 0; i < NUM_XFORMS; ++i) {
        m_list->addItem(QString::fromUtf8(GetXformName(i)));
        if (!XformAvailable(i) && model) {
            model->item(i)->setEnabled(false);
            model->item(i)->setToolTip(tr("Not available in this version"));
            missing = true;
        }
    }
    // Index 2 is just below the check box and above the help line.
    if (missing)
        layout->insertWidget(2, new QLabel(tr("Greyed effects are not available in this version."), this));
}

int CChFilDlg::exec()
{
    // A number outside the table, such as 50 for the null effect, shows the list with nothing
    // selected.
    m_list->setCurrentIndex(m_iFilter >= 0 && m_iFilter < NUM_XFORMS ? m_iFilter : -1);
    m_wizard->setChecked(m_bWizardChooses != 0);
    m_list->setEnabled(!m_bWizardChooses);
    return QDialog::exec();
}

// The member holds the state and the box follows it. It changes with the click, before OK, so its
// value counts only once the dialog has been accepted.
void CChFilDlg::OnWizardClicked()
{
    m_bWizardChooses = m_bWizardChooses ? 0 : 1;
    m_wizard->setChecked(m_bWizardChooses != 0);
    m_list->setEnabled(!m_bWizardChooses);
}

void CChFilDlg::accept()
{
    const int pos = m_list->currentIndex();
    // With nothing selected the index is -1 and effect 0 is taken, so an accepted dialog always
    // yields a number within the table.
    m_iFilter = pos >= 0 && pos < NUM_XFORMS ? pos : 0;
    m_bWizardChooses = m_wizard->isChecked() ? 1 : 0;
    QDialog::accept();
}

// Qt also calls this for the Escape key and the window's close button, so they count as None too.
void CChFilDlg::reject()
{
    m_iFilter = NULLFILTER;
    QDialog::reject();
}

bool ChooseEffectDlg(CFilSpec& spec, int usage[NUM_XFORMS], QWidget* parent)
{
    CChFilDlg dlg(parent);
    // The null effect has no entry in the list, so the dialog opens on 27, Mosaic, instead of on
    // nothing.
    dlg.m_iFilter = spec.GetType() == NULLFILTER ? 27 : spec.GetType();
    dlg.m_bWizardChooses = spec.m_bWizardChoosesAll;
    // None ends here as well: the dialog's own m_iFilter becomes 50, but the specification keeps
    // its effect.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    spec.m_bWizardChoosesAll = dlg.m_bWizardChooses;
    // WizardChooses picks the type itself, so the entry selected in the list is ignored while the
    // box is checked.
    if (spec.m_bWizardChoosesAll)
        spec.WizardChooses(usage, false);
    else
        spec.SetType(dlg.m_iFilter);
    return true;
}

// ---- Image Quality ----------------------------------------------------------

CAntiAliasDlg::CAntiAliasDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Image Quality (Anti Alias)"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(tr("Quality"), this);
    auto* g = new QVBoxLayout(group);
    m_normal = new QRadioButton(tr("&Normal"), group);
    m_medium = new QRadioButton(tr("&Medium (memory peckish)"), group);
    m_high = new QRadioButton(tr("&High (memory hungry)"), group);
    m_normal->setObjectName("1035");
    m_medium->setObjectName("1036");
    m_high->setObjectName("1037");
    g->addWidget(m_normal);
    g->addWidget(m_medium);
    g->addWidget(m_high);
    layout->addWidget(group);
    layout->addWidget(new QLabel(tr("F1 for help on image quality"), this));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* set = buttons->addButton(tr("Set"), QDialogButtonBox::AcceptRole);
    QPushButton* now = buttons->addButton(tr("Apply Now"), QDialogButtonBox::ApplyRole);
    buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    set->setDefault(true);
    layout->addWidget(buttons);
    // Both buttons are connected one by one instead of through the button box's accepted signal,
    // because each has to leave a different m_bApplyNow before the dialog closes.
    connect(set, &QPushButton::clicked, this, &CAntiAliasDlg::OnSet);
    connect(now, &QPushButton::clicked, this, &CAntiAliasDlg::OnApplyNow);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Any level other than 2 and 4 maps to Normal.
QRadioButton* CAntiAliasDlg::Radio(int level) const
{
    return level == 4 ? m_high : level == 2 ? m_medium : m_normal;
}

void CAntiAliasDlg::FillControls()
{
    // The levels are 1, 2 and 4. Any other value, 3 for instance, is reported and replaced in the
    // member itself, so the member and the checked button agree.
    if (m_iLevel != 1 && m_iLevel != 2 && m_iLevel != 4) {
        AlertBox("DDE:Bad AA level=%d", m_iLevel);
        m_iLevel = 1;
    }
    Radio(m_iLevel)->setChecked(true);
}

// The three buttons share one parent, so Qt keeps them exclusive, and FillControls() has checked
// one before the dialog opens. Testing two of them is therefore enough.
void CAntiAliasDlg::ReadControls()
{
    m_iLevel = m_high->isChecked() ? 4 : m_medium->isChecked() ? 2 : 1;
}

int CAntiAliasDlg::exec()
{
    FillControls();
    return QDialog::exec();
}

void CAntiAliasDlg::OnSet()
{
    ReadControls();
    // Written in both handlers, so a dialog that is run again doesn't keep the answer of the time
    // before.
    m_bApplyNow = 0;
    accept();
}

void CAntiAliasDlg::OnApplyNow()
{
    ReadControls();
    m_bApplyNow = 1;
    accept();
}

// ---- Image Properties -------------------------------------------------------

CImagePropsDlg::CImagePropsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Image Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const struct {
        int id;
        const char* label;
    } fields[] = {{1106, "Object Xform"}, {1107, "Pixels"}, {1108, "Bytes"},
                  {1109, "Original"},     {1110, "Saved as"}, {1112, ""}};
    // The id becomes the object name, by which exec() and FieldText() find the field again. An id
    // changed here must change in the table of exec() too.
    for (const auto& f : fields) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setObjectName(QString::number(f.id));
        // Wide enough for the longest of the short texts, so that none is
        // shown cut.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("Image #20 in the sequence")) + 16);
        form->addRow(tr(f.label), edit);
    }
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("F1 for help on this dialog"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

// An id without a field gives an empty string, the same as a field that is empty.
QString CImagePropsDlg::FieldText(int id) const
{
    auto* edit = findChild<QLineEdit*>(QString::number(id));
    return edit ? edit->text() : QString();
}

int CImagePropsDlg::exec()
{
    const std::pair<int, const QString*> values[] = {{1106, &m_csXform},    {1107, &m_csPixels},
                                                     {1108, &m_csBytes},    {1109, &m_csOriginal},
                                                     {1110, &m_csSavedAs},  {1112, &m_csSequence}};
    // The table holds pointers to the members, so the texts are read at each exec(). Later changes
    // to the members don't show while the dialog is open.
    for (const auto& [id, text] : values) {
        auto* edit = findChild<QLineEdit*>(QString::number(id));
        edit->setText(*text);
        edit->setCursorPosition(0); // a text too long to fit shows its start
    }
    return QDialog::exec();
}
