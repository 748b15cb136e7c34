// The paint component's dialogs as a person meets them: the placement each
// dialog keeps, the paint tool bar in step with its paint control, the Edit
// Image zoom slider and resizing, the Icon Editor's mask rule and preview,
// and the Palette View grid.
#include "PntBitmapEditDlg.h"
#include "PntIconEditDlg.h"
#include "PntNewImageDlg.h"
#include "PntPaletteDlg.h"
#include "Registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

using namespace controls;

namespace {

// A fresh profile for one test, dropped afterwards.
class ProfileScope {
public:
    ProfileScope() : key(std::make_shared<registry::Key>("Software\\PaintTest", dir.path().toStdString()))
    {
        SetPaintProfile(key);
    }
    ~ProfileScope() { SetPaintProfile(nullptr); }
    QTemporaryDir dir;
    std::shared_ptr<registry::Key> key;
};

NMCOOLCOMBO Choice(unsigned id, int code, uint32_t data)
{
    NMCOOLCOMBO nm;
    nm.id = id;
    nm.code = code;
    nm.data = data;
    return nm;
}

} // namespace

TEST(PntDlg, KeepsEachDialogsPlacementAndCentresWhenItDoesNotFit)
{
    ProfileScope profile;
    QWidget owner;
    owner.setGeometry(100, 100, 600, 500);
    owner.show();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();

    // Nothing stored: centred over the owner, and the placement written.
    {
        CPntNewImageDlg dialog(&owner);
        dialog.show();
        EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - owner.frameGeometry().center().x()), 2);
        EXPECT_EQ(profile.key->ReadInteger("PaintDlg:28103", "X", -1), dialog.frameGeometry().x());
        EXPECT_EQ(profile.key->ReadInteger("PaintDlg:28103", "Width", -1), dialog.QWidget::width());
        dialog.move(work.left() + 20, work.top() + 30);
        dialog.hide();
    }
    // The last placement is the one found at the next opening.
    {
        CPntNewImageDlg dialog(&owner);
        dialog.show();
        EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(work.left() + 20, work.top() + 30));
    }
    // A rectangle reaching past the work area, or an X of −1, is ignored.
    for (const int x : {work.left() + work.width() - 10, -1}) {
        profile.key->WriteInteger("PaintDlg:28103", "X", x);
        CPntNewImageDlg dialog(&owner);
        dialog.show();
        EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - owner.frameGeometry().center().x()), 2) << x;
    }
    // Edit Image and Icon Editor keep separate sections.
    CPntBitmapEditDlg edit(&owner);
    ASSERT_TRUE(edit.GetPaintCtrl()->CreateImage(64, 64, 1, 24));
    edit.show();
    CPntIconEditDlg icon(&owner);
    icon.show();
    EXPECT_TRUE(profile.key->ValueExists("PaintDlg:28101", "Width"));
    EXPECT_TRUE(profile.key->ValueExists("PaintDlg:28102", "Width"));
}

TEST(PntToolBar, FollowsItsPaintControlAndSetsItsWidthsAndColours)
{
    CPntCtrl paint;
    ASSERT_TRUE(paint.CreateImage(20, 20, 1, 4));
    QWidget host;
    CPntToolBar bar;
    ASSERT_TRUE(bar.Create(&host, &paint));
    host.show();

    // The second line width, and a width not in the table.
    EXPECT_EQ(bar.OnCoolComboNotify(Choice(CPntToolBar::kLineWidth, CCN_SELECT, 1)), 1);
    EXPECT_EQ(paint.GetLineWidth(), 2);
    EXPECT_EQ(bar.LineCombo()->GetCurSel(), 1);
    paint.SetLineWidth(7);
    bar.OnUpdateCmdUI();
    EXPECT_EQ(bar.LineCombo()->GetCurSel(), -1);
    bar.OnCoolComboNotify(Choice(CPntToolBar::kEraserWidth, CCN_SELECT, 3));
    EXPECT_EQ(paint.GetEraserWidth(), 10);
    bar.OnCoolComboNotify(Choice(CPntToolBar::kEraserWidth, CCN_SELECT, 9));
    EXPECT_EQ(paint.GetEraserWidth(), 10);

    // A 16-colour picture: the standard colours; a 24-bit one: the built-in.
    EXPECT_EQ(bar.ForePicker()->Colours().size(), 16u);
    EXPECT_EQ(bar.TransparencyPicker()->Colours().size(), 16u);
    ASSERT_TRUE(paint.CreateImage(20, 20, 1, 24));
    bar.OnUpdateCmdUI();
    EXPECT_EQ(bar.ForePicker()->Colours().size(), BuiltInColours().size());

    bar.OnCoolComboNotify(Choice(CPntToolBar::kForeground, CCN_SELECT, 0x0000FF));
    EXPECT_EQ(paint.GetForeColour(), 0x0000FFu);
    EXPECT_EQ(paint.GetFillColour(), 0x0000FFu);
    // "None" as transparency colour: the eraser paints white.
    paint.SetTransparentColour(0xFF00FF);
    bar.OnCoolComboNotify(Choice(CPntToolBar::kTransparency, CCN_SELECTTEXT, kNoColour));
    EXPECT_EQ(paint.GetTransparentColour(), kNoColour);
    paint.Picture().Fill(0);
    paint.SetMode(kModeEraser);
    EXPECT_TRUE(paint.ApplyTool(3, 3, 3, 3));
    EXPECT_EQ(paint.Picture().GetPixel(3, 3), 0xFFFFFFu);

    // The transparency picker works only while transparency is on.
    paint.EnableTransparency(false);
    bar.OnUpdateCmdUI();
    EXPECT_FALSE(bar.TransparencyPicker()->isEnabled());
    paint.EnableTransparency(true);
    bar.OnUpdateCmdUI();
    EXPECT_TRUE(bar.TransparencyPicker()->isEnabled());

    // Tool buttons choose and show the mode; Undo follows the control.
    bar.Button(52777)->click();
    EXPECT_EQ(paint.GetMode(), kModeSelect);
    EXPECT_TRUE(bar.Button(52777)->isChecked());
    EXPECT_FALSE(bar.Button(52784)->isChecked());
    EXPECT_FALSE(bar.Button(52772)->isEnabled());
    bar.Button(52771)->click(); // Clear
    EXPECT_TRUE(bar.Button(52772)->isEnabled());
    bar.Button(52772)->click();
    EXPECT_EQ(paint.Picture().GetPixel(3, 3), 0xFFFFFFu);
    EXPECT_FALSE(bar.Button(52782)->isEnabled());

    EXPECT_EQ(CPntToolBar::ToolTipText(52786), "Eraser width");
    EXPECT_EQ(CPntToolBar::ToolTipText(52787), "Pen Width");
    EXPECT_EQ(bar.EraserCombo()->toolTip(), "Eraser width");
    EXPECT_EQ(CPntToolBar::ToolTipText(52798), "");

    CPntToolBar compact;
    compact.SetCompact(true);
    ASSERT_TRUE(compact.Create(&host, &paint));
    for (const int left : {52774, 52775, 52776})
        EXPECT_EQ(compact.Button(left), nullptr) << left;
    EXPECT_NE(compact.Button(52777), nullptr);
}

TEST(PntBitmapEditDlg, ZoomSliderStepsAndResizing)
{
    {
        CPntBitmapEditDlg dialog;
        ASSERT_TRUE(dialog.GetPaintCtrl()->CreateImage(16, 16, 1, 24));
        dialog.show();
        EXPECT_EQ(dialog.GetPaintCtrl()->GetZoomPercent(), 600);
        EXPECT_EQ(dialog.ZoomSlider()->value(), 600);
        EXPECT_TRUE(dialog.GetPaintCtrl()->GridShown());
        EXPECT_EQ(dialog.GetPaintCtrl()->GetMode(), kModePen);
        EXPECT_TRUE(dialog.GetPaintCtrl()->TransparencyEnabled());
    }
    CPntBitmapEditDlg dialog;
    CPntCtrl& paint = *dialog.GetPaintCtrl();
    ASSERT_TRUE(paint.CreateImage(100, 100, 1, 24));
    dialog.show();
    QSlider& slider = *dialog.ZoomSlider();
    EXPECT_EQ(paint.GetZoomPercent(), 100);
    slider.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(paint.GetZoomPercent(), 200);
    slider.setValue(150);
    slider.triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(paint.GetZoomPercent(), 100);
    slider.setValue(137);
    EXPECT_EQ(paint.GetZoomPercent(), 137);
    EXPECT_FALSE(paint.GridShown());
    paint.SetZoomPercent(300);
    EXPECT_EQ(slider.value(), 300);

    // A hundred pixels wider: the right-hand column moves, the paint
    // control widens.
    QPushButton* ok = nullptr;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
        if (b->text() == "OK")
            ok = b;
    ASSERT_NE(ok, nullptr);
    const QRect okBefore = ok->geometry(), paintBefore = paint.geometry(), sliderBefore = slider.geometry();
    const QRect barBefore = dialog.ToolBar()->geometry();
    dialog.resize(dialog.width() + 100, dialog.height());
    EXPECT_EQ(ok->geometry(), okBefore.translated(100, 0));
    EXPECT_EQ(slider.geometry(), sliderBefore.translated(100, 0));
    EXPECT_EQ(dialog.ToolBar()->geometry(), barBefore.translated(100, 0));
    EXPECT_EQ(paint.geometry(), paintBefore.adjusted(0, 0, 100, 0));
}

TEST(PntIconEditDlg, MaskRuleOnAConvertedIconAndThePreview)
{
    CPntIconEditDlg dialog;
    QImage colour(32, 32, QImage::Format_RGB888);
    colour.fill(QColor(255, 0, 0));
    QImage mask(32, 32, QImage::Format_RGB32);
    mask.fill(Qt::black);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 8; ++x)
            mask.setPixel(x, y, qRgb(255, 255, 255));
    ASSERT_TRUE(dialog.SetIconBitmaps(colour, mask));
    CPntCtrl& paint = *dialog.GetPaintCtrl();
    EXPECT_EQ(paint.Picture().GetBitCount(), 8);
    EXPECT_EQ(paint.GetTransparentColour(), 0xC0C0C0u);
    EXPECT_EQ(paint.Picture().GetPixel(2, 2), 0xC0C0C0u);
    EXPECT_EQ(paint.Picture().GetPixel(20, 2), 0x0000FFu);

    dialog.show();
    EXPECT_EQ(paint.GetZoomPercent(), 700);
    EXPECT_EQ(paint.viewport()->width(), 32 * 7 + 10 + 2);
    EXPECT_EQ(dialog.ToolBar()->Button(52774), nullptr);
    // Transparent pixels of the preview show the face colour, the others
    // the icon; painting shows at once.
    const QRect r = dialog.PreviewRect();
    QImage shot = dialog.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(r.left() + 2, r.top() + 2)), dialog.palette().color(QPalette::Button));
    EXPECT_EQ(QColor(shot.pixel(r.left() + 20, r.top() + 2)), QColor(255, 0, 0));
    paint.SetForeColour(0xFF0000);
    ASSERT_TRUE(paint.ApplyTool(20, 2, 20, 2));
    paint.SetModified(true);
    shot = dialog.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(r.left() + 20, r.top() + 2)), QColor(0, 0, 255));

    // A mask of another size is refused.
    EXPECT_FALSE(dialog.SetIconBitmaps(colour, mask.copy(0, 0, 16, 16)));
}

TEST(PntPaletteDlg, GridOfCellsAndTheCellUnderThePointer)
{
    std::vector<PALETTEENTRY> palette(20);
    for (int i = 0; i < 20; ++i)
        palette[size_t(i)] = {uint8_t(i * 10), uint8_t(100 + i), uint8_t(200 - i), 0};
    CPntPaletteDlg dialog(nullptr, palette);
    dialog.show();
    EXPECT_EQ(dialog.CountText(), "20 colors");
    const QRect area = dialog.GridArea();
    // One full row of 16 and four cells of the second; the rest is empty.
    EXPECT_EQ(dialog.CellRect(15).top(), area.top());
    EXPECT_EQ(dialog.CellRect(19).top(), dialog.CellRect(0).bottom() + 1);
    EXPECT_TRUE(dialog.CellRect(20).isEmpty());

    const auto move = [&dialog](const QPoint& at) {
        QMouseEvent e(QEvent::MouseMove, QPointF(at), dialog.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&dialog, &e);
    };
    move(dialog.CellRect(19).center());
    EXPECT_EQ(dialog.Hover(), 19);
    EXPECT_EQ(dialog.ColourText(), "RGB: 190, 119, 181");
    // Out of the grid: the outline stays, the values go.
    move(area.bottomRight() + QPoint(5, 5));
    EXPECT_EQ(dialog.Hover(), 19);
    EXPECT_EQ(dialog.ColourText(), "");
    // Past the last entry: nothing new, no outline.
    move(dialog.CellRect(19).center() + QPoint(dialog.CellRect(19).width(), 0));
    EXPECT_EQ(dialog.Hover(), -1);
    EXPECT_EQ(dialog.ColourText(), "");
}
