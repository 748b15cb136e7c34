// The paint control driven by synthetic mouse and key events as a person
// drives it: each tool's pixels, the stroke protocol with Escape, the
// coordinate mapping and zoom steps, undo and redo, the icon mask rule and
// a saved picture read by ImageMagick.
#include "ControlsTestSupport.h"
#include "FrameTestSupport.h"
#include "PntCtrl.h"
#include "PntNewImageDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QTextEdit>

using namespace controls;
using namespace controlstest;

namespace {

// The control with the crop question answered by the test.
class AnsweringPaint : public CPntCtrl {
public:
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    int asked = 0;
    // How the dimensions dialog is answered, on the open dialog.
    std::function<void(CPntNewImageDlg&)> fill;

protected:
    int RunDialog(QDialog& dialog) override
    {
        auto* dims = qobject_cast<CPntNewImageDlg*>(&dialog);
        dialog.show();
        if (dims && fill)
            fill(*dims);
        dialog.accept();
        return dialog.result();
    }
    QMessageBox::StandardButton AskCropPaste() override
    {
        ++asked;
        return answer;
    }
};

class PaintFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ctrl.setFrameShape(QFrame::NoFrame);
        ctrl.resize(300, 300);
        ASSERT_TRUE(ctrl.CreateImage(20, 20, 1, 24));
        ctrl.show();
    }

    void Mouse(QEvent::Type type, const QPoint& picturePoint, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        const QPointF at(ctrl.ImageToClient(picturePoint) + QPoint(ctrl.Zoom() > 1 ? 1 : 0, ctrl.Zoom() > 1 ? 1 : 0));
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, at, ctrl.viewport()->mapToGlobal(at), button, held, mods);
        QApplication::sendEvent(ctrl.viewport(), &e);
    }
    // A mouse event at a window point of the picture's view.
    void MouseAt(QEvent::Type type, const QPoint& at)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), ctrl.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(ctrl.viewport(), &e);
    }
    void DragAt(const QPoint& from, const QPoint& to)
    {
        MouseAt(QEvent::MouseButtonPress, from);
        MouseAt(QEvent::MouseMove, (from + to) / 2);
        MouseAt(QEvent::MouseMove, to);
        MouseAt(QEvent::MouseButtonRelease, to);
    }
    // The middle of a handle of the current selection.
    QPoint Handle(int handle) const
    {
        return CPntTracker::HandleRect(ctrl.ImageToClient(ctrl.GetSelectionRect()), handle).center();
    }
    void Drag(const QPoint& from, const QPoint& to)
    {
        Mouse(QEvent::MouseButtonPress, from);
        Mouse(QEvent::MouseMove, (from + to) / 2);
        Mouse(QEvent::MouseMove, to);
        Mouse(QEvent::MouseButtonRelease, to);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(&ctrl, &e);
    }
    std::vector<QPoint> Changed(COLORREF background = 0xFFFFFF)
    {
        std::vector<QPoint> out;
        for (int y = 0; y < ctrl.Picture().GetHeight(); ++y)
            for (int x = 0; x < ctrl.Picture().GetWidth(); ++x)
                if (ctrl.Picture().GetPixel(x, y) != background)
                    out.emplace_back(x, y);
        return out;
    }
    static QRect Box(const std::vector<QPoint>& points)
    {
        QRect r;
        for (const QPoint& p : points)
            r = r.united(QRect(p, QSize(1, 1)));
        return r;
    }

    AnsweringPaint ctrl;
};

} // namespace

TEST_F(PaintFixture, MappingZoomStepsAndFit)
{
    ctrl.SetZoomPercent(200);
    EXPECT_EQ(ctrl.ClientToImage(QPoint(25, 25)), QPoint(10, 10));
    EXPECT_EQ(ctrl.ImageToClient(QPoint(10, 10)), QPoint(25, 25));
    struct Step {
        int from;
        bool up;
        int to;
    };
    for (const Step s : {Step{150, true, 200}, Step{150, false, 100}, Step{600, true, -1}, Step{10, false, -1},
                         Step{50, true, 100}})
        EXPECT_EQ(ctrl.NextZoomStep(s.from, s.up), s.to) << s.from;

    // The grid shows at whole hundreds from 600 %.
    for (const auto& [percent, shown] : {std::pair{600, true}, {650, false}, {500, false}}) {
        ctrl.SetZoomPercent(percent);
        EXPECT_EQ(ctrl.GridShown(), shown) << percent;
    }
    // A zoom that is not a whole percentage in binary still reads as one.
    ctrl.SetZoom(0.29);
    EXPECT_EQ(ctrl.GetZoomPercent(), 29);

    CPntCtrl fit;
    fit.setFrameShape(QFrame::NoFrame);
    fit.resize(245, 245);
    ASSERT_TRUE(fit.CreateImage(32, 32, 1, 8));
    fit.show();
    ASSERT_TRUE(fit.SizeToFit());
    EXPECT_DOUBLE_EQ(fit.Zoom(), 234.0 / 32.0);
}

TEST_F(PaintFixture, EachToolPaintsItsPixels)
{
    struct Case {
        int mode;
        QPoint from, to;
        QRect box;
        int count; // -1: not checked
    };
    const Case cases[] = {
        {kModePen, {5, 5}, {5, 5}, QRect(5, 5, 1, 1), 1},
        {kModePen, {2, 3}, {12, 3}, QRect(2, 3, 11, 1), 11},
        {kModeLine, {1, 1}, {8, 8}, QRect(1, 1, 8, 8), 8},
        {kModeRectangle, {10, 10}, {2, 2}, QRect(2, 2, 9, 9), 32},
        {kModeRectangle, {4, 4}, {4, 4}, QRect(4, 4, 1, 1), 1},
        {kModeFilledRectangle, {2, 2}, {10, 10}, QRect(2, 2, 9, 9), 81},
        {kModeEllipse, {1, 1}, {15, 9}, QRect(1, 1, 15, 9), -1},
        {kModeFilledEllipse, {1, 1}, {15, 9}, QRect(1, 1, 15, 9), -1},
        {kModeRoundRect, {1, 1}, {15, 15}, QRect(1, 1, 15, 15), -1},
        {kModeFilledRoundRect, {1, 1}, {15, 15}, QRect(1, 1, 15, 15), -1},
        {kModeFill, {3, 3}, {3, 3}, QRect(0, 0, 20, 20), 400},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ctrl.CreateImage(20, 20, 1, 24));
        ctrl.SetMode(c.mode);
        ctrl.SetForeColour(RGB(255, 0, 0));
        ctrl.SetFillColour(RGB(0, 0, 255));
        Drag(c.from, c.to);
        const std::vector<QPoint> changed = Changed();
        EXPECT_EQ(Box(changed), c.box) << "mode " << c.mode;
        if (c.count >= 0) {
            EXPECT_EQ(int(changed.size()), c.count) << "mode " << c.mode;
        }
        EXPECT_EQ(ctrl.UndoCount(), 1u) << "mode " << c.mode; // one step a stroke
        EXPECT_TRUE(ctrl.IsModified());
    }

    // The eraser paints white, or the transparency colour when there is one.
    for (const COLORREF key : {kNoColour, RGB(255, 0, 255)}) {
        ASSERT_TRUE(ctrl.CreateImage(20, 20, 1, 24));
        ctrl.Picture().Fill(0);
        ctrl.SetTransparentColour(key);
        ctrl.SetMode(kModeEraser);
        Drag({10, 10}, {10, 10});
        EXPECT_EQ(ctrl.Picture().GetPixel(10, 10), key == kNoColour ? 0xFFFFFFu : key);
        EXPECT_EQ(ctrl.Picture().GetPixel(0, 0), 0u);
    }
    ctrl.SetTransparentColour(kNoColour);

    // The air brush sprays inside its radius.
    ASSERT_TRUE(ctrl.CreateImage(40, 40, 1, 24));
    ctrl.SetMode(kModeAirBrush);
    ctrl.SetLineWidth(2);
    Mouse(QEvent::MouseButtonPress, {20, 20});
    for (int i = 0; i < 5; ++i)
        Mouse(QEvent::MouseMove, {20, 20});
    Mouse(QEvent::MouseButtonRelease, {20, 20});
    const std::vector<QPoint> sprayed = Changed();
    EXPECT_FALSE(sprayed.empty());
    for (const QPoint& p : sprayed)
        EXPECT_LE((p - QPoint(20, 20)).manhattanLength(), 2 * 8) << p.x() << "," << p.y();
}

TEST_F(PaintFixture, SamplerMagnifierAndEscape)
{
    ctrl.Picture().SetPixel(7, 7, RGB(10, 20, 30));
    ctrl.SetMode(kModePen);
    ctrl.SetMode(kModeSampler);
    COLORREF sampled = 0;
    QObject::connect(&ctrl, &CPntCtrl::ColourSampled, [&sampled](COLORREF c) { sampled = c; });
    Drag({7, 7}, {7, 7});
    EXPECT_EQ(sampled, RGB(10, 20, 30));
    EXPECT_EQ(ctrl.GetForeColour(), RGB(10, 20, 30));
    EXPECT_EQ(ctrl.GetFillColour(), RGB(10, 20, 30));
    EXPECT_EQ(ctrl.GetMode(), kModePen);

    ctrl.SetMode(kModeMagnify);
    ctrl.SetZoomPercent(600);
    Drag({1, 1}, {1, 1});
    EXPECT_EQ(ctrl.GetZoomPercent(), 600);
    Mouse(QEvent::MouseButtonPress, {1, 1}, Qt::LeftButton, Qt::AltModifier);
    Mouse(QEvent::MouseButtonRelease, {1, 1}, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(ctrl.GetZoomPercent(), 500);
    ctrl.SetZoomPercent(100);

    // Escape during a rectangle drag restores the picture exactly, and the
    // release draws nothing.
    ctrl.SetMode(kModeRectangle);
    const std::vector<QPoint> before = Changed();
    Mouse(QEvent::MouseButtonPress, {2, 2});
    Mouse(QEvent::MouseMove, {12, 12});
    EXPECT_GT(Changed().size(), before.size());
    Key(Qt::Key_Escape);
    EXPECT_EQ(Changed(), before);
    Mouse(QEvent::MouseMove, {14, 14});
    Mouse(QEvent::MouseButtonRelease, {14, 14});
    EXPECT_EQ(Changed(), before);
}

TEST_F(PaintFixture, UndoKeepsFiveStepsAndRedoIsDiscardedByANewChange)
{
    EXPECT_FALSE(ctrl.Undo());
    ctrl.SetMode(kModePen);
    for (int i = 0; i < 7; ++i)
        Drag({i, 0}, {i, 0});
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(ctrl.Undo()) << i;
    EXPECT_FALSE(ctrl.Undo());
    EXPECT_EQ(Changed().size(), 2u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(ctrl.Redo()) << i;
    EXPECT_FALSE(ctrl.Redo());
    EXPECT_EQ(Changed().size(), 7u);

    Key(Qt::Key_Z, Qt::ControlModifier);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Changed().size(), 5u);
    Drag({10, 10}, {10, 10});
    EXPECT_FALSE(ctrl.Redo());
    EXPECT_TRUE(ctrl.Undo());
    EXPECT_EQ(Changed().size(), 5u);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Changed().size(), 6u);
}

TEST_F(PaintFixture, IconMaskRuleAndSavedPicture)
{
    ASSERT_TRUE(ctrl.CreateImage(32, 32, 1, 8));
    ctrl.Picture().Fill(0);
    ctrl.Picture().SetPixel(1, 1, RGB(255, 0, 0));
    ctrl.Picture().SetPixel(2, 1, RGB(255, 255, 255));
    // The right half is transparent.
    QImage bits(32, 32, QImage::Format_RGB32);
    bits.fill(Qt::black);
    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x)
            bits.setPixel(x, y, qRgb(255, 255, 255));
    CDib mask;
    ASSERT_TRUE(mask.FromBitmap(bits, 1));
    ASSERT_TRUE(ctrl.SetMaskDib(mask));
    EXPECT_EQ(ctrl.GetTransparentColour(), 0xC0C0C0u);
    EXPECT_EQ(ctrl.Picture().GetPixel(20, 5), 0xC0C0C0u);
    EXPECT_EQ(ctrl.Picture().GetPixel(5, 5), 0u);
    CDib small;
    ASSERT_TRUE(small.FromBitmap(bits.copy(0, 0, 16, 16), 1));
    EXPECT_FALSE(ctrl.SetMaskDib(small));

    // The mask built back from the transparency colour.
    ctrl.EnableTransparency(true);
    CDib back;
    ASSERT_TRUE(ctrl.GetMaskDib(back));
    EXPECT_EQ(back.CreateBitmap().pixel(20, 5), qRgb(255, 255, 255));
    EXPECT_EQ(back.CreateBitmap().pixel(5, 5), qRgb(0, 0, 0));

    // Pictures too large for the control are refused.
    EXPECT_FALSE(ctrl.CreateImage(100000, 10, 1, 24));
    EXPECT_FALSE(ctrl.ResizeImage(10, 5000, 24));

    QTemporaryDir dir;
    const QString file = dir.filePath("icon.bmp");
    ASSERT_TRUE(ctrl.SaveFile(file));
    if (HaveMagick()) {
        EXPECT_EQ(MagickSize(file), "32x32");
        const QByteArray rgb = MagickRgb(file);
        ASSERT_EQ(rgb.size(), 32 * 32 * 3);
        EXPECT_EQ(rgb.mid((1 * 32 + 1) * 3, 3), QByteArray("\xff\x00\x00", 3));
        EXPECT_EQ(rgb.mid((5 * 32 + 20) * 3, 3), QByteArray("\xc0\xc0\xc0", 3));
    }

    // Cropping a resize takes the chosen part, and is one undo step.
    ASSERT_TRUE(ctrl.ResizeImage(10, 20, 8, QPoint(1, 1)));
    EXPECT_EQ(ctrl.Picture().GetWidth(), 10);
    EXPECT_EQ(ctrl.Picture().GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_TRUE(ctrl.Undo());
    EXPECT_EQ(ctrl.Picture().GetWidth(), 32);
}

TEST_F(PaintFixture, SelectionMovesAreOneUndoStepAndCtrlCopies)
{
    const gdi::RECT square{2, 2, 6, 6};
    ctrl.Picture().FillRect(&square, 0);
    const std::vector<QPoint> original = Changed();
    ctrl.SetMode(kModeSelect);
    Drag({2, 2}, {6, 6}); // rubber band around the black square
    EXPECT_EQ(ctrl.GetSelectionRect(), QRect(2, 2, 4, 4));

    // Three moves, then one undo: the picture as before the first.
    Drag({3, 3}, {8, 3});
    Drag({8, 3}, {8, 9});
    Drag({8, 9}, {10, 10});
    EXPECT_EQ(Box(Changed()), QRect(9, 9, 4, 4));
    EXPECT_EQ(Changed().size(), 16u);
    EXPECT_TRUE(ctrl.Undo());
    EXPECT_EQ(Changed(), original);

    // With Ctrl held the source stays.
    ctrl.SetMode(kModeSelect);
    Drag({2, 2}, {6, 6});
    Mouse(QEvent::MouseButtonPress, {3, 3}, Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseMove, {13, 13}, Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, {13, 13}, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(Changed().size(), 32u);

    // Delete with the whole picture selected clears it in one step.
    ctrl.SetMode(kModeSelect);
    Key(Qt::Key_Delete);
    EXPECT_TRUE(Changed().empty());
    EXPECT_TRUE(ctrl.Undo());
    EXPECT_EQ(Changed().size(), 32u);
}

TEST_F(PaintFixture, PasteAsksBeforeCroppingToASmallerSelection)
{
    ASSERT_TRUE(ctrl.CreateImage(60, 50, 1, 24));
    QImage big(100, 100, QImage::Format_RGB32);
    big.fill(qRgb(0, 0, 255));
    QApplication::clipboard()->setImage(big);

    // The whole picture selected: placed at (0, 0), clipped, no question.
    ctrl.SetMode(kModeSelect);
    ASSERT_TRUE(ctrl.OnEditPaste());
    EXPECT_EQ(ctrl.asked, 0);
    EXPECT_EQ(Changed().size(), 60u * 50u);

    struct Case {
        QMessageBox::StandardButton answer;
        bool pasted;
        QRect rect;
    };
    for (const Case c : {Case{QMessageBox::Yes, true, QRect(10, 10, 40, 30)},
                         Case{QMessageBox::No, true, QRect(10, 10, 50, 40)}, Case{QMessageBox::Cancel, false, {}}}) {
        ASSERT_TRUE(ctrl.CreateImage(60, 50, 1, 24));
        ctrl.SetMode(kModeSelect);
        ctrl.SetSelectionRect(QRect(10, 10, 40, 30), false);
        ctrl.answer = c.answer;
        ctrl.asked = 0;
        EXPECT_EQ(ctrl.OnEditPaste(), c.pasted);
        EXPECT_EQ(ctrl.asked, 1);
        EXPECT_EQ(Box(Changed()), c.rect) << c.answer;
    }
}

TEST(PntNewImageDlg, DepthsCropAndCappedSizes)
{
    CPntNewImageDlg dialog;
    for (const auto& [bits, index] : {std::pair{24, 4}, {2, 2}, {1, 0}, {32, 5}}) {
        dialog.SetValues(10, 10, bits);
        EXPECT_EQ(dialog.depthIndex, index) << bits;
    }
    dialog.depthIndex = 9;
    EXPECT_EQ(dialog.GetBitCount(), 8);
    dialog.SetValues(64, 48, 24);
    dialog.cropAllowed = true;
    dialog.show();
    EXPECT_EQ(dialog.DepthList()->currentText(), "True Color");
    dialog.CropCheck()->click();
    EXPECT_FALSE(dialog.WidthEdit()->isEnabled());
    dialog.CropCheck()->click();
    EXPECT_TRUE(dialog.HeightEdit()->isEnabled());

    // A size past the cap is refused with a message and the dialog stays.
    dialog.WidthEdit()->setText("5000");
    flicktest::DialogAnswer<QMessageBox> box([](QMessageBox* b) { b->accept(); });
    dialog.accept();
    EXPECT_EQ(box.seen, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.width, 64);
    dialog.WidthEdit()->setText("300");
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.width, 300);

    CPntNewImageDlg locked;
    locked.show();
    EXPECT_FALSE(locked.CropCheck()->isEnabled());
    EXPECT_TRUE(locked.WidthEdit()->isEnabled());
}

TEST_F(PaintFixture, ResizeCropsToTheSelectionAsOneUndoStep)
{
    ctrl.Picture().SetPixel(10, 10, 0);
    ctrl.SetMode(kModeSelect);
    ctrl.SetSelectionRect(QRect(10, 10, 5, 8), false);
    ctrl.fill = [](CPntNewImageDlg& d) {
        EXPECT_TRUE(d.CropCheck()->isEnabled());
        d.CropCheck()->click();
    };
    ASSERT_TRUE(ctrl.Resize());
    EXPECT_EQ(ctrl.Picture().GetWidth(), 5);
    EXPECT_EQ(ctrl.Picture().GetHeight(), 8);
    EXPECT_EQ(ctrl.Picture().GetPixel(0, 0), 0u);
    EXPECT_TRUE(ctrl.Undo());
    EXPECT_EQ(ctrl.Picture().GetWidth(), 20);

    ctrl.fill = [](CPntNewImageDlg& d) {
        d.WidthEdit()->setText("30");
        d.DepthList()->setCurrentIndex(0);
    };
    ASSERT_TRUE(ctrl.Resize());
    EXPECT_EQ(ctrl.Picture().GetWidth(), 30);
    EXPECT_EQ(ctrl.Picture().GetBitCount(), 1);
}

TEST_F(PaintFixture, HandlesResizeTheSelectionInsideThePicture)
{
    ctrl.SetZoomPercent(400);
    ctrl.SetMode(kModeSelect);
    Drag({2, 2}, {6, 6});
    ASSERT_EQ(ctrl.GetSelectionRect(), QRect(2, 2, 4, 4));

    // The right handle pulled far past the picture stops at its edge.
    DragAt(Handle(CPntTracker::kRight), ctrl.ImageToClient(QPoint(40, 3)));
    EXPECT_EQ(ctrl.GetSelectionRect(), QRect(2, 2, 18, 4));
    // The top-left handle pulled in by two pixels each way.
    DragAt(Handle(CPntTracker::kTopLeft), Handle(CPntTracker::kTopLeft) + QPoint(8, 8));
    EXPECT_EQ(ctrl.GetSelectionRect(), QRect(4, 4, 16, 2));
    // The bottom handle, then Escape in the middle of a pull: the selection
    // goes back to the whole picture and nothing is painted.
    DragAt(Handle(CPntTracker::kBottom), ctrl.ImageToClient(QPoint(10, 12)));
    EXPECT_EQ(ctrl.GetSelectionRect(), QRect(4, 4, 16, 8));
    MouseAt(QEvent::MouseButtonPress, Handle(CPntTracker::kLeft));
    MouseAt(QEvent::MouseMove, ctrl.ImageToClient(QPoint(1, 6)));
    Key(Qt::Key_Escape);
    EXPECT_EQ(ctrl.GetSelectionRect(), QRect(0, 0, 20, 20));
    EXPECT_TRUE(Changed().empty());

    // A click makes no selection: the whole picture; a press inside it
    // then starts a new rubber band rather than a move.
    DragAt(ctrl.ImageToClient(QPoint(5, 5)), ctrl.ImageToClient(QPoint(5, 5)));
    EXPECT_EQ(ctrl.GetSelectionRect(), QRect(0, 0, 20, 20));
    EXPECT_EQ(CPntTracker(ctrl, ctrl.ImageToClient(QPoint(5, 5)) + QPoint(1, 1)).GetHit(), CPntTracker::kOutside);

    // A selection moved partly off the picture keeps its size.
    const gdi::RECT square{14, 14, 18, 18};
    ctrl.Picture().FillRect(&square, 0);
    Drag({14, 14}, {18, 18});
    ASSERT_EQ(ctrl.GetSelectionRect(), QRect(14, 14, 4, 4));
    Drag({15, 15}, {18, 18});
    EXPECT_EQ(ctrl.GetSelectionRect(), QRect(17, 17, 4, 4));
    EXPECT_EQ(Box(Changed()), QRect(17, 17, 3, 3));
    EXPECT_TRUE(ctrl.Undo());
    EXPECT_EQ(Box(Changed()), QRect(14, 14, 4, 4));

    // The frame drawn while tracking is one picture pixel, at least 2.
    EXPECT_EQ(CPntTracker(ctrl, QPoint(0, 0)).FrameThickness(), 4);
    ctrl.SetZoomPercent(100);
    EXPECT_EQ(CPntTracker(ctrl, QPoint(0, 0)).FrameThickness(), 2);
}

TEST_F(PaintFixture, TextToolTypesMovesAndUndoesAsOneStep)
{
    ASSERT_TRUE(ctrl.CreateImage(120, 60, 1, 24));
    ctrl.SetForeColour(RGB(0, 0, 255));
    ctrl.SetMode(kModeText);
    ASSERT_TRUE(ctrl.HasTextBar());
    CPntTextFmtBar& bar = ctrl.TextBar();
    EXPECT_TRUE(bar.IsShown());
    LogFont font;
    font.height = -20;
    font.weight = 700;
    font.faceName = "DejaVu Sans";
    ctrl.SetTextFont(font);

    Drag({10, 10}, {100, 50});
    ASSERT_EQ(ctrl.GetSelectionRect(), QRect(10, 10, 90, 40));
    for (const char* letter : {"W", "W", "W"}) {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_W, Qt::ShiftModifier, letter);
        QApplication::sendEvent(bar.VisibleEdit(), &e);
    }
    EXPECT_EQ(ctrl.GetText(), "WWW");
    // A key the edit box does not take, typed at the bar or the control,
    // goes nowhere.
    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    QApplication::sendEvent(&bar, &shift);
    QApplication::sendEvent(&ctrl, &shift);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_W, Qt::ShiftModifier, "W");
    QApplication::sendEvent(&ctrl, &letter);
    EXPECT_EQ(ctrl.GetText(), "WWWW");
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(&ctrl, &back);
    EXPECT_EQ(ctrl.GetText(), "WWW");
    const std::vector<QPoint> typed = Changed();
    ASSERT_FALSE(typed.empty());
    EXPECT_TRUE(QRect(10, 10, 90, 40).contains(Box(typed)));
    EXPECT_EQ(ctrl.Picture().GetPixel(typed.front().x(), typed.front().y()), RGB(0, 0, 255));
    EXPECT_EQ(ctrl.UndoCount(), 1u);

    // Right alignment moves the text to the right edge of its rectangle.
    bar.SetAlignment(2);
    EXPECT_EQ(bar.VisibleEdit()->toPlainText(), "WWW");
    EXPECT_GT(Box(Changed()).right(), Box(typed).right());
    EXPECT_GT(Box(Changed()).left(), Box(typed).left());
    EXPECT_EQ(ctrl.UndoCount(), 1u);

    // Dragged by its inside, the text moves; the move and the typing undo
    // together.
    const QRect before = Box(Changed());
    Drag({50, 20}, {50, 30});
    EXPECT_EQ(Box(Changed()), before.translated(0, 10));
    EXPECT_TRUE(ctrl.Undo());
    EXPECT_TRUE(Changed().empty());

    // A click outside the text keeps it and starts a new one.
    ctrl.SetMode(kModeText);
    Drag({10, 10}, {100, 50});
    bar.VisibleEdit()->setPlainText("Hi");
    const std::vector<QPoint> kept = Changed();
    ASSERT_FALSE(kept.empty());
    Drag({4, 58}, {4, 58});
    EXPECT_EQ(ctrl.GetText(), "");
    EXPECT_TRUE(bar.VisibleEdit()->toPlainText().isEmpty());
    EXPECT_EQ(Changed(), kept);

    // Closing the bar goes back to selecting areas.
    bar.close();
    EXPECT_FALSE(bar.IsShown());
    EXPECT_EQ(ctrl.GetMode(), kModeSelect);
}

TEST_F(PaintFixture, TheTextBarFollowsTheFontAndAlignment)
{
    ctrl.SetMode(kModeText);
    CPntTextFmtBar& bar = ctrl.TextBar();
    // Nothing stored: the System font, 0 points, left aligned.
    EXPECT_EQ(bar.windowTitle(), "Text Tool [System, 0pt]");
    EXPECT_EQ(bar.GetAlignment(), 0);
    EXPECT_TRUE(bar.Edit(0)->isVisible());

    for (const auto& [from, to] : {std::pair{0, 700}, {400, 700}, {700, 400}}) {
        LogFont f = ctrl.GetTextFont();
        f.weight = from;
        ctrl.SetTextFont(f);
        bar.Button(28020)->click();
        EXPECT_EQ(ctrl.GetTextFont().weight, to) << from;
        EXPECT_EQ(bar.Button(28020)->isChecked(), to > 400);
    }
    bar.Button(28021)->click();
    EXPECT_EQ(ctrl.GetTextFont().italic, 1u);

    // The selection travels with the text into the box of the alignment.
    bar.Edit(0)->setPlainText("abc");
    QTextCursor c = bar.Edit(0)->textCursor();
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    bar.Edit(0)->setTextCursor(c);
    bar.Button(28019)->click();
    EXPECT_TRUE(bar.Edit(2)->isVisible());
    EXPECT_FALSE(bar.Edit(0)->isVisible());
    EXPECT_EQ(bar.Edit(2)->textCursor().selectedText(), "b");
    EXPECT_EQ(ctrl.GetTextFormat() & 3u, DT_RIGHT);
    EXPECT_TRUE(bar.Button(28019)->isChecked());
}

TEST(PntFont, ProfileStringAndPointSize)
{
    LogFont f;
    f.height = -16;
    f.weight = 700;
    f.italic = 1;
    f.faceName = "Liberation Sans";
    EXPECT_EQ(f.ToProfileString(), "-16,0,0,0,700,1,0,0,0,0,0,0,0,Liberation Sans");
    EXPECT_EQ(LogFont::FromProfileString(f.ToProfileString()), f);
    EXPECT_EQ(f.PointSize(96), 12);
    EXPECT_EQ(LogFont().PointSize(96), 0);
    // Missing fields are 0; no comma after the first character, no face.
    const LogFont part = LogFont::FromProfileString("-20,0,0");
    EXPECT_EQ(part.height, -20);
    EXPECT_EQ(part.weight, 0);
    EXPECT_EQ(part.faceName, "0");
    EXPECT_EQ(LogFont::FromProfileString("System").faceName, "");
    EXPECT_EQ(LogFont::FromProfileString(",Arial").faceName, "");
    // Face names are cut to what a description holds.
    EXPECT_EQ(LogFont::FromProfileString("0,0,0,0,0,0,0,0,0,0,0,0,0," + QString(40, 'x')).faceName.size(), 31);
}

TEST_F(PaintFixture, PrintsThePictureOnOnePage)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("page.pdf"));
    ASSERT_TRUE(ctrl.PrintTo(printer));
    QFile pdf(dir.filePath("page.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
}
