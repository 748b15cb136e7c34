/*
 * Warps the picture by one of the kinds in a list, steered by the mouse. For most kinds a drag
 * gives the start and end points and its release runs ApplyWarp. The kWarpRoi kind works in steps:
 * a first drag sets SourceRect and a quadrangle over it, further drags move its corners, and a
 * popup command applies the warp. The mouse methods and ApplyWarp share Drag, Corners, SourceRect,
 * WarpGrip and WarpKind. ApplyWarp pushes an undo step before the engine runs, then commits the
 * result or restores the image.
 */
#include "WarpPage.h"

#include "ImageView.h"
#include "SDIMain.h"
#include "WngForm1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>

TWarpPage::TWarpPage(TEaselwinForm& form) : TToolPage(form), Engine(form) {}

void TWarpPage::Build(QWidget* page)
{
    // The row number is used directly as WarpKind, so the order of the names must match the cases
    // in ApplyWarp.
    Warp_LB1 = AddList(page, "Warp_LB1", Texts(kWarpNames, 17));
    auto* options = new QWidget(page);
    auto* form = new QFormLayout(options);
    form->setContentsMargins(0, 0, 0, 0);
    Warp_ed1 = new QSpinBox(options);
    Warp_ed1->setObjectName("Warp_ed1");
    Warp_ed1->setRange(-2000, 2000);
    Warp_ed1->setValue(100);
    Warp_chk1 = new QCheckBox("Antialias", options);
    Warp_chk1->setObjectName("Warp_chk1");
    Warp_chk1->setChecked(true);
    Warp_chk2 = new QCheckBox("BackFill", options);
    Warp_chk2->setObjectName("Warp_chk2");
    Warp_chk2->setChecked(true);
    form->addRow("Strength", Warp_ed1);
    form->addRow(Warp_chk1);
    form->addRow(Warp_chk2);
    page->layout()->addWidget(options);
}

// apply_ also marks that the menu has been extended; a second call would add the same commands
// again.
void TWarpPage::StartUp()
{
    // The quadrangle's own commands join the warp options' popup menu.
    if (apply_)
        return;
    QMenu* menu = Form.PMenu17;
    menu->addSeparator();
    QAction* reset = menu->addAction("Set ROI to image");
    reset->setObjectName("WROIResetItem");
    apply_ = menu->addAction("Apply");
    apply_->setObjectName("WROIApplyItem");
    apply_->setProperty("Tag", 0);
    QAction* full = menu->addAction("Apply Full House");
    full->setObjectName("WROIFullItem");
    full->setProperty("Tag", 1);
    QObject::connect(reset, &QAction::triggered, [this] { WROIReset(); });
    QObject::connect(apply_, &QAction::triggered, [this] { WROIApply(false); });
    QObject::connect(full, &QAction::triggered, [this] { WROIApply(true); });
    // Building the list triggers no click, so the defaults of row 0 are set here.
    WarpLineClick(0);
}

void TWarpPage::Enter()
{
    // The quadrangle's and the waves' options stay at hand when the page is
    // turned to again; other kinds keep the popup the last page had.
    if (WarpKind == kWarpRoi)
        Form.Paint1->PopupMenu = Form.PMenu17;
    else if (WarpKind == 16)
        Form.Paint1->PopupMenu = Form.PMenu13;
}

void TWarpPage::Leave()
{
    // Only the display goes; Corners and SourceRect keep their values.
    ShowQuadrangle(false);
}

void TWarpPage::PictureChanged()
{
    // Undo keeps the quadrangle for the next try; a picture of another size
    // starts without one.
    ShowQuadrangle(false);
    for (const WarpPointXY& c : Corners)
        if (c.x < 0 || c.x > Form.MaxX || c.y < 0 || c.y > Form.MaxY)
            SourceRect.inUse = false;
    // SourceRect.y holds the larger y of the rectangle, so it is compared without adding the
    // height. With MaxX 399, x 300 and width 200 reach 500 and the rectangle is dropped.
    if (SourceRect.x + SourceRect.width > Form.MaxX || SourceRect.y > Form.MaxY)
        SourceRect.inUse = false;
}

void TWarpPage::ListClicked(QListWidget* list, int index)
{
    if (list == Warp_LB1 && index >= 0 && index < Warp_LB1->count())
        WarpLineClick(index);
}

void TWarpPage::WarpLineClick(int index)
{
    WarpKind = index;
    Form.Paint1->PopupMenu = nullptr;
    WarpStrength = 100;
    ShowQuadrangle(false);
    const WarpDefaults d = WarpKindDefaults(index);
    WarpStrength = d.strength;
    // A factor of 0 means the kind brings none, and the previous WarpKindFactor stays in force.
    if (d.factor != 0.0)
        WarpKindFactor = d.factor;
    if (index == kWarpRoi)
        Form.Paint1->PopupMenu = Form.PMenu17;
    else if (index == 16)
        Form.Paint1->PopupMenu = Form.PMenu13;
    // ApplyWarp reads the strength back from this box, so the default lasts only until the user
    // changes it.
    Warp_ed1->setValue(WarpStrength);
}

void TWarpPage::ShowQuadrangle(bool shown)
{
    // WarpHitCorner tests this flag, so a hidden quadrangle cannot be gripped.
    Form.QuadShown = shown;
    if (!shown) {
        Form.Paint1->ClearQuadrangle();
        return;
    }
    std::vector<QPoint> points;
    for (const WarpPointXY& c : Corners)
        points.emplace_back(c.x, c.y);
    Form.Paint1->SetQuadrangle(points);
}

bool TWarpPage::WarpHitCorner(int x, int y)
{
    if (!Form.QuadShown)
        return false;
    // 9 stands for no corner held, 0 to 3 for an index into Corners.
    WarpGrip = 9;
    for (int k = 0; k < 4; ++k)
        if (std::abs(Corners[size_t(k)].x - x) < 10 && std::abs(Corners[size_t(k)].y - y) < 10) {
            WarpGrip = k;
            return true;
        }
    return false;
}

void TWarpPage::MouseDown(int x, int y, int, int)
{
    Drag.ax = x;
    Drag.ay = y;
    Form.StrokeX = x;
    Form.StrokeY = y;
    Form.ReadChannelSettings();
    const int index = ListTag(Warp_LB1);
    // The Tag equals the item count when no row is selected; kind 0 is used then.
    WarpKind = index < Warp_LB1->count() ? index : 0;
    if (WarpKind == kWarpRoi) {
        if (WarpHitCorner(x, y)) {
            // Mode 23 is what MouseMove looks for, so only a gripped corner follows the mouse
            // there.
            Form.DragMode = 23;
            return;
        }
        ShowQuadrangle(false);
        // A press away from the corners starts a new rectangle in mode 3, which MouseUp turns into
        // the quadrangle.
        Form.BeginDrag(3, x, y);
        return;
    }
    Form.BeginDrag(WarpKind >= 7 && WarpKind <= 9 ? 5 : 1, x, y);
}

void TWarpPage::MouseMove(int x, int y)
{
    if (Form.DragMode != 23)
        return;
    MoveQuadCorner(Corners, WarpGrip, x, y, Form.WarpPoints[6].y);
    ShowQuadrangle(true);
}

void TWarpPage::MouseUp(int x, int y)
{
    Drag.ex = x;
    Drag.ey = y;
    Form.StrokeLastX = x;
    Form.StrokeLastY = y;
    // Kept before DragMode is cleared, because the end of this method must still tell a new
    // rectangle from a moved corner.
    const int mode = Form.DragMode;
    if (Form.OnShowRubber)
        Form.OnShowRubber(RubberFigure{});
    Form.DragMode = 0;
    if (WarpKind != kWarpRoi) {
        Form.RestoreImage();
        ApplyWarp();
        return;
    }
    if (mode == 3) {
        // Sorting the ends lets the drag go in any direction. From (120, 80) to (40, 200) the
        // corners are (40, 200), (120, 200), (120, 80) and (40, 80), and SourceRect has x 40, y
        // 200, width 80 and height 120.
        const int32_t x0 = std::min(Drag.ax, x), x1 = std::max(Drag.ax, x);
        const int32_t y0 = std::min(Drag.ay, y), y1 = std::max(Drag.ay, y);
        Corners = {WarpPointXY{x0, y1}, WarpPointXY{x1, y1}, WarpPointXY{x1, y0}, WarpPointXY{x0, y0}};
        WarpGrip = 9;
        // Moving a corner later changes Corners alone; SourceRect keeps the area the warp reads
        // from.
        SourceRect = {x0, y1, x1 - x0, y1 - y0, true};
        ShowQuadrangle(true);
    }
}

void TWarpPage::ApplyWarp()
{
    if (!Form.HasDocument())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    WarpStrength = Warp_ed1->value();
    // The strength is a percentage of the kind's factor: 50 with a factor of 2 gives a scale of 1.
    WarpScale = WarpStrength * WarpKindFactor * 0.01;
    Engine.Antialias = Warp_chk1->isChecked();
    Engine.BackFill = Warp_chk2->isChecked();
    Form.PushUndo();
    bool refused = false;
    // Related kinds share an engine call and pass their place within the group, so kind 5 becomes
    // ripple 2 and kind 12 twirl 2.
    switch (WarpKind) {
    case 0: case 1: case 2:
        Engine.WarpMoveSmear(WarpKind, Drag, Form.WorkBits, Form.DisplayBits, WarpScale);
        break;
    case 3: case 4: case 5: case 6: Engine.WarpRipples(WarpKind - 3, Drag, WarpScale); break;
    case 7: case 8: case 9: Engine.WarpSplash(WarpKind - 7, Drag, WarpScale); break;
    case 10: case 11: case 12: Engine.WarpTwirl(WarpKind - 10, Drag); break;
    case kWarpRoi:
        // The engine returns false for a quadrangle it cannot use. A WarpGrip of 8 tells it to
        // apply the full-house form.
        refused = !Engine.WarpQuadrangle(Form.WorkImage.get(), Form.DisplayImage.get(), Corners, SourceRect,
                                         Form.WarpPoints[6].x, WarpGrip == 8);
        break;
    case 14: case 15:
        Engine.RemapWarp(WarpKind - 14, Drag, WarpScale, Form.WorkImage.get(), Form.DisplayImage.get());
        break;
    case 16: {
        // Kind 16 covers two remaps: 2 when the popup's vertical item is checked, 3 when it is not
        // or is not found.
        const QAction* vertical = Form.PMenu13->findChild<QAction*>("P13Vert");
        Engine.RemapWarp(vertical && vertical->isChecked() ? 2 : 3, Drag, WarpScale, Form.WorkImage.get(),
                         Form.DisplayImage.get());
        break;
    }
    default: break;
    }
    // The wait cursor ends before a message may appear.
    QApplication::restoreOverrideCursor();
    if (refused) {
        if (WngForm)
            WngForm->Tell("ROI Warp error ...",
                          "Qudrangle concave, or degradation to line/point occured. Press any button to continue !");
        Form.RestoreImage();
    } else {
        Form.CommitImage();
    }
    Form.RefreshView();
}

void TWarpPage::WROIReset()
{
    if (!Form.HasDocument())
        return;
    // The corner order is the same as in MouseUp, starting at the smallest x and largest y, so
    // that they pair with SourceRect in the same way.
    Corners = {WarpPointXY{0, Form.MaxY}, WarpPointXY{Form.MaxX, Form.MaxY}, WarpPointXY{Form.MaxX, 0},
               WarpPointXY{0, 0}};
    WarpGrip = 9;
    SourceRect = {0, Form.MaxY, Form.MaxX, Form.MaxY, false};
    Form.StrokeLastX = Form.StrokeLastY = 0;
    ShowQuadrangle(true);
}

void TWarpPage::WROIApply(bool fullHouse)
{
    if (!Form.HasDocument())
        return;
    // ShowQuadrangle(false) clears only the display, so ApplyWarp below still finds the corners.
    ShowQuadrangle(false);
    Form.RestoreImage();
    if (fullHouse)
        WarpGrip = 8;
    // ApplyWarp chooses by WarpKind, so the menu command sets it whatever row the list has.
    WarpKind = kWarpRoi;
    ApplyWarp();
    // The quadrangle stays, to be dragged further and applied again.
    ShowQuadrangle(true);
}
