/*
 * Edits the brush records through a modal dialog: a type with its own page of settings, and three
 * tabs of general parameters. Showing the dialog runs FormActivate, which loads the records into
 * the controls; OK runs ApplySettings, which writes them back and derives the values for the
 * chosen type; Cancel closes without that step. In between, handlers keep sliders, number boxes
 * and labels in step and fit the limits to the pen size. Many sliders stand one above the value
 * they mean, so TrackSize at 11 is a pen size of 10, and each conversion must keep that offset.
 */
#include "BrushForm1.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The position in this list is stored as the fade mode for size and capacity, so the order must
// not change.
const char* const kFadeRules[] = {"No fading", "Fade out", "Fade in", "Fade out and back", "Fade in and back"};
// The position in this list is stored as ScratchKind, so new kinds belong at the end.
const char* const kScratchKinds[] = {"No scratches", "Long lines mesh", "Short lines mesh",
                                     "Machine gun", "Regular grid", "Squares mesh"};
// Names and arrows run row by row from the top left; ShiftOffset's table of moves uses the same
// order, with the centre at index 4.
const char* const kShiftNames[] = {"ShiftNW", "ShiftN", "ShiftNE", "ShiftW", "ShiftC",
                                   "ShiftE", "ShiftSW", "ShiftS", "ShiftSE"};
const char* const kShiftArrows[] = {"\u2196", "\u2191", "\u2197", "\u2190", "\u2022",
                                    "\u2192", "\u2199", "\u2193", "\u2198"};

// A hint "short|long" shows its short part as the tool tip.
void SetHint(QWidget* w, const char* hint)
{
    const QString h = QString::fromUtf8(hint);
    // A hint such as "Line thickness|" gives the tool tip "Line thickness" and an empty status
    // tip.
    w->setToolTip(h.section(QLatin1Char('|'), 0, 0));
    w->setStatusTip(h.section(QLatin1Char('|'), 1));
}

QSlider* MakeSlider(const char* name, int min, int max, int value, const char* hint = nullptr)
{
    auto* s = new QSlider(Qt::Horizontal);
    s->setObjectName(QString::fromLatin1(name));
    // The range has to come before the value. A new slider runs from 0 to 99, so a start value of
    // 101 would be cut to 99 if it were set first.
    s->setRange(min, max);
    s->setValue(value);
    if (hint)
        SetHint(s, hint);
    return s;
}

QSpinBox* MakeSpin(const char* name, int min, int max, int value)
{
    auto* s = new QSpinBox;
    s->setObjectName(QString::fromLatin1(name));
    // Range before value here too: a fresh spin box ends at 99 and would cut a start value of 100.
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

QLabel* MakeLabel(const char* name, const QString& text = {})
{
    auto* l = new QLabel(text);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QCheckBox* MakeCheck(const char* name, const char* caption, bool checked)
{
    auto* c = new QCheckBox(QString::fromUtf8(caption));
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

// Half of v, rounded up, for values from 0 on: 10 gives 5 and 11 gives 6. The type pages use it to
// hold thickness to about half the pen.
int HalfUp(int v) { return (v + 1) / 2; }

QPixmap ShapePicture(bool circle)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    if (circle)
        p.drawEllipse(2, 2, 20, 20);
    else
        p.drawRect(2, 2, 20, 20);
    return pm;
}

QPixmap TypePicture(int type)
{
    // Small drawings that tell the six brush types apart.
    QPixmap pm(28, 28);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (type) {
    case 1: {
        QRadialGradient g(14, 14, 12);
        g.setColorAt(0, Qt::black);
        g.setColorAt(1, Qt::white);
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 24, 24);
        break;
    }
    case 2:
        p.setBrush(Qt::black);
        p.drawEllipse(4, 4, 20, 20);
        break;
    case 3:
        // The multipliers scatter the dots without a random generator, so the icon looks the same
        // each time. Dot 1 has 37 % 22 + 3 = 18 and 53 % 22 + 3 = 12, and no dot leaves the range
        // 3 to 24 of the 28-pixel picture.
        for (int i = 0; i < 40; ++i)
            p.drawPoint((i * 37) % 22 + 3, (i * 53) % 22 + 3);
        break;
    case 4:
        // The upper ends move right while the lower ends move left, from (4, 4)-(24, 24) to (19,
        // 4)-(9, 24), so the lines cross.
        for (int i = 0; i < 6; ++i)
            p.drawLine(4 + i * 3, 4, 24 - i * 3, 24);
        break;
    case 5:
        for (int i = 0; i < 5; ++i)
            p.drawEllipse((i * 7) % 18 + 3, (i * 11) % 18 + 3, 4, 4);
        break;
    default:
        for (int i = 0; i < 5; ++i)
            p.drawLine(4, 4 + i * 5, 24, 4 + i * 5);
        break;
    }
    return pm;
}

} // namespace

// All controls are made and given their start values first and are connected last. A handler reads
// several controls at once, and one that ran earlier could meet a pointer that is still null. The
// start values matter little, as FormActivate loads the records before the dialog is seen.
TBrushForm::TBrushForm(BrushRecords records, QWidget* parent) : QDialog(parent), records_(records)
{
    setObjectName(QStringLiteral("BrushForm"));
    setWindowTitle(QStringLiteral("Brush styles & numeric parameters"));
    setModal(true);

    auto* root = new QVBoxLayout(this);

    // Brush type buttons and their pages.
    auto* typeRow = new QHBoxLayout;
    TypeGroup = new QButtonGroup(this);
    TypeGroup->setExclusive(true);
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("BrBt_%1").arg(i + 1));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setIcon(QIcon(TypePicture(i + 1)));
        b->setIconSize(QSize(28, 28));
        // The button's id is the brush type, 1 to 6, the same number that BrushType holds and
        // DownTypeTag returns.
        TypeGroup->addButton(b, i + 1);
        typeRow->addWidget(b);
        BrBt[size_t(i)] = b;
    }
    typeRow->addStretch();
    root->addLayout(typeRow);

    // Pages are added in the order of the types, because ShowTypePage turns to page type - 1. That
    // is why type 2 needs its empty page: without it types 3 to 6 would show the wrong settings.
    BrushBook = new QStackedWidget;
    BrushBook->setObjectName(QStringLiteral("BrushBook"));
    {
        auto* page1 = new QWidget;
        auto* g = new QGridLayout(page1);
        Br1_track1 = MakeSlider("Br1_track1", 0, 100, 100, "Falloff percentage|");
        Br1_lab1 = MakeLabel("Br1_lab1", QStringLiteral("100%"));
        g->addWidget(new QLabel(QStringLiteral("Falloff")), 0, 0);
        g->addWidget(Br1_track1, 0, 1);
        g->addWidget(Br1_lab1, 0, 2);
        BrushBook->addWidget(page1);
        BrushBook->addWidget(new QWidget); // the hard brush has no settings
    }
    for (int p = 0; p < 3; ++p) {
        // Types 3, 4 and 5 share one layout. Their controls sit in SprayPages[type - 3] and are
        // named after the type, as in Br4_track2.
        const int type = p + 3;
        auto name = [&](const char* suffix) { return QStringLiteral("Br%1_%2").arg(type).arg(QLatin1String(suffix)); };
        auto* page = new QWidget;
        auto* g = new QGridLayout(page);
        SprayPage& sp = SprayPages[size_t(p)];
        // The slider starts at 2, which stands for a thickness of 1; the label shows the position
        // less one.
        sp.thickness = MakeSlider("", 2, 101, 2, "Line thickness|");
        sp.thickness->setObjectName(name("track1"));
        sp.vary = MakeSlider("", 0, 255, 0, "Intensity variation|");
        sp.vary->setObjectName(name("track2"));
        sp.points = MakeSlider("", 2, 101, 2, "Number of lines|");
        sp.points->setObjectName(name("track3"));
        sp.automatic = MakeCheck("", "Automatic pts number", true);
        sp.automatic->setObjectName(name("chk1"));
        sp.thicknessLab = MakeLabel("", QStringLiteral("1"));
        sp.thicknessLab->setObjectName(name("lab1"));
        sp.varyLab = MakeLabel("", QStringLiteral("0"));
        sp.varyLab->setObjectName(name("lab2"));
        sp.pointsLab = MakeLabel("", QStringLiteral("1"));
        sp.pointsLab->setObjectName(name("lab3"));
        g->addWidget(new QLabel(QStringLiteral("Thickness")), 0, 0);
        g->addWidget(sp.thickness, 0, 1);
        g->addWidget(sp.thicknessLab, 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Vary intensity")), 1, 0);
        g->addWidget(sp.vary, 1, 1);
        g->addWidget(sp.varyLab, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Points number")), 2, 0);
        g->addWidget(sp.points, 2, 1);
        g->addWidget(sp.pointsLab, 2, 2);
        g->addWidget(sp.automatic, 3, 1);
        // Only type 3 has a density. Its position 101 stands for 100 and its label is kept by
        // SprayPageChange(0).
        if (type == 3) {
            Br3_track4 = MakeSlider("Br3_track4", 2, 101, 101, "Line thickness|");
            Br3_lab4 = MakeLabel("Br3_lab4", QStringLiteral("100"));
            g->addWidget(new QLabel(QStringLiteral("Density")), 4, 0);
            g->addWidget(Br3_track4, 4, 1);
            g->addWidget(Br3_lab4, 4, 2);
        }
        BrushBook->addWidget(page);
    }
    {
        auto* page6 = new QWidget;
        auto* g = new QGridLayout(page6);
        Br6_track1 = MakeSlider("Br6_track1", 2, 101, 2, "Line thickness|");
        // Unlike the thickness above it, the spacing is used as it stands, without an offset, and
        // may be 0.
        Br6_track2 = MakeSlider("Br6_track2", 0, 100, 0, "Line spacing|");
        Br6_track3 = MakeSlider("Br6_track3", 0, 255, 0, "Intensity variation|");
        Br6_track4 = MakeSlider("Br6_track4", 0, 100, 0, "Falloff percentage|");
        Br6_lab1 = MakeLabel("Br6_lab1", QStringLiteral("1"));
        Br6_lab2 = MakeLabel("Br6_lab2", QStringLiteral("0"));
        Br6_lab3 = MakeLabel("Br6_lab3", QStringLiteral("0"));
        Br6_lab4 = MakeLabel("Br6_lab4", QStringLiteral("0%"));
        Br6_rad1 = new QRadioButton(QStringLiteral("Vary intensity"));
        Br6_rad1->setObjectName(QStringLiteral("Br6_rad1"));
        Br6_rad2 = new QRadioButton(QStringLiteral("Perform falloff"));
        Br6_rad2->setObjectName(QStringLiteral("Br6_rad2"));
        // Both radio buttons end up as children of page6, which makes them exclude each other.
        // They decide whether ApplySettings takes the variation or the fall-off slider.
        Br6_rad1->setChecked(true);
        g->addWidget(new QLabel(QStringLiteral("Thickness")), 0, 0);
        g->addWidget(Br6_track1, 0, 1);
        g->addWidget(Br6_lab1, 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Spacing")), 1, 0);
        g->addWidget(Br6_track2, 1, 1);
        g->addWidget(Br6_lab2, 1, 2);
        g->addWidget(Br6_rad1, 2, 0);
        g->addWidget(Br6_track3, 2, 1);
        g->addWidget(Br6_lab3, 2, 2);
        g->addWidget(Br6_rad2, 3, 0);
        g->addWidget(Br6_track4, 3, 1);
        g->addWidget(Br6_lab4, 3, 2);
        BrushBook->addWidget(page6);
    }
    root->addWidget(BrushBook);

    // The three effect pages under their tabs.
    BrushTabCtrl = new QTabBar;
    BrushTabCtrl->setObjectName(QStringLiteral("BrushTabCtrl"));
    // The tabs must have the order in which the pages are added to BrushEffBook, since the tab
    // index is used as the page index.
    BrushTabCtrl->addTab(QStringLiteral("Basic params"));
    BrushTabCtrl->addTab(QStringLiteral("Brush effects"));
    BrushTabCtrl->addTab(QStringLiteral("Stroke rules"));
    root->addWidget(BrushTabCtrl);
    BrushEffBook = new QStackedWidget;
    BrushEffBook->setObjectName(QStringLiteral("BrushEffBook"));
    root->addWidget(BrushEffBook);

    {
        auto* eff1 = new QWidget;
        eff1->setObjectName(QStringLiteral("BrEff1"));
        auto* g = new QGridLayout(eff1);
        TrackSize = MakeSlider("TrackSize", 2, 101, 10);
        SizeEdit = MakeSpin("SizeEdit", 1, 100, 10);
        TrackQpct = MakeSlider("TrackQpct", 0, 100, 100);
        QpctEdit = MakeSpin("QpctEdit", 0, 100, 100);
        TrackColorVary = MakeSlider("TrackColorVary", 0, 128, 0);
        ColorVaryEdit = MakeSpin("ColorVaryEdit", 0, 128, 0);
        TrackSizeVary = MakeSlider("TrackSizeVary", 0, 100, 0);
        SizeVaryEdit = MakeSpin("SizeVaryEdit", 0, 100, 0);
        TrackCapVary = MakeSlider("TrackCapVary", 0, 100, 0);
        CapVaryEdit = MakeSpin("CapVaryEdit", 0, 100, 0);
        TrackStep = MakeSlider("TrackStep", 2, 101, 3);
        StepEdit = MakeSpin("StepEdit", 1, 100, 2);
        // Each row joins a caption with its slider and number box. Only the layout uses this
        // table; which controls follow each other is settled by the connections further down.
        const std::pair<const char*, std::pair<QSlider*, QSpinBox*>> rows[] = {
            {"Pen size", {TrackSize, SizeEdit}},          {"Capacity", {TrackQpct, QpctEdit}},
            {"ColorVary", {TrackColorVary, ColorVaryEdit}}, {"SizeVary %", {TrackSizeVary, SizeVaryEdit}},
            {"Cap.Vary %", {TrackCapVary, CapVaryEdit}},  {"Step", {TrackStep, StepEdit}},
        };
        int r = 0;
        for (const auto& [caption, controls] : rows) {
            g->addWidget(new QLabel(QString::fromUtf8(caption)), r, 0);
            g->addWidget(controls.first, r, 1);
            g->addWidget(controls.second, r, 2);
            ++r;
        }
        auto* shapeBox = new QGroupBox(QStringLiteral("Brush shape"));
        auto* shapeRow = new QHBoxLayout(shapeBox);
        BrushShape1 = new QRadioButton(QStringLiteral("circle"));
        BrushShape1->setObjectName(QStringLiteral("BrushShape1"));
        BrushShape2 = new QRadioButton(QStringLiteral("square"));
        BrushShape2->setObjectName(QStringLiteral("BrushShape2"));
        BrushShape1->setChecked(true);
        BrushShp = MakeLabel("BrushShp");
        BrushShp->setPixmap(ShapePicture(true));
        shapeRow->addWidget(BrushShape1);
        shapeRow->addWidget(BrushShape2);
        shapeRow->addWidget(BrushShp);
        // The row counter moves on after each full row; where two controls share a row, only the
        // second one advances it.
        g->addWidget(shapeBox, r++, 0, 1, 3);
        BrushRFall = MakeCheck("BrushRFall", "falloff size variation adjustment", true);
        g->addWidget(BrushRFall, r++, 0, 1, 3);
        Br_rand = MakeCheck("Br_rand", "Chalk effect", false);
        Br_invert = MakeCheck("Br_invert", "Invert intensity", false);
        Br_blur = MakeCheck("Br_blur", "Blur kernel", false);
        Br_edit = MakeSpin("Br_edit", 3, 9, 3);
        g->addWidget(Br_rand, r, 0);
        g->addWidget(Br_invert, r++, 1);
        g->addWidget(Br_blur, r, 0);
        g->addWidget(Br_edit, r++, 1);
        BrushEffBook->addWidget(eff1);
    }
    {
        auto* eff2 = new QWidget;
        eff2->setObjectName(QStringLiteral("BrEff2"));
        auto* g = new QGridLayout(eff2);
        Br_bump = MakeCheck("Br_bump", "Bump scale:", false);
        Br_edit1 = new QDoubleSpinBox;
        Br_edit1->setObjectName(QStringLiteral("Br_edit1"));
        Br_edit1->setRange(0.0, 8.0);
        Br_edit1->setSingleStep(0.25);
        Br_edit1->setDecimals(2);
        Br_edit1->setValue(1.0);
        // The slider counts quarters of the bump scale: its 32 steps cover 0 to 8, and position 4
        // is a scale of 1.
        Br_track1 = MakeSlider("Br_track1", 0, 32, 4);
        Br_edit2 = MakeSpin("Br_edit2", 0, 255, 0);
        Br_track2 = MakeSlider("Br_track2", 0, 255, 0);
        Br_edit3 = MakeSpin("Br_edit3", 0, 255, 0);
        Br_track3 = MakeSlider("Br_track3", 0, 255, 0);
        g->addWidget(Br_bump, 0, 0);
        g->addWidget(Br_track1, 0, 1);
        g->addWidget(Br_edit1, 0, 2);
        g->addWidget(new QLabel(QStringLiteral("bump limit:")), 1, 0);
        g->addWidget(Br_track2, 1, 1);
        g->addWidget(Br_edit2, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("roughness:")), 2, 0);
        g->addWidget(Br_track3, 2, 1);
        g->addWidget(Br_edit3, 2, 2);

        auto* pad = new QGridLayout;
        for (int i = 0; i < 9; ++i) {
            auto* b = new QToolButton;
            b->setObjectName(QString::fromLatin1(kShiftNames[i]));
            b->setText(QString::fromUtf8(kShiftArrows[i]));
            // Index 5, for example, lands in row 1 and column 2, the button to the right of the
            // centre.
            pad->addWidget(b, i / 3, i % 3);
            Shift[size_t(i)] = b;
        }
        ShiftLR = MakeLabel("ShiftLR", QStringLiteral("0"));
        ShiftUD = MakeLabel("ShiftUD", QStringLiteral("0"));
        auto* offsets = new QVBoxLayout;
        offsets->addWidget(ShiftLR);
        offsets->addWidget(ShiftUD);
        pad->addLayout(offsets, 0, 3, 3, 1);
        g->addLayout(pad, 3, 0, 1, 3);

        BrS_comb1 = new QComboBox;
        BrS_comb1->setObjectName(QStringLiteral("BrS_comb1"));
        for (const char* k : kScratchKinds)
            BrS_comb1->addItem(QString::fromLatin1(k));
        BrS_track1 = MakeSlider("BrS_track1", 2, 101, 2, "Scratch thickness|");
        BrS_track2 = MakeSlider("BrS_track2", 0, 100, 0, "Number of scratches|");
        BrS_lab1 = MakeLabel("BrS_lab1", QStringLiteral("1"));
        BrS_lab2 = MakeLabel("BrS_lab2", QStringLiteral("0"));
        g->addWidget(BrS_comb1, 4, 0, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Thickness")), 5, 0);
        g->addWidget(BrS_track1, 5, 1);
        g->addWidget(BrS_lab1, 5, 2);
        g->addWidget(new QLabel(QStringLiteral("Scratches per 100x100 ROI")), 6, 0);
        g->addWidget(BrS_track2, 6, 1);
        g->addWidget(BrS_lab2, 6, 2);
        BrushEffBook->addWidget(eff2);
    }
    {
        auto* eff3 = new QWidget;
        eff3->setObjectName(QStringLiteral("BrEff3"));
        auto* g = new QGridLayout(eff3);
        TrackSFade = MakeSlider("TrackSFade", 2, 101, 2);
        SFadeEdit = MakeSpin("SFadeEdit", 1, 100, 1);
        TrackCFade = MakeSlider("TrackCFade", 0, 100, 0);
        CFadeEdit = MakeSpin("CFadeEdit", 0, 100, 0);
        TrackJitter = MakeSlider("TrackJitter", 0, 20, 0);
        JitterEdit = MakeSpin("JitterEdit", 0, 20, 0); // held to the slider's range
        TrackLoop = MakeSlider("TrackLoop", 0, 11, 0);
        LoopEdit = MakeSpin("LoopEdit", 0, 11, 0);
        FH_combo1 = new QComboBox;
        FH_combo1->setObjectName(QStringLiteral("FH_combo1"));
        FH_combo2 = new QComboBox;
        FH_combo2->setObjectName(QStringLiteral("FH_combo2"));
        for (const char* rule : kFadeRules) {
            FH_combo1->addItem(QString::fromLatin1(rule));
            FH_combo2->addItem(QString::fromLatin1(rule));
        }
        FH_chk1 = MakeCheck("FH_chk1", "Connected drawing", true);
        g->addWidget(new QLabel(QStringLiteral("Size fading")), 0, 0);
        g->addWidget(TrackSFade, 0, 1);
        g->addWidget(SFadeEdit, 0, 2);
        g->addWidget(FH_combo1, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("Capacity fading")), 1, 0);
        g->addWidget(TrackCFade, 1, 1);
        g->addWidget(CFadeEdit, 1, 2);
        g->addWidget(FH_combo2, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Fade in/out")), 2, 3);
        g->addWidget(FH_chk1, 3, 0, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Jitter shapes")), 4, 0);
        g->addWidget(TrackJitter, 4, 1);
        g->addWidget(JitterEdit, 4, 2);
        g->addWidget(new QLabel(QStringLiteral("Repeat")), 5, 0);
        g->addWidget(TrackLoop, 5, 1);
        g->addWidget(LoopEdit, 5, 2);
        BrushEffBook->addWidget(eff3);
    }

    auto* buttons = new QHBoxLayout;
    BrushOK = new QPushButton(QStringLiteral("OK"));
    BrushOK->setObjectName(QStringLiteral("BrushOK"));
    BrushDef = new QPushButton(QStringLiteral("Default"));
    BrushDef->setObjectName(QStringLiteral("BrushDef"));
    BrushCancel = new QPushButton(QStringLiteral("Cancel"));
    BrushCancel->setObjectName(QStringLiteral("BrushCancel"));
    BrushOK->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(BrushOK);
    buttons->addWidget(BrushDef);
    buttons->addWidget(BrushCancel);
    root->addLayout(buttons);

    // Handlers.
    connect(BrushOK, &QPushButton::clicked, this, &TBrushForm::BrushOKClick);
    connect(BrushCancel, &QPushButton::clicked, this, &TBrushForm::BrushCancelClick);
    connect(BrushDef, &QPushButton::clicked, this, &TBrushForm::BrushDefClick);
    // buttonClicked comes only from clicks, not from setChecked. Code that presses a type button
    // itself, as FormActivate and SetDefaults do, must call ShowTypePage as well.
    connect(TypeGroup, &QButtonGroup::buttonClicked, this, [this](QAbstractButton*) { BrBtClick(); });
    connect(BrushTabCtrl, &QTabBar::currentChanged, this, &TBrushForm::BrushTabCtrlTabChanged);
    // One connection is enough: the two shapes exclude each other, so choosing the square also
    // toggles the circle.
    connect(BrushShape1, &QRadioButton::toggled, this, [this](bool) { BrushShape1Click(); });
    for (int i = 0; i < 9; ++i)
        connect(Shift[size_t(i)], &QToolButton::clicked, this, [this, i] { ShiftOffset(i); });

    connect(TrackSize, &QSlider::valueChanged, this, &TBrushForm::TrackSizeChange);
    connect(SizeEdit, &QSpinBox::valueChanged, this, &TBrushForm::SizeEditChange);
    // The third entry is what has to be added to the slider position to get the number shown. It
    // is 0 for all but the step, where slider position 3 stands for a step of 2.
    pairs_ = {{TrackQpct, QpctEdit, 0},         {TrackColorVary, ColorVaryEdit, 0}, {TrackSizeVary, SizeVaryEdit, 0},
              {TrackCapVary, CapVaryEdit, 0},   {TrackJitter, JitterEdit, 0},       {TrackLoop, LoopEdit, 0},
              {TrackStep, StepEdit, -1}};
    for (const Pair& p : pairs_) {
        // The control is captured by value, since p is a reference that ends with the loop. The
        // handler looks the pair up again by this pointer.
        connect(p.track, &QSlider::valueChanged, this, [this, s = p.track] { TrackQpctChange(s); });
        connect(p.edit, &QSpinBox::valueChanged, this, [this, e = p.edit] { QpctEditChange(e); });
    }
    connect(TrackSFade, &QSlider::valueChanged, this, &TBrushForm::TrackFadeChange);
    connect(TrackCFade, &QSlider::valueChanged, this, &TBrushForm::TrackFadeChange);
    connect(SFadeEdit, &QSpinBox::valueChanged, this, [this] { FadeEditChange(SFadeEdit); });
    connect(CFadeEdit, &QSpinBox::valueChanged, this, [this] { FadeEditChange(CFadeEdit); });
    for (QSlider* s : {Br_track1, Br_track2, Br_track3})
        connect(s, &QSlider::valueChanged, this, [this, s] { Br_track1Change(s); });
    connect(Br_edit1, &QDoubleSpinBox::valueChanged, this, [this] { Br_Edit1Change(Br_edit1); });
    connect(Br_edit2, &QSpinBox::valueChanged, this, [this] { Br_Edit1Change(Br_edit2); });
    connect(Br_edit3, &QSpinBox::valueChanged, this, [this] { Br_Edit1Change(Br_edit3); });

    connect(Br1_track1, &QSlider::valueChanged, this, &TBrushForm::Br1_track1Change);
    for (int p = 0; p < 3; ++p) {
        const SprayPage& sp = SprayPages[size_t(p)];
        for (QSlider* s : {sp.thickness, sp.vary, sp.points})
            connect(s, &QSlider::valueChanged, this, [this, p] { SprayPageChange(p); });
        connect(sp.automatic, &QCheckBox::toggled, this, [this, p] { SprayPageChange(p); });
    }
    // Density belongs to type 3, whose page has index 0.
    connect(Br3_track4, &QSlider::valueChanged, this, [this] { SprayPageChange(0); });
    for (QSlider* s : {Br6_track1, Br6_track2, Br6_track3, Br6_track4})
        connect(s, &QSlider::valueChanged, this, &TBrushForm::Br6_track1Change);
    connect(BrS_track1, &QSlider::valueChanged, this, &TBrushForm::BrS_track1Change);
    connect(BrS_track2, &QSlider::valueChanged, this, &TBrushForm::BrS_track1Change);
}

void TBrushForm::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for instance when the window is restored.
    // Loading the records then would throw away changes not yet confirmed with OK.
    if (!event->spontaneous())
        FormActivate();
    QDialog::showEvent(event);
}

// Gives the type of the pressed button, or 0 when none is down, which can happen after a record
// with a type outside 1 to 6 was loaded.
int TBrushForm::DownTypeTag() const
{
    for (int i = 0; i < 6; ++i)
        if (BrBt[size_t(i)]->isChecked())
            return i + 1;
    return 0;
}

// Loads the records into the controls. Many setValue calls start handlers that adjust other
// controls, so the order of the steps counts: the pen size goes first because other limits depend
// on it, and PenSizeChanged settles everything at the end.
void TBrushForm::FormActivate()
{
    const BrushSpec& b = records_.Brush;
    // 1. The type button at the record's place goes down.
    int tag = 0;
    // An exclusive group refuses to release its pressed button. It is opened for the loop so that
    // a type outside 1 to 6 can leave all six buttons up.
    TypeGroup->setExclusive(false);
    for (int i = 0; i < 6; ++i) {
        const bool down = b.BrushType == i + 1;
        BrBt[size_t(i)]->setChecked(down);
        if (down)
            tag = i + 1;
    }
    TypeGroup->setExclusive(true);

    // 2. Sliders. The fading sliders get their full range first, so that a
    // maximum left over from an earlier showing cannot cut the stored value.
    auto ceilPercent = [](double fixed) { return int(std::ceil(fixed * std::ldexp(1.0, -22) * 100.0)); };
    // The slider stands one above the pen size. A change of position runs PenSizeChanged, so the
    // limits of the fading, spray and line sliders fit the new pen before their values are loaded.
    TrackSize->setValue(b.PenSize + 1);
    // The capacity is stored as a fixed-point number cut to a whole, so the percentage comes out
    // slightly low and is rounded up. A stored 1551892 is 36.99999 percent and shows as 37;
    // cutting it again would lose one percent at each opening.
    TrackQpct->setValue(ceilPercent(b.BrushCapacity));
    TrackJitter->setValue(b.Jitter);
    TrackLoop->setValue(b.Repeat);
    TrackColorVary->setValue(b.ColorVary);
    TrackSizeVary->setValue(int(std::ceil(double(b.SizeVary) * 100.0)));
    TrackCapVary->setValue(int(std::ceil(double(b.CapVary) * 100.0)));
    TrackStep->setValue(b.Step + 1);
    TrackSFade->setMaximum(101);
    TrackCFade->setMaximum(100);
    // SizeFade holds the slider position itself, so nothing is added here, unlike with the pen
    // size and the step.
    TrackSFade->setValue(b.SizeFade);
    TrackCFade->setValue(ceilPercent(b.CapacityFade));

    // 3. Switches and the bump settings.
    BrushShape1->setChecked(b.RoundTip);
    BrushShape2->setChecked(!b.RoundTip);
    // The toggled signal comes only on a change, so the picture is refreshed by hand for a shape
    // that was already set.
    BrushShape1Click();
    FH_combo1->setCurrentIndex(b.SizeFadeMode);
    FH_combo2->setCurrentIndex(b.CapacityFadeMode);
    FH_chk1->setChecked(b.ConnectedDrawing);
    BrushRFall->setChecked(b.FalloffSizeAdjust);
    Br_edit->setValue(b.BlurKernel);
    // Any value other than 0 counts as on; ApplySettings writes 2 for it.
    Br_rand->setChecked(b.Chalk != 0);
    Br_invert->setChecked(b.InvertIntensity);
    Br_blur->setChecked(b.BlurMask);
    Br_bump->setChecked(b.BumpOn);
    Br_edit1->setValue(double(records_.Bump.BumpScale));
    Br_edit2->setValue(records_.Bump.BumpLimit);
    Br_edit3->setValue(records_.Bump.BumpRoughness);

    // 4. The pending light offset.
    pendingX_ = records_.Bump.BumpOffsetX;
    // The offset is edited in this copy, and the arrow buttons change only the copy. The record
    // gets it in ApplySettings, so Cancel leaves the stored offset as it was.
    pendingY_ = records_.Bump.BumpOffsetY;
    ShowOffset();

    // 5. Scratches and the per-type pages.
    BrS_comb1->setCurrentIndex(b.ScratchKind);
    BrS_track1->setValue(b.ScratchThickness + 1);
    BrS_track2->setValue(b.ScratchCount);
    Br1_track1->setValue(records_.Types.Br1Falloff);
    // The type records hold plain slider positions, one above the thickness and point numbers
    // shown. They are therefore loaded without adding 1, and ApplySettings stores them back in the
    // same way.
    const int thickness[3] = {records_.Types.Br3Thickness, records_.Types.Br4Thickness, records_.Types.Br5Thickness};
    const int points[3] = {records_.Types.Br3Points, records_.Types.Br4Points, records_.Types.Br5Points};
    const int vary[3] = {records_.Types.Br3Vary, records_.Types.Br4Vary, records_.Types.Br5Vary};
    const bool automatic[3] = {records_.Types.Br3Auto, records_.Types.Br4Auto, records_.Types.Br5Auto};
    for (size_t p = 0; p < 3; ++p) {
        // The switch is set before the points: while it is on, SprayPageChange replaces the number
        // of points by one worked out from the pen size.
        SprayPages[p].automatic->setChecked(automatic[p]);
        SprayPages[p].thickness->setValue(thickness[p]);
        SprayPages[p].vary->setValue(vary[p]);
        SprayPages[p].points->setValue(points[p]);
    }
    Br3_track4->setValue(records_.Types.Br3Density);
    Br6_track1->setValue(records_.Types.Br6Thickness);
    Br6_track2->setValue(records_.Types.Br6Spacing);
    Br6_track3->setValue(records_.Types.Br6Vary);
    Br6_track4->setValue(records_.Types.Br6Falloff);
    Br6_rad1->setChecked(records_.Types.Br6Mode == 1);
    Br6_rad2->setChecked(records_.Types.Br6Mode != 1);

    // Controls whose value did not change have sent no signal. This call brings limits, enabled
    // states and labels in line with the loaded pen size in every case.
    PenSizeChanged();

    // 6.
    ShowTypePage(tag);
}

// Writes the controls to the records. The general fields come first, then the raw positions of all
// type pages, so that each type finds its settings again later. The switch then derives the
// working fields for the chosen type, and PlainBrush is worked out last because it depends on
// them.
void TBrushForm::ApplySettings()
{
    BrushSpec& b = records_.Brush;
    // This is the slider position, one more than the pen size; the formulas below use size - 1
    // where they mean the pen itself.
    const int size = TrackSize->value();
    const double capacity = PainterState::Capacity;

    b.BrushType = DownTypeTag();

    b.Chalk = Br_rand->isChecked() ? 2 : 0;
    b.InvertIntensity = Br_invert->isChecked();
    // The margin stays 0 unless the blur is on. Then it is the kernel plus a quarter of the pen in
    // whole pixels: kernel 5 and pen size 10 give 5 + 2 = 7.
    b.BlurMargin = 0;
    b.BlurKernel = Br_edit->value();
    b.BlurMask = Br_blur->isChecked();
    if (b.BlurMask)
        b.BlurMargin = Br_edit->value() + (size - 1) / 4;

    b.PenSize = size - 1;
    b.RoundTip = BrushShape1->isChecked();
    // The cast cuts off the fraction; FormActivate rounds the percentage up again to make up for
    // it.
    b.BrushCapacity = int32_t(TrackQpct->value() * 0.01 * capacity);
    b.Jitter = TrackJitter->value();
    b.Repeat = TrackLoop->value();
    b.SizeFade = TrackSFade->value();
    b.CapacityFade = int32_t(TrackCFade->value() * 0.01 * capacity);
    b.SizeFadeMode = FH_combo1->currentIndex();
    b.CapacityFadeMode = FH_combo2->currentIndex();
    b.SizeVary = float(TrackSizeVary->value() * 0.01);
    b.CapVary = float(TrackCapVary->value() * 0.01);
    b.ColorVary = TrackColorVary->value();
    // Takes off the slider's offset, the reverse of the + 1 in FormActivate.
    b.Step = TrackStep->value() - 1;
    b.FalloffSizeAdjust = BrushRFall->isChecked();
    b.ConnectedDrawing = FH_chk1->isChecked();
    b.BumpOn = Br_bump->isChecked();

    records_.Bump.BumpScale = float(Br_edit1->value());
    records_.Bump.BumpLimit = Br_edit2->value();
    records_.Bump.BumpRoughness = Br_edit3->value();
    records_.Bump.BumpOffsetX = pendingX_;
    records_.Bump.BumpOffsetY = pendingY_;
    // Any light offset selects mode 0; mode 2 is used only when both parts are 0.
    records_.Bump.BumpNeighbourMode = (pendingX_ != 0 || pendingY_ != 0) ? 0 : 2;

    // Both fields are cleared because only some types set them. A value left from the type used
    // before would otherwise remain in force and also spoil the PlainBrush test below.
    b.FalloffPercent = 0;
    b.IntensityVary = 0;
    b.ScratchKind = BrS_comb1->currentIndex();
    b.ScratchThickness = BrS_track1->value() - 1;
    b.ScratchCount = BrS_track2->value();

    records_.Types.Br1Falloff = Br1_track1->value();
    const SprayPage &p3 = SprayPages[0], &p4 = SprayPages[1], &p5 = SprayPages[2];
    records_.Types.Br3Thickness = p3.thickness->value();
    records_.Types.Br3Points = p3.points->value();
    records_.Types.Br3Vary = p3.vary->value();
    records_.Types.Br3Auto = p3.automatic->isChecked();
    records_.Types.Br3Density = Br3_track4->value();
    records_.Types.Br4Thickness = p4.thickness->value();
    records_.Types.Br4Points = p4.points->value();
    records_.Types.Br4Vary = p4.vary->value();
    records_.Types.Br4Auto = p4.automatic->isChecked();
    records_.Types.Br5Thickness = p5.thickness->value();
    records_.Types.Br5Points = p5.points->value();
    records_.Types.Br5Vary = p5.vary->value();
    records_.Types.Br5Auto = p5.automatic->isChecked();
    records_.Types.Br6Thickness = Br6_track1->value();
    records_.Types.Br6Vary = Br6_track3->value();
    records_.Types.Br6Falloff = Br6_track4->value();
    records_.Types.Br6Spacing = Br6_track2->value();
    // If neither button is down, the stored mode is kept.
    records_.Types.Br6Mode = Br6_rad1->isChecked() ? 1 : Br6_rad2->isChecked() ? 2 : records_.Types.Br6Mode;

    switch (b.BrushType) {
    case 1:
        // The fall-off is worked out from the pen size and the percentage. The percentage is
        // stored too, since a value above 0 marks the brush as not plain.
        b.FalloffStep = PainterState::FallOff(size - 1, Br1_track1->value());
        b.FalloffPercent = Br1_track1->value();
        break;
    case 3:
        b.LineThickness = p3.thickness->value() - 1;
        b.IntensityVary = p3.vary->value();
        b.PointCount = p3.points->value() - 1;
        // The step grows as the density falls, and the added 1 keeps it from reaching 0. With a
        // pen size of 40, a density of 100 gives 0 + 1 = 1 and a density of 50 gives 0.5 * 40 + 1
        // = 21.
        b.SprayRingStep = int32_t((100 - (Br3_track4->value() - 1)) * 0.01 * (size - 1) + 1);
        break;
    case 4:
    case 5: {
        // Types 4 and 5 use pages 1 and 2 and need the same three fields, without the ring step of
        // type 3.
        const SprayPage& p = SprayPages[size_t(b.BrushType - 3)];
        b.LineThickness = p.thickness->value() - 1;
        b.IntensityVary = p.vary->value();
        b.PointCount = p.points->value() - 1;
        break;
    }
    case 6:
        b.LineThickness = Br6_track1->value() - 1;
        b.LineSpacing = Br6_track2->value();
        // Only the chosen alternative is taken over; the other field keeps the 0 set above.
        if (Br6_rad1->isChecked()) {
            b.IntensityVary = Br6_track3->value();
        } else if (Br6_rad2->isChecked()) {
            // Lines across the pen; a pen narrower than one line pair gives no
            // ring count, which the fall-off takes as a hard edge.
            const int pair = std::max(1, Br6_track2->value() + Br6_track1->value() - 1);
            // The pen is divided into pairs of line and gap. With spacing 3 and a thickness slider
            // at 3, which means 2, a pair is 5 wide and a pen size of 30 holds 6 of them.
            b.FalloffStep = PainterState::FallOff((size - 1) / pair, Br6_track4->value());
            b.FalloffPercent = Br6_track4->value();
        }
        break;
    default:
        break;
    }

    // A brush is plain only without fall-off, blur, bump and intensity variation and at full
    // capacity. A type 2 brush at 100 percent with blur and bump off passes; at 99 percent it does
    // not.
    b.PlainBrush = !(b.FalloffPercent > 0 || b.BlurMask || b.BumpOn || b.IntensityVary > 0 ||
                     b.BrushCapacity < PainterState::Capacity);
}

void TBrushForm::SetDefaults()
{
    BrushSpec& b = records_.Brush;
    b.BrushType = 1;
    b.Chalk = 0;
    b.InvertIntensity = false;
    b.PlainBrush = false;
    b.RoundTip = true;
    b.SprayRingStep = 1;

    // Slider positions again, so 11 and the 3 below mean a pen size of 10 and a step of 2.
    TrackSize->setValue(11);
    TrackStep->setValue(3);
    TrackQpct->setValue(100);
    TrackColorVary->setValue(0);
    TrackCapVary->setValue(0);
    TrackJitter->setValue(0);
    TrackLoop->setValue(0);
    // The slider's lowest position is 2, so the 0 is held there, which reads as 1 in the number
    // box.
    TrackSFade->setValue(0);
    TrackCFade->setValue(0);
    FH_combo1->setCurrentIndex(0);
    FH_combo2->setCurrentIndex(0);
    FH_chk1->setChecked(true);
    Br_rand->setChecked(false);
    Br_invert->setChecked(false);
    Br_blur->setChecked(false);
    Br_bump->setChecked(false);
    Br_edit->setValue(3);
    Br_edit1->setValue(1.0);
    Br_edit2->setValue(64);
    Br_edit3->setValue(0);
    // The same offset as one press on ShiftSE from the centre.
    pendingX_ = 1;
    pendingY_ = -1;
    ShowOffset();
    BrS_comb1->setCurrentIndex(0);
    BrS_track1->setValue(2);
    BrS_track2->setValue(0);
    // Opened and closed around the loop as in FormActivate, so that each button takes exactly the
    // state given to it.
    TypeGroup->setExclusive(false);
    for (int i = 0; i < 6; ++i)
        BrBt[size_t(i)]->setChecked(i == 0);
    TypeGroup->setExclusive(true);
    // Called directly because the fading controls send no signal when their values were already
    // the defaults.
    TrackFadeChange();
    ShowTypePage(1);
}

void TBrushForm::ShowTypePage(int type)
{
    // Type 0, no button down, leaves the page that was showing.
    if (type < 1 || type > 6)
        return;
    // The labels and limits of the new page are refreshed next. Type 2 has an empty page and needs
    // nothing more.
    BrushBook->setCurrentIndex(type - 1);
    if (type == 1)
        Br1_track1Change();
    else if (type >= 3 && type <= 5)
        SprayPageChange(type - 3);
    else if (type == 6)
        Br6_track1Change();
}

// ---------------------------------------------------------------- buttons

void TBrushForm::BrushOKClick()
{
    // The records must be filled before accept ends the dialog, so that whoever opened it finds
    // the new values there.
    ApplySettings();
    accept();
}

void TBrushForm::BrushCancelClick() { reject(); }

void TBrushForm::BrushDefClick() { SetDefaults(); }

void TBrushForm::BrBtClick() { ShowTypePage(DownTypeTag()); }

void TBrushForm::BrushTabCtrlTabChanged(int index) { BrushEffBook->setCurrentIndex(index); }

void TBrushForm::BrushShape1Click() { BrushShp->setPixmap(ShapePicture(BrushShape1->isChecked())); }

// Moves the pending offset one step in the direction of the button, with up and right counting as
// positive; the centre button sets it back to zero. From zero, two presses on ShiftE and one on
// ShiftN give 2 and 1. Other tags change nothing.
void TBrushForm::ShiftOffset(int tag)
{
    static constexpr int kMoves[9][2] = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    if (tag == 4) {
        pendingX_ = pendingY_ = 0;
    } else if (tag >= 0 && tag < 9) {
        pendingX_ += kMoves[tag][0];
        pendingY_ += kMoves[tag][1];
    }
    ShowOffset();
}

void TBrushForm::ShowOffset()
{
    ShiftLR->setText(QString::number(pendingX_));
    ShiftUD->setText(QString::number(pendingY_));
}

// ---------------------------------------------------------------- paired controls

void TBrushForm::TrackSizeChange()
{
    {
        // The number box is silenced while it follows the slider, or its own handler would set the
        // slider in turn. The block ends before PenSizeChanged runs.
        const QSignalBlocker block(SizeEdit);
        SizeEdit->setValue(TrackSize->value() - 1);
    }
    PenSizeChanged();
}

void TBrushForm::SizeEditChange()
{
    {
        const QSignalBlocker block(TrackSize);
        // With the slider silenced, TrackSizeChange does not run, so this handler has to call
        // PenSizeChanged itself.
        TrackSize->setValue(SizeEdit->value() + 1);
    }
    PenSizeChanged();
}

// Refits the fading, spray and type 6 controls to the pen size. Each of the methods called reads
// TrackSize, so the slider must already have its new position.
void TBrushForm::PenSizeChanged()
{
    TrackFadeChange();
    Br1_track1Change();
    for (int p = 0; p < 3; ++p)
        SprayPageChange(p);
    Br6_track1Change();
}

// Serves all the pairs of pairs_: it finds the one whose slider moved and sets the number box.
// With the offset of -1, TrackStep at 3 puts 2 into StepEdit.
void TBrushForm::TrackQpctChange(QSlider* sender)
{
    for (const Pair& p : pairs_)
        if (p.track == sender) {
            const QSignalBlocker block(p.edit);
            p.edit->setValue(p.track->value() + p.offset);
        }
}

void TBrushForm::QpctEditChange(QSpinBox* sender)
{
    for (const Pair& p : pairs_)
        if (p.edit == sender) {
            // Both controls are silenced because both are written below. The number box is set
            // once more from the slider, so if the slider's range cut the value, the box shows
            // what was really taken.
            const QSignalBlocker blockTrack(p.track);
            const QSignalBlocker blockEdit(p.edit);
            p.track->setValue(p.edit->value() - p.offset);
            p.edit->setValue(p.track->value() + p.offset); // the record is read from the slider
        }
}

// Limits both fadings to what the brush has. A pen size of 10 puts TrackSize at 11, so the size
// fading can reach position 11, shown as 10; the capacity fading cannot exceed the capacity. A
// lowered maximum also pulls the value down: a fading of 60 becomes 40 when the capacity is 40.
void TBrushForm::TrackFadeChange()
{
    // This method is the handler of both sliders and also changes them and their number boxes.
    // Without the blockers it would call itself.
    const QSignalBlocker b1(TrackSFade), b2(TrackCFade), b3(SFadeEdit), b4(CFadeEdit);
    const int size = TrackSize->value();
    if (size > 2) {
        TrackSFade->setEnabled(true);
        TrackSFade->setMaximum(size);
    } else {
        // Position 2 is a pen size of 1, which has no room to shrink; the fading is locked at its
        // lowest position.
        TrackSFade->setEnabled(false);
        TrackSFade->setValue(2);
    }
    TrackCFade->setMaximum(TrackQpct->value());
    SFadeEdit->setEnabled(TrackSFade->isEnabled());
    SFadeEdit->setValue(TrackSFade->value() - 1);
    CFadeEdit->setValue(TrackCFade->value());
}

void TBrushForm::FadeEditChange(QSpinBox* sender)
{
    {
        // Moves the slider quietly and then lets TrackFadeChange apply the limits once and write
        // the result back to the box. At a pen size of 10, a typed size fading of 50 is held at
        // slider position 11, and the box goes to 10.
        const QSignalBlocker b1(TrackSFade), b2(TrackCFade);
        if (sender == SFadeEdit)
            TrackSFade->setValue(SFadeEdit->value() + 1);
        else
            TrackCFade->setValue(CFadeEdit->value());
    }
    TrackFadeChange();
}

void TBrushForm::Br_track1Change(QSlider* sender)
{
    // The boxes are silenced because their handler would set the sliders again. A quarter step per
    // position turns 5 into 1.25.
    const QSignalBlocker b1(Br_edit1), b2(Br_edit2), b3(Br_edit3);
    if (sender == Br_track1)
        Br_edit1->setValue(Br_track1->value() * 0.25);
    else if (sender == Br_track2)
        Br_edit2->setValue(Br_track2->value());
    else if (sender == Br_track3)
        Br_edit3->setValue(Br_track3->value());
}

void TBrushForm::Br_Edit1Change(QObject* sender)
{
    // The slider takes the nearest quarter: 1.30 * 4 = 5.2 gives position 5. With the slider
    // silenced the box keeps 1.30, and ApplySettings reads the box, so the finer value is stored.
    const QSignalBlocker b1(Br_track1), b2(Br_track2), b3(Br_track3);
    if (sender == Br_edit1)
        Br_track1->setValue(int(std::lround(Br_edit1->value() * 4.0)));
    else if (sender == Br_edit2)
        Br_track2->setValue(Br_edit2->value());
    else if (sender == Br_edit3)
        Br_track3->setValue(Br_edit3->value());
}

// ---------------------------------------------------------------- type pages

void TBrushForm::Br1_track1Change() { Br1_lab1->setText(QStringLiteral("%1%").arg(Br1_track1->value())); }

// Fits one spray page to the pen and writes its labels. At a pen size of 10 the size slider stands
// at 11, so the thickness goes up to position 6, shown as 5, and the points up to position 11,
// shown as 10. With the automatic switch on, the points are fixed at position 6, shown as 5.
void TBrushForm::SprayPageChange(int page)
{
    SprayPage& p = SprayPages[size_t(page)];
    const int size = TrackSize->value();
    {
        // Both sliders have this method as their handler and are changed here, so they are
        // silenced to keep it from running inside itself.
        const QSignalBlocker b1(p.thickness), b2(p.points);
        if (size > 4) {
            p.thickness->setEnabled(true);
            // The slider belongs to the person only while the number is not automatic.
            p.points->setEnabled(!p.automatic->isChecked());
            p.thickness->setMaximum(HalfUp(size));
            p.points->setMaximum(size);
            if (p.automatic->isChecked())
                p.points->setValue(HalfUp(size));
        } else {
            // For pen sizes up to 3 both settings are locked at position 2, which means 1. The
            // maximum is left alone, and the sliders are enabled again as soon as the pen grows.
            p.thickness->setEnabled(false);
            p.points->setEnabled(false);
            p.thickness->setValue(2);
            p.points->setValue(2);
        }
    }
    // The labels are written after the limits, so they show the values as cut. Thickness and
    // points lose the offset of 1, the variation has none.
    p.thicknessLab->setText(QString::number(p.thickness->value() - 1));
    p.varyLab->setText(QString::number(p.vary->value()));
    p.pointsLab->setText(QString::number(p.points->value() - 1));
    if (page == 0)
        Br3_lab4->setText(QString::number(Br3_track4->value() - 1));
}

// Fits the type 6 page to the pen in the manner of SprayPageChange. At a pen size of 10 thickness
// and spacing both end at position 6, but the label shows 5 for the thickness and 6 for the
// spacing, because only the thickness has the offset. Variation and fall-off do not depend on the
// pen.
void TBrushForm::Br6_track1Change()
{
    const int size = TrackSize->value();
    {
        const QSignalBlocker b1(Br6_track1), b2(Br6_track2);
        if (size > 4) {
            Br6_track1->setEnabled(true);
            Br6_track2->setEnabled(true);
            Br6_track1->setMaximum(HalfUp(size));
            Br6_track2->setMaximum(HalfUp(size));
        } else {
            Br6_track1->setEnabled(false);
            Br6_track2->setEnabled(false);
            // Small pens get one fixed pattern: thickness 1 and spacing 2.
            Br6_track1->setValue(2);
            Br6_track2->setValue(2);
        }
    }
    Br6_lab1->setText(QString::number(Br6_track1->value() - 1));
    Br6_lab2->setText(QString::number(Br6_track2->value()));
    Br6_lab3->setText(QString::number(Br6_track3->value()));
    Br6_lab4->setText(QStringLiteral("%1%").arg(Br6_track4->value()));
}

// Runs when a scratch slider moves and takes the limit from the pen size at that moment. The
// thickness follows the same rule as on the spray pages, at most half the size slider rounded up,
// and is locked at position 2 for pen sizes up to 3. The number of scratches has no such limit.
void TBrushForm::BrS_track1Change()
{
    const int size = TrackSize->value();
    {
        // Setting the maximum or the value can move the slider, which would start this handler
        // again.
        const QSignalBlocker block(BrS_track1);
        if (size > 4) {
            BrS_track1->setEnabled(true);
            BrS_track1->setMaximum(HalfUp(size));
        } else {
            BrS_track1->setEnabled(false);
            BrS_track1->setValue(2);
        }
    }
    BrS_lab1->setText(QString::number(BrS_track1->value() - 1));
    BrS_lab2->setText(QString::number(BrS_track2->value()));
}
