/*
 * Builds and runs a dialog for two features, each with a blob size and a blob count. The sizes go
 * through two SliderBuddy objects, which write the record as soon as a slider moves or an edit is
 * left. The counts live in m_uBlobsA and m_uBlobsB and reach the record only in OnOK().
 * UpdateData() carries all the edits at once, so the handler of any one control also refreshes the
 * others.
 */
#include "DalmationDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// One feature's group: blob size and number of blobs, each a slider with
// its edit.
QGroupBox* FeatureGroup(QWidget* dlg, const char* title, int sizeEdit, int sizeSlider, int countEdit,
                        int countSlider)
{
    // The controls are children of the box and the box is a child of the dialog, so the recursive
    // search in Slider() and Edit() reaches them.
    auto* box = new QGroupBox(title, dlg);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel("Blob size (% of diagonal)", box), 0, 0, 1, 2);
    grid->addWidget(DlgSlider(box, sizeSlider), 1, 0);
    grid->addWidget(DlgEdit(box, sizeEdit, 22), 1, 1);
    grid->addWidget(new QLabel("Number of Blobs", box), 2, 0, 1, 2);
    grid->addWidget(DlgSlider(box, countSlider), 3, 0);
    grid->addWidget(DlgEdit(box, countEdit), 3, 1);
    return box;
}

} // namespace

CDalmationDlg::CDalmationDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Dalmation Illusion Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help with dalmation illusions");
    m_wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(m_wizard);
    auto* features = new QHBoxLayout;
    // The numbers are size edit, size slider, count edit, count slider. Feature A's size slider is
    // one below its edit and feature B's is one above, so one set cannot be derived from the other
    // by a fixed offset.
    features->addWidget(FeatureGroup(this, "Feature A", 1385, 1384, 1388, 1389));
    features->addWidget(FeatureGroup(this, "Feature B", 1390, 1391, 1392, 1393));
    layout->addLayout(features);
    auto* colours = new QHBoxLayout;
    AddColourButton(this, colours, "&Foreground", 1117, 1118, &m_Dalmation.m_crForeground);
    AddColourButton(this, colours, "&Background", 1119, 1120, &m_Dalmation.m_crBackground);
    layout->addLayout(colours);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // Slider() searches the finished widgets, so both feature groups have to be built before the
    // buddies are filled.
    m_SizeA = {.pVal = &m_Dalmation.m_dBlobSizeA, .min = DALMATION_MIN_SIZE, .max = DALMATION_MAX_SIZE,
               .pcsBuddy = &m_csSizeA, .pDlg = this, .pSld = Slider(1384)};
    m_SizeB = {.pVal = &m_Dalmation.m_dBlobSizeB, .min = DALMATION_MIN_SIZE, .max = DALMATION_MAX_SIZE,
               .pcsBuddy = &m_csSizeB, .pDlg = this, .pSld = Slider(1391)};
    SetWizardCheck(m_wizard);
    for (int id : {1384, 1389, 1391, 1393})
        connect(Slider(id), &QSlider::valueChanged, this, &CDalmationDlg::OnSliderMoved);
    connect(Edit(1385), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_SizeA); });
    connect(Edit(1390), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_SizeB); });
    connect(Edit(1388), &QLineEdit::editingFinished, this, &CDalmationDlg::OnKillFocusBlobsA);
    connect(Edit(1392), &QLineEdit::editingFinished, this, &CDalmationDlg::OnKillFocusBlobsB);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDalmationDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CDalmationDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QSlider* CDalmationDlg::Slider(int id) const
{
    // Finds the widget by type and by its number as object name. An unknown number gives null,
    // which the callers here do not test for.
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CDalmationDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

void CDalmationDlg::OnInitDialog()
{
    m_bWizard = m_Dalmation.m_iWizardChooses;
    m_uBlobsA = m_Dalmation.m_uBlobsA;
    m_uBlobsB = m_Dalmation.m_uBlobsB;
    for (auto [id, value] : {std::pair{1389, m_uBlobsA}, std::pair{1393, m_uBlobsB}}) {
        // Without the blocker, setting a count could run OnSliderMoved(). That slot also reads the
        // size sliders, which are not positioned until the calls below, and would overwrite the
        // record's sizes with their starting positions.
        const QSignalBlocker block(Slider(id));
        Slider(id)->setRange(int(DALMATION_MIN_BLOBS), int(DALMATION_MAX_BLOBS));
        Slider(id)->setValue(int(value));
    }
    InitDoubleSliderBuddy(m_SizeA);
    InitDoubleSliderBuddy(m_SizeB);
    UpdateData(false);
    ApplyWizardRule();
}

bool CDalmationDlg::UpdateData(bool save)
{
    // Caps the value at 20000 before the cast, so a count of 50000 is shown as 20000. The member
    // itself changes only when saving succeeds; showing or refusing a number leaves it alone.
    const auto exchange = [&](int id, unsigned& value) {
        int v = int(std::min(value, 20000u));
        const bool ok = ui::ExchangeInt(Edit(id), v, save, 0, 20000, IntRangeMessage());
        if (save && ok)
            value = unsigned(v);
        return ok;
    };
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        // The size texts are taken before the counts are checked, so
        // OnKillFocusDoubleSliderBuddy(), which ignores the result, still gets the typed size when
        // a count is refused.
        m_csSizeA = Edit(1385)->text();
        m_csSizeB = Edit(1390)->text();
        // If count A is refused, the && stops there and count B is neither read nor changed.
        return exchange(1388, m_uBlobsA) && exchange(1392, m_uBlobsB);
    }
    m_wizard->setChecked(m_bWizard != 0);
    // The cut to 22 characters matches the length passed to DlgEdit() for the size edits.
    Edit(1385)->setText(m_csSizeA.left(22));
    Edit(1390)->setText(m_csSizeB.left(22));
    exchange(1388, m_uBlobsA);
    exchange(1392, m_uBlobsB);
    return true;
}

void CDalmationDlg::OnSliderMoved()
{
    // One slot serves all four sliders, so it reads them all. Each of these calls refreshes the
    // edits with the old counts, but UpdateData(false) leaves the sliders alone, so the counts can
    // still be read from them afterwards and shown by the last refresh.
    OnDoubleSliderScroll(m_SizeA);
    OnDoubleSliderScroll(m_SizeB);
    m_uBlobsA = unsigned(Slider(1389)->value());
    m_uBlobsB = unsigned(Slider(1393)->value());
    UpdateData(false);
}

void CDalmationDlg::OnKillFocusBlobsA()
{
    // The record takes the count on OK.
    OnKillFocusSliderUIntBuddy(m_uBlobsA, nullptr, this, Slider(1389), DALMATION_MIN_BLOBS, DALMATION_MAX_BLOBS,
                               false);
}

void CDalmationDlg::OnKillFocusBlobsB()
{
    // The helper's UpdateData(true) reads the whole dialog, so a refused number in A's edit also
    // keeps B's typed count from being taken, and both old counts are shown again.
    OnKillFocusSliderUIntBuddy(m_uBlobsB, nullptr, this, Slider(1393), DALMATION_MIN_BLOBS, DALMATION_MAX_BLOBS,
                               false);
}

void CDalmationDlg::OnOK()
{
    // On a refused count the dialog stays open, and the record's counts and wizard flag are
    // unchanged.
    if (!UpdateData(true))
        return;
    m_Dalmation.m_iWizardChooses = m_bWizard;
    // A count typed past the slider's range is held to it, as leaving its
    // edit would have done.
    m_Dalmation.m_uBlobsA = std::clamp(m_uBlobsA, DALMATION_MIN_BLOBS, DALMATION_MAX_BLOBS);
    m_Dalmation.m_uBlobsB = std::clamp(m_uBlobsB, DALMATION_MIN_BLOBS, DALMATION_MAX_BLOBS);
    accept();
}
