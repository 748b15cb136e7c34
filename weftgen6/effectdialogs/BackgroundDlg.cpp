/*
 * Lets the user edit a BackgroundParams and see the result at once. The controls write straight
 * into m_Background, and the colour fields and the preview read it again at each repaint, so a
 * handler only changes the record and calls update(). RunBackgroundDesigner works on the dialog's
 * own copy and hands it back only after OK. The record must be filled before exec(), because
 * exec() sets the radio buttons and the enabled state from it.
 */
#include "BackgroundDlg.h"

#include "DlgHelpers.h"
#include "QtPicture.h"
#include "XformDlg.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Finds the control by its object name and draws into a picture of exactly its size; a missing
// dialog or control, or an empty one, draws nothing.
void DrawBackgroundInDlgItem(const BackgroundParams& background, QWidget* dialog, const char* id)
{
    QWidget* control = dialog ? dialog->findChild<QWidget*>(QString::fromLatin1(id)) : nullptr;
    if (!control || control->width() < 1 || control->height() < 1)
        return;
    // Drawn by the effects' own drawing code, so the preview shows exactly
    // the floor a drawing gets.
    CDADC picture;
    if (!picture.TryConstructForSize(control->width(), control->height()))
        return;
    background.DrawOnPicture(picture, nullptr);
    // Qt allows painting on a widget only while that widget handles its paint event, which is why
    // this has to run from the control's own paint handler.
    QPainter painter(control);
    painter.drawImage(0, 0, ImageFromDib(picture.Dib()));
}

namespace {

// The radio buttons take the ids from here up in the order of the texts: geometry 3, circular
// shading, is 1309.
constexpr int kFirstGeometryId = 1306;
const char* const kGeometryTexts[] = {"Solid color", "Left-right shading", "Top-bottom shading", "Circular shading",
                                      "Elliptical shading"};

} // namespace

CBackgroundDlg::CBackgroundDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Background designer");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* radios = new QVBoxLayout;
    auto* group = new QButtonGroup(this);
    for (int g = 0; g < 5; ++g) {
        QRadioButton* r = DlgRadioButton(this, kGeometryTexts[g], kFirstGeometryId + g);
        // The group id is the geometry itself, so idClicked passes OnGeometry a value that can be
        // stored as it is.
        group->addButton(r, g);
        radios->addWidget(r);
    }
    connect(group, &QButtonGroup::idClicked, this, &CBackgroundDlg::OnGeometry);
    top->addLayout(radios);

    auto* colours = new QGridLayout;
    QPushButton* color1 = DlgPushButton(this, "Color &1", "1311");
    m_color2 = DlgPushButton(this, "Color &2", "1312");
    m_swap = DlgPushButton(this, "&Swap Colors", "1313");
    colours->addWidget(color1, 0, 0);
    // The painter captures the dialog and not the colour, so each repaint shows the current value.
    colours->addWidget(new CPaintedFrame(this, "1297", QSize(40, 22),
                                         [this](QWidget* w) { PaintColorRect(w, m_Background.m_crColor1); }),
                       0, 1);
    colours->addWidget(m_color2, 1, 0);
    colours->addWidget(new CPaintedFrame(this, "1299", QSize(40, 22),
                                         [this](QWidget* w) { PaintColorRect(w, m_Background.m_crColor2); }),
                       1, 1);
    colours->addWidget(m_swap, 2, 0, 1, 2);
    top->addLayout(colours);

    auto* preview = new QVBoxLayout;
    preview->addWidget(new QLabel("Preview:", this));
    preview->addWidget(new CPaintedFrame(this, "1300", QSize(128, 96),
                                         [this](QWidget*) { DrawBackgroundInDlgItem(m_Background, this, "1300"); }));
    top->addLayout(preview);
    layout->addLayout(top);

    AddHintRow(layout, this, "F1 for help with designing backgrounds");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    connect(color1, &QPushButton::clicked, this, &CBackgroundDlg::OnColor1);
    connect(m_color2, &QPushButton::clicked, this, &CBackgroundDlg::OnColor2);
    connect(m_swap, &QPushButton::clicked, this, &CBackgroundDlg::OnSwapColors);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CBackgroundDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QAbstractButton* CBackgroundDlg::GeometryRadio(int geometry) const
{
    // Control ids are kept as object names in decimal, so geometry 2 is looked up as "1308"; the
    // result is null when no button has that name.
    return findChild<QAbstractButton*>(QString::number(kFirstGeometryId + geometry));
}

// Puts the record into the controls. The id is added up in 64 bits, so a huge stored geometry
// cannot overflow into the id of a real button.
void CBackgroundDlg::OnInitDialog()
{
    // A geometry without a radio button (a stored value outside 0 to 4)
    // checks none of them.
    CheckRadioButton(this, kFirstGeometryId, kFirstGeometryId + 4, kFirstGeometryId + int64_t(m_Background.m_iGeometry));
    ApplyEnableRule();
}

void CBackgroundDlg::ApplyEnableRule()
{
    // Only BG_SOLID turns the buttons off; a stored value that matches no radio button counts as
    // shaded.
    const bool shaded = m_Background.m_iGeometry != BG_SOLID;
    m_color2->setEnabled(shaded);
    m_swap->setEnabled(shaded);
}

// idClicked comes from the user's clicks and not from checking a button in code, so OnInitDialog
// does not end up here.
void CBackgroundDlg::OnGeometry(int geometry)
{
    m_Background.m_iGeometry = geometry;
    update();
    ApplyEnableRule();
}

void CBackgroundDlg::OnColor1()
{
    if (ChooseColorDlg(m_Background.m_crColor1, this))
        update();
}

void CBackgroundDlg::OnColor2()
{
    if (ChooseColorDlg(m_Background.m_crColor2, this))
        update();
}

void CBackgroundDlg::OnSwapColors()
{
    // Both colour fields and the preview read these members, so one update() of the dialog
    // refreshes all three.
    std::swap(m_Background.m_crColor1, m_Background.m_crColor2);
    update();
}

bool RunBackgroundDesigner(BackgroundParams& background, QWidget* parent)
{
    CBackgroundDlg dlg(parent);
    // Has to come before exec(), which reads the record to set up the controls.
    dlg.m_Background = background;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    background = dlg.m_Background;
    return true;
}
