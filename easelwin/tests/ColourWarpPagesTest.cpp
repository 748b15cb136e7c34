// The Adjust, Colors, Shift, Warp and Retouch pages as a person uses them:
// each changes the picture by stroke and, where the page has one, by its
// whole-picture pass, and each use is one undo step.
#include "AdjustPage.h"
#include "CanvasMouse.h"
#include "ColorsPage.h"
#include "CommandsFixture.h"
#include "RetouchPage.h"
#include "ShiftPage.h"
#include "WarpPage.h"

#include <QListWidget>
#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace {

class PagesInUseTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        NewPicture(60, 40);
        Paint(3);
        form->ClearUndo();
        form->Brush.PenSize = 7;
    }
    template <class Page>
    Page& Turn(const char* name)
    {
        for (int i = 0; i < form->NoteTool->count(); ++i)
            if (form->NoteTool->widget(i)->objectName() == QLatin1String(name))
                form->NoteTool->setCurrentIndex(i);
        auto* page = dynamic_cast<Page*>(form->PageOfKind(form->ActionKind));
        EXPECT_NE(page, nullptr) << name;
        return *page;
    }
    static void Choose(QListWidget* list, int row)
    {
        list->setCurrentRow(row);
    }
    // Runs `use`, which must change the picture, then Undo, which must give
    // the picture back exactly.
    void OneUndoStep(const char* what, const std::function<void()>& use)
    {
        SCOPED_TRACE(what);
        const auto before = WorkPixels();
        use();
        EXPECT_NE(WorkPixels(), before);
        form->Undo();
        EXPECT_EQ(WorkPixels(), before);
        EXPECT_EQ(DisplayPixels(), before);
        EXPECT_FALSE(form->HasSnapshots()) << "one snapshot for one use";
    }
    void Stroke() { CanvasMouse{*form}.Drag({{5, 20}, {20, 20}, {40, 22}, {55, 20}}); }
};

TEST_F(PagesInUseTest, AdjustColorsAndShiftByStrokeAndOnTheWholePicture)
{
    auto& adjust = Turn<TAdjustPage>("PageAdjust");
    adjust.Adjust_trk[0]->setValue(60);
    OneUndoStep("adjust image", [&] { form->AppImage->click(); });
    OneUndoStep("adjust stroke", [&] { Stroke(); });

    auto& colors = Turn<TColorsPage>("PageColors");
    Choose(colors.Colors_LB1, 12); // Circular
    OneUndoStep("colors image", [&] { form->AppImage->click(); });
    OneUndoStep("colors stroke", [&] { Stroke(); });
    Choose(colors.Colors_LB1, kExchangeReduction);
    colors.Colors_ed1->setValue(4);
    OneUndoStep("reduction", [&] { form->AppImage->click(); });

    auto& shift = Turn<TShiftPage>("PageShift");
    shift.ShiftButtons[5]->click(); // one to the right
    EXPECT_EQ(shift.PendingDX(), 1);
    OneUndoStep("shift image", [&] { form->AppImage->click(); });
    OneUndoStep("shift stroke", [&] { Stroke(); });
    shift.ShiftButtons[1]->click();
    shift.ShiftButtons[7]->click();
    EXPECT_EQ(shift.PendingDY(), 0) << "N then S returns the offset to 0";
}

TEST_F(PagesInUseTest, WarpAndRetouchByDrags)
{
    auto& warp = Turn<TWarpPage>("PageWarp");
    EXPECT_FALSE(form->AppImage->isEnabled());
    for (int kind : {0, 3, 7, 12, 14, 16}) {
        Choose(warp.Warp_LB1, kind);
        OneUndoStep(kWarpNames[kind], [&] { CanvasMouse{*form}.Drag({{30, 20}, {38, 14}}); });
    }
    // The quadrangle: a rectangle, a corner dragged outward, then "Apply".
    Choose(warp.Warp_LB1, kWarpRoi);
    CanvasMouse{*form}.Drag({{10, 10}, {40, 30}});
    EXPECT_TRUE(form->QuadShown);
    EXPECT_EQ(form->Paint1->Quadrangle().size(), 4u);
    CanvasMouse{*form}.Drag({{40, 10}, {50, 4}});
    EXPECT_EQ(warp.Corners[2].x, 50);
    OneUndoStep("ROI warp", [&] { warp.WROIApply(false); });
    // Turning the page takes the outline off the view.
    Turn<TShiftPage>("PageShift");
    EXPECT_TRUE(form->Paint1->Quadrangle().empty());

    auto& retouch = Turn<TRetouchPage>("PageRtch");
    for (int kind : {RetouchSoften, RetouchGray, RetouchNegative, RetouchPush, RetouchSmudge}) {
        Choose(retouch.Rtch_LB1, kind);
        OneUndoStep(kRetouchNames[kind], [&] { Stroke(); });
    }
    retouch.Rtch_btn2->setChecked(true);
    EXPECT_TRUE(retouch.Rtch_chk2->isEnabled());
    retouch.Rtch_btn1->setChecked(true);
    EXPECT_FALSE(retouch.Rtch_chk2->isEnabled());
    EXPECT_FALSE(retouch.ReadSettings().PickJittered) << "a disabled 'Pick jitterd' is off";
}

} // namespace
