// What each filter page's own controls do beyond choosing a preset: the
// fixed filters' window and anchor, the 7x7 kernel's sum and clear button,
// the colour twist's typed matrix and scaling, the histogram chart and the
// LUT editor's curve.
#include "FilterPageFixture.h"
#include "HistoForm1.h"
#include "HistoPage.h"
#include "LUTForm1.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>
#include <numeric>

namespace {

class FilterPageControlsTest : public FilterPageTest {
protected:
    THistoPage* Histo() const { return dynamic_cast<THistoPage*>(form->PageOfKind(24)); }
    // Presses the LUT editor's buttons (by object name) and OK once it shows.
    void AnswerLut(QStringList buttons, int triesLeft = 200)
    {
        QTimer::singleShot(5, [=, this] {
            auto* lut = qobject_cast<TLUTForm*>(QApplication::activeModalWidget());
            if (!lut) {
                if (triesLeft > 0)
                    AnswerLut(buttons, triesLeft - 1);
                return;
            }
            for (const QString& name : buttons)
                lut->findChild<QPushButton*>(name)->click();
            lut->OK_btn->click();
        });
    }
};

TEST_F(FilterPageControlsTest, FixedFilterWindowAnchorsAndAWindowWithoutRows)
{
    Turn("PageFilterB");
    auto* x = Control<QSpinBox>("FilterB_ed1");
    auto* y = Control<QSpinBox>("FilterB_ed2");
    auto* xc = Control<QSpinBox>("FilterB_ed3");
    auto* yc = Control<QSpinBox>("FilterB_ed4");
    const struct {
        QSpinBox* size;
        int value;
        QSpinBox* anchor;
        int maximum, anchorValue;
    } cases[] = {{x, 7, xc, 6, 3}, {x, 4, xc, 3, 1}, {x, 15, xc, 14, 7}, {y, 0, yc, 0, 0}, {y, 3, yc, 2, 1}};
    for (const auto& c : cases) {
        c.size->setValue(c.value);
        EXPECT_EQ(c.anchor->maximum(), c.maximum) << c.value;
        EXPECT_EQ(c.anchor->value(), c.anchorValue) << c.value;
    }

    // "Median" over a window without rows: the library refuses it, so the
    // picture is left alone both ways and "Image" says why.
    List("FilterB_LB1")->setCurrentRow(12);
    y->setValue(0);
    const std::vector<uint8_t> original = Work();
    BoxSeen seen;
    AnswerNextBox(seen, true);
    form->AppImage->click();
    EXPECT_EQ(seen.shown, 1);
    EXPECT_TRUE(seen.text.contains("window of 15 x 0 cells")) << seen.text.toStdString();
    EXPECT_EQ(Work(), original);
    EXPECT_EQ(Display(), original);
    Stroke();
    EXPECT_EQ(Work(), original);
    EXPECT_EQ(Display(), original);

    // With no filter chosen neither way paints anything.
    y->setValue(3);
    List("FilterB_LB1")->clearSelection();
    form->AppImage->click();
    Stroke();
    EXPECT_EQ(Work(), original);
    EXPECT_EQ(Display(), original);
}

TEST_F(FilterPageControlsTest, ConvolutionSumClearAndAnEmptyKernel)
{
    Turn("PageConvolve");
    auto* sum = Button("Conv_btn4");
    EXPECT_EQ(sum->text(), "147") << "Blur 7x7 at start";
    List("Conv_LB1")->setCurrentRow(10); // Contour 7x7: 24 ones around 25 minus ones
    EXPECT_EQ(sum->text(), "-1");
    Edit("Conv_el0")->setText("100");
    EXPECT_EQ(sum->text(), "98");
    Edit("Conv_el1")->setText("2147483647");
    Edit("Conv_el2")->setText("2147483647");
    EXPECT_EQ(sum->text(), "4294967390") << "the sum does not wrap";
    sum->click();
    EXPECT_EQ(sum->text(), "0");
    for (int i = 0; i < 49; ++i)
        ASSERT_EQ(Edit(("Conv_el" + std::to_string(i)).c_str())->text(), "0") << i;

    // An all-zero kernel with bias 0 makes the picture black.
    form->AppImage->click();
    const std::vector<uint8_t> out = Work();
    for (int row = 0; row < form->ImageHeight; ++row)
        for (int x = 0; x < form->ImageWidth * 3; ++x)
            ASSERT_EQ(out[size_t(row) * size_t(form->RowStride24) + size_t(x)], 0);
}

TEST_F(FilterPageControlsTest, TwistMatrixIsReadAsTyped)
{
    Turn("PageTwist");
    auto* unit = Control<QRadioButton>("Twist_rbt1");
    auto* wide = Control<QRadioButton>("Twist_rbt2");
    auto* plain = Control<QRadioButton>("Twist_rbt3");
    EXPECT_EQ(Edit("Twist_el0")->text(), "0.3333333");
    EXPECT_TRUE(unit->isChecked());
    for (int k = 12; k < 16; ++k)
        EXPECT_EQ(Edit(("Twist_el" + std::to_string(k)).c_str())->isEnabled(), k == 15) << k;

    const std::vector<uint8_t> original = Work();
    List("Twist_LB1")->setCurrentRow(9); // Lighten
    EXPECT_TRUE(wide->isChecked());
    EXPECT_EQ(Edit("Twist_el0")->text(), "1.1");
    plain->setChecked(true); // 1.1 becomes 1: nothing changes
    form->AppImage->click();
    EXPECT_EQ(Work(), original);
    form->Undo();

    // "Average blue channel" typed back to the identity, and a box that
    // holds no number counts as 0.
    List("Twist_LB1")->setCurrentRow(0);
    Edit("Twist_el0")->setText("1");
    Edit("Twist_el1")->setText("zero");
    Edit("Twist_el2")->setText("");
    form->AppImage->click();
    EXPECT_EQ(Work(), original);
    form->Undo();
    plain->setChecked(true);
    Edit("Twist_el3")->setText("-300"); // blue's constant: every blue byte 0
    form->AppImage->click();
    for (int x = 0; x < form->ImageWidth; ++x)
        ASSERT_EQ(form->WorkBitmap->Row(7)[x * 3], 0);
}

TEST_F(FilterPageControlsTest, HistogramChartFollowsThePicture)
{
    Turn("PageHisto");
    THistoForm* chart = Histo()->HistoForm;
    const int pixels = form->ImageWidth * form->ImageHeight;
    auto total = [&](int s) { return std::accumulate(chart->Series(s).begin(), chart->Series(s).end(), 0); };
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(total(s), pixels) << s;
    const std::array<int32_t, 256> before = chart->Series(0);

    Control<QCheckBox>("Histo_chk4")->setChecked(false);
    EXPECT_FALSE(chart->SeriesVisible(3));
    EXPECT_TRUE(chart->SeriesVisible(0) && chart->SeriesVisible(1) && chart->SeriesVisible(2));

    List("Histo_LB1")->setCurrentRow(10); // Group colors
    Control<QSpinBox>("Histo_ed1")->setValue(128);
    form->AppImage->click();
    EXPECT_EQ(chart->Series(0)[0] + chart->Series(0)[128], pixels);
    const std::vector<uint8_t> grouped = Work();
    form->Undo();
    EXPECT_NE(Work(), grouped);
    EXPECT_EQ(chart->Series(0), before);
    Stroke();
    EXPECT_NE(chart->Series(0), before) << "the chart shows the stroked picture";
}

TEST_F(FilterPageControlsTest, LutEditorCurveReachesTheUserDefinedOperation)
{
    Turn("PageHisto");
    auto* user = Button("Histo_btn2");
    const std::vector<uint8_t> original = Work();
    const struct {
        QStringList buttons;
        std::function<int(int)> want;
    } cases[] = {
        {{"Button2"}, [](int) { return 0; }},                  // Clear all
        {{"Button1", "Button3"}, [](int v) { return 255 - v; }}, // Default, Invert
        {{"Button1", "Button4", "Button3"}, [](int v) { return v < 128 ? 255 : 255 - v; }}, // Clear left, Invert
    };
    for (const auto& c : cases) {
        AnswerLut(c.buttons);
        // A double click on "User defined" chooses it and opens the editor.
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(user, &twice);
        EXPECT_TRUE(user->isChecked());
        form->AppImage->click();
        const std::vector<uint8_t> out = Work();
        for (size_t i : {size_t(0), size_t(100), size_t(7 * form->RowStride24 + 50)})
            EXPECT_EQ(out[i], c.want(original[i])) << c.buttons.join(",").toStdString() << " byte " << i;
        form->Undo();
    }

    // A right-button line across the chart sets the inputs under it; left
    // and right drags draw the same.
    TLUTForm* lut = Histo()->LUTForm;
    lut->Button1Click(0);
    const LutChartScale s = lut->LUTChart->Scale();
    lut->LUTChartMouseDown(Qt::RightButton, s.XPixel(100), s.YPixel(10));
    lut->LUTChartMouseMove(s.XPixel(150), s.YPixel(10));
    EXPECT_TRUE(lut->LUTChart->LineShown());
    lut->LUTChartMouseUp(Qt::RightButton, s.XPixel(150), s.YPixel(10));
    EXPECT_FALSE(lut->LUTChart->LineShown());
    EXPECT_NEAR(lut->Series[120], 10, 1.01);
    EXPECT_EQ(lut->Series[90], 90);
    lut->LUTChartMouseDown(Qt::LeftButton, s.XPixel(10), s.YPixel(10));
    lut->LUTChartMouseUp(Qt::LeftButton, s.XPixel(40), s.YPixel(10));
    EXPECT_EQ(lut->Series[20], 20) << "the left button draws nothing";
}

} // namespace
