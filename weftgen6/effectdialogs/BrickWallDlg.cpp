/*
 * Edits a private copy of a brick wall record in a modal dialog and hands it back on OK. The three
 * slider and edit pairs are built from one table, and a SliderBuddy joins each pair to a field of
 * m_BrickWall, while the two colour buttons get pointers into the same record. The record must be
 * filled before exec, which runs OnInitDialog to bring the values into the controls.
 */
#include "BrickWallDlg.h"

#include "DlgControls.h"
#include "XformDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The pointer to member lets one loop bind any of the three fields: kRows names the field and the
// constructor applies it to its own m_BrickWall.
struct BuddyRow {
    const char* label;
    const char* slider;
    const char* edit;
    int maxLength;
    double BrickWallParams::*value;
    double min, max;
};
// The row number is also the index into m_buddies and the argument of Slider and Edit, so a
// reordering here changes what those return.
const BuddyRow kRows[3] = {
    {"Geometric Regularity", "1290", "1289", 10, &BrickWallParams::m_dGeomRegularity, 0.0, 1.0},
    {"Color Regularity", "1291", "1292", 12, &BrickWallParams::m_dColorRegularity, 0.0, 1.0},
    {"Brick Size (% of image diagonal)", "1293", "1294", 12, &BrickWallParams::m_dBrickSize, BRICK_MIN_SIZE,
     BRICK_MAX_SIZE},
};

} // namespace

CBrickWallDlg::CBrickWallDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Brick Wall Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "Hit F1 for help on building brick walls");
    auto* grid = new QGridLayout;
    for (int k = 0; k < 3; ++k) {
        QSlider* slider = DlgSlider(this, kRows[k].slider, 0, 10000);
        QLineEdit* edit = DlgEdit(this, kRows[k].edit, kRows[k].maxLength);
        grid->addWidget(new QLabel(kRows[k].label, this), k, 0);
        grid->addWidget(slider, k, 1);
        grid->addWidget(edit, k, 2);
        m_buddies[k].edit = edit;
        // These are addresses inside the dialog, not values. RunBrickWallDlg can therefore assign
        // m_BrickWall after construction and the bindings still hold.
        m_buddies[k].buddy = {.pVal = &(m_BrickWall.*kRows[k].value), .min = kRows[k].min, .max = kRows[k].max,
                              .pcsBuddy = &m_buddies[k].text, .pDlg = this, .pSld = slider};
        // k is captured by value since the loop variable is gone by the time a signal arrives;
        // this stays valid as long as the dialog, which is also the connection's context.
        connect(slider, &QSlider::valueChanged, this, [this, k] { OnDoubleSliderScroll(m_buddies[k].buddy); });
        connect(edit, &QLineEdit::editingFinished, this, [this, k] { OnKillFocusDoubleSliderBuddy(m_buddies[k].buddy); });
    }
    layout->addLayout(grid);
    auto* colours = new QGroupBox("Colors", this);
    auto* row = new QHBoxLayout(colours);
    m_brick = AddColourButton(row, this, "&Brick", "1287", "1118", &m_BrickWall.m_crBrick);
    m_mortar = AddColourButton(row, this, "&Mortar", "1288", "1120", &m_BrickWall.m_crMortar);
    layout->addWidget(colours);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CBrickWallDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CBrickWallDlg::OnInitDialog()
{
    // Set up in the template's order: size, colour, then geometry.
    for (int k : {2, 1, 0})
        InitDoubleSliderBuddy(m_buddies[k].buddy);
    UpdateData(false);
}

// Moves text alone, between the edits and the buddies, and checks no range, hence the constant
// true. On the way out a text is cut to the edit's own limit, 10 characters for row 0.
bool CBrickWallDlg::UpdateData(bool save)
{
    for (Buddy& b : m_buddies) {
        if (save)
            b.text = b.edit->text();
        else
            b.edit->setText(b.text.left(b.edit->maxLength()));
    }
    return true;
}

// The index is not checked: it must be 0, 1 or 2.
QSlider* CBrickWallDlg::Slider(int which) const
{
    return m_buddies[which].buddy.pSld;
}

QLineEdit* CBrickWallDlg::Edit(int which) const
{
    return m_buddies[which].edit;
}

bool RunBrickWallDlg(BrickWallParams& wall, QWidget* parent)
{
    CBrickWallDlg dlg(parent);
    dlg.m_BrickWall = wall;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // Reached on OK alone, so Cancel drops colour and slider changes together with the dialog's
    // copy.
    wall = dlg.m_BrickWall;
    return true;
}
