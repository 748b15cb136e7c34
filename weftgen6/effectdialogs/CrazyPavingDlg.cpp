/*
 * Edits a paving record with three real-valued sliders and their edits, a merge slider, a border
 * list and three colours. Handlers and bound pointers change m_CrazyPaving while the dialog is
 * open, so accepting just reads the edit texts and closes. Controls are found by number through
 * Slider and Edit, which search for the number as an object name. The record must be set before
 * exec, because OnInitDialog copies it into the controls.
 */
#include "CrazyPavingDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

CCrazyPavingDlg::CCrazyPavingDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Crazy Paving Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help laying crazy paving");
    QCheckBox* wizard = DlgCheckBox(this, "&Wizard chooses", 1142);
    layout->addWidget(wizard);

    auto* grid = new QGridLayout;
    const struct {
        const char* label;
        int slider, edit;
    } kRows[] = {{"Tile size (% of diagonal)", 1354, 1355}, {"Crazyness", 1359, 1358}, {"Grass Through Cracks", 1356, 1357}};
    int row = 0;
    for (const auto& r : kRows) {
        grid->addWidget(new QLabel(r.label, this), row, 0);
        grid->addWidget(DlgSlider(this, r.slider), row, 1);
        grid->addWidget(DlgEdit(this, r.edit, 11), row, 2);
        ++row;
    }
    grid->addWidget(new QLabel("Merge with tile color", this), row, 0);
    // The merge slider has no edit and no buddy; OnInitDialog and OnSliderMoved handle it by
    // themselves.
    grid->addWidget(DlgSlider(this, 1367), row, 1);
    ++row;
    grid->addWidget(new QLabel("Border:", this), row, 0);
    m_border = new QComboBox(this);
    m_border->setObjectName("1362");
    // Both the order and the first letters matter: OnInitDialog uses m_iBorder as the row number,
    // and OnBorderChanged recognises a row by its initial H or V. A translated or reordered list
    // needs changes in both.
    m_border->addItems({"No borders", "Horizontal borders", "Vertical borders"});
    grid->addWidget(m_border, row, 1);
    layout->addLayout(grid);

    auto* colours = new QHBoxLayout;
    AddColourButton(this, colours, "&Grass", 1360, 1363, &m_CrazyPaving.m_crGrass);
    AddColourButton(this, colours, "&Earth", 1361, 1364, &m_CrazyPaving.m_crEarth);
    AddColourButton(this, colours, "&Tile", 1365, 1366, &m_CrazyPaving.m_crTile);
    layout->addLayout(colours);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // The buddies can be filled only now, as Slider finds a control by name and would return null
    // before the rows above are made.
    m_TileBuddy = {.pVal = &m_CrazyPaving.m_dTileSize, .min = CRAZY_MIN_TILE, .max = CRAZY_MAX_TILE,
                   .pcsBuddy = &m_csTile, .pDlg = this, .pSld = Slider(1354)};
    m_CrazyBuddy = {.pVal = &m_CrazyPaving.m_dCrazyness, .min = CRAZY_MIN_CRAZYNESS, .max = CRAZY_MAX_CRAZYNESS,
                    .pcsBuddy = &m_csCrazy, .pDlg = this, .pSld = Slider(1359)};
    m_GrassBuddy = {.pVal = &m_CrazyPaving.m_dGrass, .min = CRAZY_MIN_GRASS, .max = CRAZY_MAX_GRASS,
                    .pcsBuddy = &m_csGrass, .pDlg = this, .pSld = Slider(1356)};
    // Called before the next connect: slots run in connection order, and the lambda there copies
    // m_bWizard, which must be up to date by then.
    SetWizardCheck(wizard);
    // No OK of its own: the controls write the record at once.
    connect(wizard, &QCheckBox::clicked, this, [this] { m_CrazyPaving.m_iWizardChooses = m_bWizard; });
    for (int id : {1354, 1359, 1356, 1367})
        connect(Slider(id), &QSlider::valueChanged, this, &CCrazyPavingDlg::OnSliderMoved);
    connect(Edit(1355), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_TileBuddy); });
    connect(Edit(1358), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_CrazyBuddy); });
    connect(Edit(1357), &QLineEdit::editingFinished, this, [this] { OnKillFocusDoubleSliderBuddy(m_GrassBuddy); });
    connect(m_border, &QComboBox::currentIndexChanged, this, &CCrazyPavingDlg::OnBorderChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // UpdateData returns true on both of its paths, so OK closes the dialog whatever the edits
        // hold.
        if (UpdateData(true))
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CCrazyPavingDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// Null if no slider has the number, and the callers here use the result unchecked; keep the ids in
// step with the constructor.
QSlider* CCrazyPavingDlg::Slider(int id) const
{
    return findChild<QSlider*>(QString::number(id));
}

QLineEdit* CCrazyPavingDlg::Edit(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

void CCrazyPavingDlg::OnInitDialog()
{
    InitDoubleSliderBuddy(m_TileBuddy);
    InitDoubleSliderBuddy(m_CrazyBuddy);
    InitDoubleSliderBuddy(m_GrassBuddy);
    {
        // OnSliderMoved writes the slider's position into m_uMerge. Unblocked, a setRange that
        // shifts the position would overwrite the record before setValue reads it.
        const QSignalBlocker block(Slider(1367));
        Slider(1367)->setRange(int(CRAZY_MIN_MERGE), int(CRAZY_MAX_MERGE));
        // The limit is applied while the number is still unsigned: 4294967295 turned into an int
        // first would be -1 and land at the low end instead of at CRAZY_MAX_MERGE.
        Slider(1367)->setValue(int(std::min(m_CrazyPaving.m_uMerge, CRAZY_MAX_MERGE)));
    }
    {
        const QSignalBlocker block(m_border);
        // Values 0 to 2 select their row. Another value, say 7, gives -1, which shows no choice
        // and leaves the record's number alone until the user picks a row.
        m_border->setCurrentIndex(m_CrazyPaving.m_iBorder >= 0 && m_CrazyPaving.m_iBorder <= 2 ? m_CrazyPaving.m_iBorder : -1);
    }
    m_bWizard = m_CrazyPaving.m_iWizardChooses;
    // Follows the three buddy initialisations, as it shows the texts bound to them.
    UpdateData(false);
    ApplyWizardRule();
}

// Exchanges the three texts and nothing else; numbers reach the record through the buddies'
// handlers.
bool CCrazyPavingDlg::UpdateData(bool save)
{
    if (save) {
        m_csTile = Edit(1355)->text();
        m_csCrazy = Edit(1358)->text().left(11);
        m_csGrass = Edit(1357)->text().left(11);
        return true;
    }
    Edit(1355)->setText(m_csTile);
    Edit(1358)->setText(m_csCrazy.left(11));
    Edit(1357)->setText(m_csGrass.left(11));
    return true;
}

// Connected to all four sliders, so a move of one passes the other positions on as well.
void CCrazyPavingDlg::OnSliderMoved()
{
    OnDoubleSliderScroll(m_TileBuddy);
    OnDoubleSliderScroll(m_CrazyBuddy);
    OnDoubleSliderScroll(m_GrassBuddy);
    m_CrazyPaving.m_uMerge = uint32_t(Slider(1367)->value());
}

void CCrazyPavingDlg::OnBorderChanged()
{
    // An index of -1 means that no row is chosen. Without this return the empty text would fall
    // through to CRAZY_NO_BORDERS.
    if (m_border->currentIndex() < 0)
        return;
    const QString text = m_border->currentText();
    m_CrazyPaving.m_iBorder = text.startsWith('H') ? CRAZY_HORIZONTAL_BORDERS
                              : text.startsWith('V') ? CRAZY_VERTICAL_BORDERS
                                                     : CRAZY_NO_BORDERS;
}
