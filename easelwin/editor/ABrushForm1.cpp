/*
 * Builds the modal dialog that collects the automatic brush options and hands them out as one
 * AutoBrushSettings value. The widgets themselves hold the state: nothing is copied on OK, so
 * Settings and GridSize read whatever the controls show at the time of the call. The two lists are
 * the exception, as their choice is kept in a "Tag" property that the click handler writes and
 * Settings reads. Grid size travels separately, through GridSize and, while the slider moves,
 * through the OnGridChange callback.
 */
#include "ABrushForm1.h"

#include <QCheckBox>
#include <algorithm>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The Tag starts at 0 to agree with the preselected row 0, so a list that is never clicked still
// reports its first entry.
QListWidget* List(QWidget* parent, const char* name, const char* const* items, int count)
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    for (int i = 0; i < count; ++i)
        l->addItem(items[i]);
    l->setCurrentRow(0);
    l->setProperty("Tag", 0);
    // Room for one row more than the list holds: three entries get the height of four, which
    // leaves space for the frame.
    l->setMaximumHeight(l->sizeHintForRow(0) * (count + 1));
    return l;
}

// A missing property would read as 0, the first entry.
int Tag(const QListWidget* l)
{
    return l->property("Tag").toInt();
}

} // namespace

TABrushForm::TABrushForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("ABrushForm");
    setWindowTitle("Automatic Brush Setup ...");
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* styleBox = new QGroupBox("Stroke style", this);
    auto* sl = new QVBoxLayout(styleBox);
    ABrush_LB1 = List(styleBox, "ABrush_LB1", kAutoStrokeStyleNames, 3);
    sl->addWidget(ABrush_LB1);
    column->addWidget(styleBox);

    ABrushBook1 = new QStackedWidget(this);
    ABrushBook1->setObjectName("ABrushBook1");
    auto* page1 = new QWidget(ABrushBook1);
    auto* p1 = new QVBoxLayout(page1);
    p1->setContentsMargins(0, 0, 0, 0);
    auto* lineBox = new QGroupBox("Line style", page1);
    auto* ll = new QVBoxLayout(lineBox);
    // Addresses of the member pointers, so that the loop can fill them in. Their order must match
    // kAutoLineStyleNames and the numbers 0, 1 and 2 that Settings returns.
    QRadioButton** radios[3] = {&ABMoveAll, &ABMoveStart, &ABMoveEnd};
    const char* radioNames[3] = {"ABMoveAll", "ABMoveStart", "ABMoveEnd"};
    for (int i = 0; i < 3; ++i) {
        *radios[i] = new QRadioButton(kAutoLineStyleNames[i], lineBox);
        (*radios[i])->setObjectName(radioNames[i]);
        ll->addWidget(*radios[i]);
    }
    ABMoveAll->setChecked(true);
    p1->addWidget(lineBox);
    p1->addWidget(new QLabel("Jittering rule:", page1));
    ABrush_LB2 = List(page1, "ABrush_LB2", kJitterRuleNames, 3);
    p1->addWidget(ABrush_LB2);
    auto* curve = new QFormLayout;
    ABCurve_edit = new QDoubleSpinBox(page1);
    ABCurve_edit->setObjectName("ABCurve_edit");
    ABCurve_edit->setRange(0.01, 1.0);
    ABCurve_edit->setSingleStep(0.1);
    ABCurve_edit->setValue(1.0);
    curve->addRow("Gradient curvature:", ABCurve_edit);
    p1->addLayout(curve);
    ABrushBook1->addWidget(page1);
    // Blank pages for styles 1 and 2. The stack needs one page per stroke style because the style
    // number is used directly as the page index.
    ABrushBook1->addWidget(new QWidget(ABrushBook1));
    ABrushBook1->addWidget(new QWidget(ABrushBook1));
    column->addWidget(ABrushBook1);

    auto* grid = new QHBoxLayout;
    grid->addWidget(new QLabel("Grid size", this));
    TrackGrid = new QSlider(Qt::Horizontal, this);
    TrackGrid->setObjectName("TrackGrid");
    TrackGrid->setRange(TAutoBrushEngine::kMinGrid, TAutoBrushEngine::kMaxGrid);
    TrackGrid->setValue(10);
    LabGrid = new QLabel("10", this);
    LabGrid->setObjectName("LabGrid");
    grid->addWidget(TrackGrid, 1);
    grid->addWidget(LabGrid);
    column->addLayout(grid);

    ABrushNPix = new QCheckBox("Get new pixel value when jittered ", this);
    ABrushNPix->setObjectName("ABrushNPix");
    ABrushNPix->setChecked(true);
    ABrushDPrev = new QCheckBox("Draw over previous brush stroke", this);
    ABrushDPrev->setObjectName("ABrushDPrev");
    ABrushClear = new QCheckBox("Clear image before rendering", this);
    ABrushClear->setObjectName("ABrushClear");
    column->addWidget(ABrushNPix);
    column->addWidget(ABrushDPrev);
    column->addWidget(ABrushClear);
    auto* jitter = new QFormLayout;
    ABrushJitter = new QSpinBox(this);
    ABrushJitter->setObjectName("ABrushJitter");
    ABrushJitter->setRange(0, TAutoBrushEngine::kMaxJitter);
    ABrushLoop = new QSpinBox(this);
    ABrushLoop->setObjectName("ABrushLoop");
    ABrushLoop->setRange(0, 20);
    jitter->addRow("Jitter amount", ABrushJitter);
    jitter->addRow("Jitter repeat", ABrushLoop);
    column->addLayout(jitter);
    Warning_lab = new QLabel("WARNING: Using high jitter repeate value and  big sized brushes with small grid size may "
                             "significally increase drawing time !!!",
                             this);
    Warning_lab->setObjectName("Warning_lab");
    Warning_lab->setWordWrap(true);
    column->addWidget(Warning_lab);
    ABOK = new QPushButton("OK", this);
    ABOK->setObjectName("ABOK");
    column->addWidget(ABOK);

    // Connected last, so the initial values set above trigger no handler. Only clicks update the
    // Tag; code that selects a row itself must set the Tag too.
    connect(ABrush_LB1, &QListWidget::itemClicked, this, [this] { ABrush_LB1Click(ABrush_LB1); });
    connect(ABrush_LB2, &QListWidget::itemClicked, this, [this] { ABrush_LB1Click(ABrush_LB2); });
    connect(TrackGrid, &QSlider::valueChanged, this, &TABrushForm::TrackGridChange);
    connect(ABOK, &QPushButton::clicked, this, &TABrushForm::ABOKClick);
}

// Brings the page and the grid label back in line with the controls; it changes no setting, so
// repeated calls are harmless.
void TABrushForm::FormActivate()
{
    ABrushBook1->setCurrentIndex(std::clamp(Tag(ABrush_LB1), 0, 2));
    LabGrid->setText(QString::number(TrackGrid->value()));
}

void TABrushForm::showEvent(QShowEvent* e)
{
    FormActivate();
    QDialog::showEvent(e);
}

void TABrushForm::ABOKClick()
{
    FormActivate();
    accept();
}

void TABrushForm::TrackGridChange()
{
    // The callback is optional. The label reads the slider afterwards, so it also shows a value
    // the callback may have changed.
    if (OnGridChange)
        OnGridChange(TrackGrid->value());
    LabGrid->setText(QString::number(TrackGrid->value()));
}

void TABrushForm::ABrush_LB1Click(QListWidget* list)
{
    // Stays at the entry count when no row is selected. With three entries the Tag becomes 3,
    // which the clamps here and in Settings turn into 2, the last entry.
    int index = list->count();
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) {
            index = i;
            break;
        }
    list->setProperty("Tag", index);
    // Both lists share this handler, but only the stroke style has pages to turn.
    if (list == ABrush_LB1)
        ABrushBook1->setCurrentIndex(std::clamp(index, 0, 2));
}

int TABrushForm::GridSize() const
{
    return TrackGrid->value();
}

AutoBrushSettings TABrushForm::Settings() const
{
    AutoBrushSettings s;
    s.StrokeStyle = std::clamp(Tag(ABrush_LB1), 0, 2);
    // The radio buttons exclude one another within their group box, so if neither of the first two
    // is checked, the answer is 2.
    s.LineStyle = ABMoveAll->isChecked() ? 0 : ABMoveStart->isChecked() ? 1 : 2;
    s.JitterRule = std::clamp(Tag(ABrush_LB2), 0, 2);
    s.Curvature = ABCurve_edit->value();
    s.PickJittered = ABrushNPix->isChecked();
    s.DrawOverPrevious = ABrushDPrev->isChecked();
    s.ClearImage = ABrushClear->isChecked();
    s.Jitter = ABrushJitter->value();
    s.JitterRepeat = ABrushLoop->value();
    return s;
}
