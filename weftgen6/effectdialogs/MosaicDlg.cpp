/*
 * Edits a MosaicParams record in a modal dialog whose handlers write to the record while it is
 * open. exec() loads the record into the widgets; clicks on geometry, side and wizard then store
 * straight into m_Mosaic, and the two percentages go through SliderBuddy structures that tie a
 * record value to a text and a slider. UpdateData(false) refreshes the widgets and what is
 * enabled, and UpdateData(true) reads the wizard box and the texts back into members. Because the
 * record changes before OK, the result of exec(), not the record, tells OK from Cancel.
 */
#include "MosaicDlg.h"

#include "BackgroundDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Control ids run on from these bases: geometry g is 1028 + g and side s is 1100 + s, so geometry
// 1 is control 1029 and side 5 is control 1105. The radio button loops and UpdateData() both rely
// on this.
constexpr int kFirstGeometryId = 1028;
constexpr int kFirstSideId = 1100;

QSlider* Slider(QWidget* parent, const char* id)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(id);
    return s;
}

QLineEdit* Edit(QWidget* parent, const char* id)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(id);
    // The same limit as left(12) in UpdateData(false); change the two together.
    e->setMaxLength(12);
    e->setMaximumWidth(72);
    return e;
}

} // namespace

CMosaicDlg::CMosaicDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("Mosaic settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help with mosaics");
    m_wizard = new QCheckBox("&Wizard chooses", this);
    m_wizard->setObjectName("1142");
    layout->addWidget(m_wizard);

    auto* top = new QHBoxLayout;
    auto* geometry = new QGroupBox("Geometry", this);
    auto* geometryLayout = new QVBoxLayout(geometry);
    auto* geometries = new QButtonGroup(this);
    const char* const geometryTexts[] = {"&Rectangular", "&Circular", "Rect. &and Circle"};
    for (int g = 0; g < 3; ++g) {
        QRadioButton* r = DlgRadioButton(geometry, geometryTexts[g], kFirstGeometryId + g);
        // The group id is the number OnGeometry() stores, so the order of the texts fixes the
        // meaning of m_eGeom: 0 rectangular, 1 circular, 2 both.
        geometries->addButton(r, g);
        geometryLayout->addWidget(r);
    }
    top->addWidget(geometry);
    auto* floor = new QVBoxLayout;
    QPushButton* background = DlgPushButton(this, "Background color(s)...", "1034");
    floor->addWidget(background);
    // The painter captures the dialog, not a copy of the background, so each call draws what
    // m_Mosaic holds at that moment.
    floor->addWidget(new CPaintedFrame(this, "1033", QSize(96, 64),
                                       [this](QWidget*) { DrawBackgroundInDlgItem(m_Mosaic.m_Background, this, "1033"); }),
                     0, Qt::AlignHCenter);
    top->addLayout(floor);
    layout->addLayout(top);

    auto* sizes = new QGroupBox("Sizes", this);
    auto* sizesLayout = new QGridLayout(sizes);
    m_tileSlider = Slider(sizes, "1091");
    m_spacingSlider = Slider(sizes, "1092");
    m_tileEdit = Edit(sizes, "1031");
    m_spacingEdit = Edit(sizes, "1032");
    sizesLayout->addWidget(new QLabel("Tile size (% of x dimension)", sizes), 0, 0, 1, 2);
    sizesLayout->addWidget(m_tileSlider, 1, 0);
    sizesLayout->addWidget(m_tileEdit, 1, 1);
    sizesLayout->addWidget(new QLabel("Spacing (% of tile size)", sizes), 2, 0, 1, 2);
    sizesLayout->addWidget(m_spacingSlider, 3, 0);
    sizesLayout->addWidget(m_spacingEdit, 3, 1);
    layout->addWidget(sizes);

    auto* lighting = new QGroupBox("High Lighting", this);
    auto* lightingLayout = new QHBoxLayout(lighting);
    auto* sideGrid = new QGridLayout;
    auto* sides = new QButtonGroup(this);
    // The sides as they lie round a tile, "Off" in the middle.
    const struct {
        // Sides count clockwise from 1 at the top left to 8 at the left; side 5, for example, sits
        // at row 2, column 2. Side 0 takes the centre cell.
        int side, row, column;
        const char* text;
    } kSides[] = {{1, 0, 0, ""}, {2, 0, 1, "Top"}, {3, 0, 2, ""},     {8, 1, 0, ""},  {0, 1, 1, "Off"},
                  {4, 1, 2, ""}, {7, 2, 0, ""},    {6, 2, 1, "Bot."}, {5, 2, 2, ""}};
    for (const auto& s : kSides) {
        QRadioButton* r = DlgRadioButton(lighting, s.text, kFirstSideId + s.side);
        sides->addButton(r, s.side);
        sideGrid->addWidget(r, s.row, s.column);
    }
    lightingLayout->addLayout(sideGrid);
    auto* colour = new QVBoxLayout;
    QPushButton* hiliteColour = DlgPushButton(lighting, "High Light Color", "1035");
    colour->addWidget(hiliteColour);
    colour->addWidget(new CPaintedFrame(lighting, "1036", QSize(40, 22),
                                        [this](QWidget* w) { PaintColorRect(w, m_Mosaic.m_crHilite); }),
                      0, Qt::AlignHCenter);
    lightingLayout->addLayout(colour);
    layout->addWidget(lighting);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // The buddies copy the slider pointers, so they are filled only after the sliders exist. pVal
    // points into m_Mosaic, so assigning a whole new record before exec() leaves it valid.
    m_TileBuddy = {.pVal = &m_Mosaic.m_dTileSize, .min = MOSAIC_MIN_TILE, .max = MOSAIC_MAX_TILE,
                   .pcsBuddy = &m_csTileSize, .pDlg = this, .pSld = m_tileSlider};
    m_SpacingBuddy = {.pVal = &m_Mosaic.m_dSpacing, .min = MOSAIC_MIN_SPACING, .max = MOSAIC_MAX_SPACING,
                      .pcsBuddy = &m_csSpacing, .pDlg = this, .pSld = m_spacingSlider};

    // idClicked and clicked come from user action and not from setChecked(), so UpdateData(false)
    // can set the wizard box without re-entering OnWizard(). The sliders' valueChanged has no such
    // filter and also fires when code calls setValue().
    connect(geometries, &QButtonGroup::idClicked, this, &CMosaicDlg::OnGeometry);
    connect(sides, &QButtonGroup::idClicked, this, &CMosaicDlg::OnHiliteSide);
    connect(m_wizard, &QCheckBox::clicked, this, &CMosaicDlg::OnWizard);
    connect(m_tileSlider, &QSlider::valueChanged, this, &CMosaicDlg::OnSliderMoved);
    connect(m_spacingSlider, &QSlider::valueChanged, this, &CMosaicDlg::OnSliderMoved);
    // editingFinished comes on Enter as well as on loss of focus.
    connect(m_tileEdit, &QLineEdit::editingFinished, this, &CMosaicDlg::OnKillFocusTileSize);
    connect(m_spacingEdit, &QLineEdit::editingFinished, this, &CMosaicDlg::OnKillFocusSpacing);
    connect(background, &QPushButton::clicked, this, &CMosaicDlg::OnBackground);
    connect(hiliteColour, &QPushButton::clicked, this, &CMosaicDlg::OnHiliteColor);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMosaicDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int CMosaicDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

QAbstractButton* CMosaicDlg::Button(int id) const
{
    // The object name is the decimal control id. The result is null for an unknown id, and
    // UpdateData() uses it without a test, so each id listed there has to be created in the
    // constructor.
    return findChild<QAbstractButton*>(QString::number(id));
}

void CMosaicDlg::OnInitDialog()
{
    // Both buddies are set up before UpdateData(false), which copies the strings they point to
    // into the edits.
    InitDoubleSliderBuddy(m_TileBuddy);
    InitDoubleSliderBuddy(m_SpacingBuddy);
    m_bWizard = m_Mosaic.m_iWizardChooses;
    UpdateData(false);
}

bool CMosaicDlg::UpdateData(bool save)
{
    // Only the raw texts are taken here; no number is parsed, so saving cannot fail.
    if (save) {
        m_bWizard = m_wizard->isChecked() ? 1 : 0;
        m_csTileSize = m_tileEdit->text();
        m_csSpacing = m_spacingEdit->text();
        return true;
    }
    // Enabling goes by the record's flag, not m_bWizard; OnWizard() keeps the two equal.
    const bool user = m_Mosaic.m_iWizardChooses == 0;
    CheckRadioButton(this, kFirstGeometryId, kFirstGeometryId + 2, kFirstGeometryId + int64_t(m_Mosaic.m_eGeom));
    CheckRadioButton(this, kFirstSideId, kFirstSideId + 8, kFirstSideId + int64_t(m_Mosaic.m_iHiliteSide));
    // The highlight colour needs a lit side as well as a user in control: with the wizard off,
    // side 5 enables the button and side 0 disables it.
    Button(1035)->setEnabled(m_Mosaic.m_iHiliteSide != 0 && user);
    for (int id : {1034, 1028, 1029, 1030})
        Button(id)->setEnabled(user);
    // Nine ids, 1100 to 1108: "Off" and the eight sides.
    for (int id = kFirstSideId; id < kFirstSideId + 9; ++id)
        Button(id)->setEnabled(user);
    m_tileEdit->setEnabled(user);
    m_spacingEdit->setEnabled(user);
    m_wizard->setChecked(m_bWizard != 0);
    m_tileEdit->setText(m_csTileSize.left(12));
    m_spacingEdit->setText(m_csSpacing.left(12));
    return true;
}

void CMosaicDlg::OnGeometry(int geometry)
{
    // No refresh is needed, since no other control's state depends on the geometry.
    m_Mosaic.m_eGeom = geometry;
}

void CMosaicDlg::OnHiliteSide(int side)
{
    // The refresh matters when the side changes to or from 0, which switches the colour button.
    m_Mosaic.m_iHiliteSide = side;
    UpdateData(false);
}

void CMosaicDlg::OnWizard()
{
    // The member is toggled instead of reading the box. It starts from the record in
    // OnInitDialog(), and the refresh below sets the box from it, so box, member and record stay
    // in step.
    m_bWizard = m_bWizard ? 0 : 1;
    m_Mosaic.m_iWizardChooses = m_bWizard;
    UpdateData(false);
}

void CMosaicDlg::OnSliderMoved()
{
    // Both sliders share this slot and the sender is not examined, so both buddies are processed
    // whichever one moved.
    OnDoubleSliderScroll(m_TileBuddy);
    OnDoubleSliderScroll(m_SpacingBuddy);
    UpdateData(false);
}

void CMosaicDlg::OnKillFocusTileSize()
{
    OnKillFocusDoubleSliderBuddy(m_TileBuddy);
}

void CMosaicDlg::OnKillFocusSpacing()
{
    OnKillFocusDoubleSliderBuddy(m_SpacingBuddy);
}

void CMosaicDlg::OnBackground()
{
    // On a true result the repaint makes the sample frame draw the new background.
    if (RunBackgroundDesigner(m_Mosaic.m_Background, this))
        update();
}

void CMosaicDlg::OnHiliteColor()
{
    if (ChooseColorDlg(m_Mosaic.m_crHilite, this))
        update();
}

void CMosaicDlg::OnOK()
{
    // Nothing is copied to the record here, because the handlers have already stored their changes
    // in it. The result is not tested, since saving returns true in every case.
    UpdateData(true);
    accept();
}
