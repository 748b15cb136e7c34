// The Warp page: seventeen warps along a mouse drag, each one undo step, and
// the quadrangle warp ("ROI warp") whose corners are dragged on the picture
// and whose outline and grid the view shows until it is applied or left.
#pragma once

#include "Imagewarp.h"
#include "ToolPage.h"

#include <array>

class QAction;
class QCheckBox;
class QListWidget;
class QSpinBox;

class TWarpPage : public TToolPage {
public:
    explicit TWarpPage(TEaselwinForm& form);

    void Build(QWidget* page) override;
    void StartUp() override;
    void Enter() override;
    void Leave() override;
    bool HasImagePass() const override { return false; }
    void MouseDown(int x, int y, int X, int Y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y) override;
    void PictureChanged() override;

    void WarpLineClick(int index);
    bool WarpHitCorner(int x, int y);
    void ApplyWarp();
    void WROIReset();
    // "Apply" (fullHouse false) and "Apply Full House".
    void WROIApply(bool fullHouse);
    // Shows the quadrangle (with its grid) on the view, or takes it away.
    void ShowQuadrangle(bool shown);

    QListWidget* Warp_LB1 = nullptr;
    QSpinBox* Warp_ed1 = nullptr;   // "Strength"
    QCheckBox* Warp_chk1 = nullptr; // "Antialias"
    QCheckBox* Warp_chk2 = nullptr; // "BackFill"

    int32_t WarpKind = 0;
    int32_t WarpStrength = 100;
    double WarpKindFactor = 0.0;
    double WarpScale = 0.0;
    WarpSourceRect SourceRect;
    std::array<WarpPointXY, 4> Corners{};
    int WarpGrip = 9; // the grabbed corner 0..3, 9 none, 8 "Apply Full House"
    WarpDrag Drag;

    TWarpEngine Engine;

protected:
    void ListClicked(QListWidget* list, int index) override;

private:
    QAction* apply_ = nullptr;
};
