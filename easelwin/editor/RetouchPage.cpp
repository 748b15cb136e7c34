/*
 * Turns the Retouch page's controls into settings and sends the mouse to one of two engines.
 * Normally a press reads the settings afresh and Engine follows the stroke; while the grid is
 * shown, the press starts a figure instead, and its release hands the drag to Auto for one run.
 * The private drag flag records which way the press went, so moves and the release take the same
 * way. Start point, drag mode and changed area live in Form, which both engines share.
 */
#include "RetouchPage.h"

#include "ABrushForm1.h"
#include "SDIMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Auto is given a reference to Engine, so Engine must stay declared before it in the class.
TRetouchPage::TRetouchPage(TEaselwinForm& form) : TToolPage(form), Engine(form), Auto(form, Engine) {}

// The page must already have its layout, because the box of controls is added to it. Signals are
// connected last, so the starting checks set off no handler.
void TRetouchPage::Build(QWidget* page)
{
    Rtch_LB1 = AddList(page, "Rtch_LB1", Texts(kRetouchNames, 17));
    auto* box = new QWidget(page);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    Rtch_btn1 = new QRadioButton("Start color", box);
    Rtch_btn1->setObjectName("Rtch_btn1");
    Rtch_btn1->setChecked(true);
    Rtch_btn2 = new QRadioButton("Move color", box);
    Rtch_btn2->setObjectName("Rtch_btn2");
    Rtch_chk2 = new QCheckBox("Pick jitterd", box);
    Rtch_chk2->setObjectName("Rtch_chk2");
    Rtch_chk2->setChecked(true);
    Rtch_chk2->setEnabled(false);
    Rtch_chk3 = new QCheckBox("Wrap FH", box);
    Rtch_chk3->setObjectName("Rtch_chk3");
    Rtch_chk4 = new QCheckBox("Update on demand", box);
    Rtch_chk4->setObjectName("Rtch_chk4");
    RtchUpdt_btn = new QPushButton("Update", box);
    RtchUpdt_btn->setObjectName("RtchUpdt_btn");
    RtchUpdt_btn->setEnabled(false);
    RtchClear = new QPushButton("Clear", box);
    RtchClear->setObjectName("RtchClear");
    RtchClear->setToolTip("Fill the shown picture with the background color");
    Rtch_chk1 = new QCheckBox("Abrush watch", box);
    Rtch_chk1->setObjectName("Rtch_chk1");
    grid->addWidget(Rtch_btn1, 0, 0);
    grid->addWidget(Rtch_btn2, 0, 1);
    grid->addWidget(Rtch_chk2, 1, 0);
    grid->addWidget(Rtch_chk3, 1, 1);
    grid->addWidget(Rtch_chk4, 2, 0, 1, 2);
    grid->addWidget(RtchUpdt_btn, 3, 0);
    grid->addWidget(RtchClear, 3, 1);
    grid->addWidget(Rtch_chk1, 4, 0, 1, 2);
    page->layout()->addWidget(box);
    // The two radio buttons share a parent and exclude each other, so watching this one also
    // catches a click on the other.
    QObject::connect(Rtch_btn1, &QRadioButton::toggled, [this] { Rtch_btn1Click(); });
    QObject::connect(Rtch_chk4, &QCheckBox::toggled, [this] { Rtch_chk4Click(); });
    QObject::connect(RtchUpdt_btn, &QPushButton::clicked, [this] { RtchUpdt_btnClick(); });
    QObject::connect(RtchClear, &QPushButton::clicked, [this] { RtchClearClick(); });
}

// Runs after the main window has put its lists on row 0, so the choice made here is the one that
// stays.
void TRetouchPage::StartUp()
{
    // The list starts on "SPREAD".
    const QSignalBlocker quiet(Rtch_LB1);
    Rtch_LB1->setCurrentRow(RetouchSpread);
    Rtch_LB1->setProperty("Tag", int(RetouchSpread));
    for (QAction* a : Form.PMenu11->actions())
        QObject::connect(a, &QAction::triggered, [this, a] { AutoBrushingChosen(a->objectName() == "P11Auto"); });
    if (TABrushForm* dialog = Form.Dialog<TABrushForm>())
        dialog->OnGridChange = [this](int g) { Auto.ResizeGrid(g); };
}

// Called before another page is entered. Checking the menu item from code emits no triggered
// signal, so AutoBrushingChosen is not run a second time.
void TRetouchPage::Leave()
{
    // The grid belongs to the Retouch page's popup.
    if (Auto.GridShown) {
        Auto.HideGrid();
        if (QAction* hand = Form.PMenu11->findChild<QAction*>("P11Hand"))
            hand->setChecked(true);
    }
}

void TRetouchPage::PictureChanged()
{
    // A new picture has no grid drawn into it.
    Auto.GridShown = false;
    if (QAction* hand = Form.PMenu11->findChild<QAction*>("P11Hand"))
        hand->setChecked(true);
}

void TRetouchPage::AutoBrushingChosen(bool chosen)
{
    if (!chosen) {
        Auto.HideGrid();
        return;
    }
    // The dialog's cell size wins; without the dialog the grid keeps the size it last had.
    const TABrushForm* dialog = Form.Dialog<TABrushForm>();
    Auto.ShowGrid(dialog ? dialog->GridSize() : Auto.GridCell);
}

void TRetouchPage::AutoMouseDown(int x, int y)
{
    Form.ReadChannelSettings();
    Engine.Prepare(ReadSettings());
    if (const TABrushForm* dialog = Form.Dialog<TABrushForm>())
        Auto.GridCell = dialog->GridSize();
    Form.StrokeX = Form.StrokeLastX = x;
    Form.StrokeY = Form.StrokeLastY = y;
    // Mode 21 lies above the shape modes and is neither 20 nor 22, so the main window passes the
    // moves on to this page.
    Form.DragMode = 21;
    Form.Plot.SpacingCounter = Form.Brush.Step + 1;
    Form.Plot.PatternCount = 0;
    Form.Plot.RoundDabs = Form.Brush.RoundTip;
    iplSet(Form.LevelImage.get(), 0);
    iplSet(Form.MaskImage.get(), 0);
    // An inverted area means nothing is changed yet: in a picture 100 rows high it runs from 100
    // to 0, and widening it by row 40 with minimum and maximum gives 40 to 40.
    Form.ChangedRowFrom = Form.ImageHeight, Form.ChangedRowTo = 0;
    Form.ChangedColFrom = Form.ImageWidth, Form.ChangedColTo = 0;
    autoDrag_ = true;
}

void TRetouchPage::AutoMouseMove(int x, int y)
{
    const TABrushForm* dialog = Form.Dialog<TABrushForm>();
    const int style = dialog ? dialog->Settings().StrokeStyle : 0;
    RubberFigure f;
    f.kind = style == 0 ? RubberFigure::Line : style == 1 ? RubberFigure::Circle : RubberFigure::Rectangle;
    f.x0 = Form.StrokeX, f.y0 = Form.StrokeY, f.x1 = x, f.y1 = y;
    f.width = 1;
    if (Form.OnShowRubber)
        Form.OnShowRubber(f);
}

void TRetouchPage::AutoMouseUp(int x, int y)
{
    autoDrag_ = false;
    Form.DragMode = 0;
    if (Form.OnShowRubber)
        Form.OnShowRubber(RubberFigure{});
    if (QAction* hand = Form.PMenu11->findChild<QAction*>("P11Hand"))
        hand->setChecked(true);
    const TABrushForm* dialog = Form.Dialog<TABrushForm>();
    AutoBrushSettings s = dialog ? dialog->Settings() : AutoBrushSettings{};
    // These two switches belong to the page and override whatever the dialog's settings hold.
    s.Watch = Rtch_chk1->isChecked();
    s.UpdateOnDemand = Rtch_chk4->isChecked();
    Form.StrokeLastX = x;
    Form.StrokeLastY = y;
    // The size comes from the drag's two distances: from (10, 10) to (40, 50) they are 30 and 40.
    Form.ShapeSize = TAutoBrushEngine::DragShapeSize(s.StrokeStyle, x - Form.StrokeX, y - Form.StrokeY);
    const int32_t kind = Engine.RetouchKindNow;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Auto.RunAutoBrush(s, kind != RetouchPush && kind != RetouchSmudge);
    // The whole stack of override cursors is emptied, since a run stopped with Escape may already
    // have taken some off.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Form.RefreshView();
}

void TRetouchPage::Rtch_btn1Click()
{
    Rtch_chk2->setEnabled(!Rtch_btn1->isChecked());
}

void TRetouchPage::Rtch_chk4Click()
{
    RtchUpdt_btn->setEnabled(Rtch_chk4->isChecked());
}

void TRetouchPage::RtchUpdt_btnClick()
{
    if (!Form.HasDocument())
        return;
    Form.CommitImage();
}

void TRetouchPage::RtchClearClick()
{
    if (!Form.HasDocument())
        return;
    const uint32_t c = Form.BackColor.Color;
    Form.DisplayBitmap->Fill(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    Form.RefreshView();
}

RetouchSettings TRetouchPage::ReadSettings() const
{
    RetouchSettings s;
    const int kind = ListTag(Rtch_LB1);
    // A tag past the end of the list falls back to the spread kind; with 17 entries, 16 is the
    // last one accepted.
    s.Kind = kind < Rtch_LB1->count() ? kind : RetouchSpread;
    s.StartColor = Rtch_btn1->isChecked();
    // The box stays checked while it is disabled, so its enabled state is asked too; with "Start
    // color" chosen the result is false.
    s.PickJittered = Rtch_chk2->isEnabled() && Rtch_chk2->isChecked();
    s.UpdateOnDemand = Rtch_chk4->isChecked();
    s.Wrap = Rtch_chk3->isChecked();
    if (const QAction* jittered = Form.PMenu11->findChild<QAction*>("P11HandDisc"))
        s.JitteredHand = jittered->isChecked();
    return s;
}

void TRetouchPage::MouseDown(int x, int y, int, int)
{
    if (Auto.GridShown) {
        AutoMouseDown(x, y);
        return;
    }
    Form.ReadChannelSettings();
    Engine.Prepare(ReadSettings());
    Engine.MouseDown(x, y);
}

void TRetouchPage::MouseMove(int x, int y)
{
    if (autoDrag_) {
        AutoMouseMove(x, y);
        return;
    }
    Engine.MouseMove(x, y);
}

void TRetouchPage::MouseUp(int x, int y)
{
    if (autoDrag_) {
        AutoMouseUp(x, y);
        return;
    }
    Engine.MouseUp(x, y);
}
