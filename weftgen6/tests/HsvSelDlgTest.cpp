/*
 * Runs the HSV selection dialog in its real modal loop and checks its controls, its stored
 * selection and the bytes of its preview. The usual path is that Paint fills a picture,
 * SetupPreview makes the reduced copy, and RunModal queues a lambda that works the controls while
 * exec() blocks. Checks in the lambda see the live preview; those after it see the result and
 * m_Hsv. The last test opens the dialog from the mix dialog, so an action for the inner dialog has
 * to be queued before the click that opens it.
 */
#include "ForceField.h"
#include "HsvSelDlg.h"
#include "MixDlg.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(const CDADC& p)
{
    return Bytes(p.Bits(), p.Bits() + p.ImageBytes());
}

// Pixels are stored blue, green, red, three bytes each. There is no range check here, so x and y
// must lie inside the picture.
void SetPixel(CDADC& p, int x, int y, int r, int g, int b)
{
    uint8_t* px = p.Dib().ViewRow(y) + x * 3;
    px[0] = uint8_t(b), px[1] = uint8_t(g), px[2] = uint8_t(r);
}

// Reds, greens and greys in bands, with a white top half row band, so that
// closeness, smoothing and orientation all show in the preview.
void Paint(CDADC& p)
{
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            // Each quotient is cut to a whole number before the sum: at 64 × 32, (20, 10) gives 2
            // + 0 = band 2, black, and (3, 20) gives 0 + 1 = band 1, green.
            const int band = (x * 7 / p.Width() + y * 3 / p.Height()) % 3;
            if (y < p.Height() / 4)
                SetPixel(p, x, y, 255, 255, 255);
            else if (band == 0)
                SetPixel(p, x, y, 250, (x * 13) % 80, 10);
            else if (band == 1)
                SetPixel(p, x, y, 20, 200, (y * 11) % 90);
            else
                SetPixel(p, x, y, 0, 0, 0);
        }
}

template <typename T>
T* Child(QWidget& dlg, const char* name)
{
    return dlg.findChild<T*>(name);
}

QPushButton* Button(QWidget& dlg, const QString& text)
{
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Runs `act` on the dialog once its modal loop is up.
template <typename Dlg>
int RunModal(Dlg& dlg, std::function<void()> act)
{
    QTimer::singleShot(0, &dlg, [&dlg, act] {
        act();
        // Ends the loop when `act` left the dialog open, also after a failed ASSERT, which returns
        // only from the lambda; otherwise exec() would not come back.
        if (dlg.isVisible())
            dlg.reject();
    });
    return dlg.exec();
}

// The mask drops the alpha byte, so that white equals kWhite and black equals 0.
QRgb PixelOf(QWidget* w, int x, int y)
{
    return w->grab().toImage().pixel(x, y) & 0xFFFFFF;
}

constexpr QRgb kWhite = 0xFFFFFF;

} // namespace

TEST(HsvSelDlg, SetupPreviewReducesOrRefuses)
{
    CDADC wide(640, 48);
    Paint(wide);
    ASSERT_EQ(wide.GetReduceFactor(), 10);
    CHsvSelDlg dlg;
    ASSERT_TRUE(dlg.SetupPreview(&wide, wide.GetReduceFactor()));
    // 640 / 10 = 64 and 48 / 10 = 4, the fraction dropped.
    EXPECT_EQ(dlg.SmallOriginal()->Width(), 64);
    EXPECT_EQ(dlg.SmallOriginal()->Height(), 4);
    EXPECT_EQ(dlg.Preview()->Width(), 64);

    RecordedBoxes rec;
    CDADC tiny(5, 5);
    EXPECT_FALSE(dlg.SetupPreview(nullptr, 2));
    EXPECT_FALSE(dlg.SetupPreview(&wide, 65));
    EXPECT_FALSE(dlg.SetupPreview(&wide, 0)); // would divide by zero
    EXPECT_FALSE(dlg.SetupPreview(&wide, -1));
    EXPECT_TRUE(dlg.SmallOriginal()); // refused arguments keep the copy made before
    // These arguments pass the checks, but 5 / 10 leaves no pixel, so the stretch fails; by then
    // the earlier copy is gone.
    EXPECT_FALSE(dlg.SetupPreview(&tiny, 10));
    EXPECT_FALSE(dlg.SmallOriginal());
    EXPECT_EQ(rec.Texts(), (std::vector<std::string>{"Bad pOrgDC handle", "Bad divisor : 65", "Bad divisor : 0",
                                                     "Bad divisor : -1", "Could not stretch blit for thumbnail"}));
    // Without a copy the dialog still runs, showing no preview.
    EXPECT_EQ(RunModal(dlg, [] {}), QDialog::Rejected);
    EXPECT_EQ(rec.Texts().size(), 5u);
}

TEST(HsvSelDlg, PreviewHalvesTheSmoothingOfTheSmallCopy)
{
    CDADC original(96, 48);
    Paint(original);
    struct Case {
        int smoothing, previewed;
    };
    // At divisor 2 the smoothing is halved and cut: 5 to 2, 8 to 4, 1 to 0; -1 passes unchanged.
    for (const Case c : {Case{5, 2}, Case{-1, -1}, Case{8, 4}, Case{1, 0}}) {
        CHsvSelDlg dlg;
        dlg.m_Hsv.SetHsv(0, 1, 1);
        dlg.m_Hsv.SetSmoothing(c.smoothing);
        ASSERT_TRUE(dlg.SetupPreview(&original, 2));
        Bytes shown;
        RunModal(dlg, [&] { shown = BytesOf(*dlg.Preview()); });
        CHsv expected(0, 1, 1);
        expected.SetSmoothing(c.previewed);
        CDADC want(48, 24);
        ASSERT_TRUE(ApplyHsvXform(&want, dlg.SmallOriginal(), &expected));
        EXPECT_EQ(shown, BytesOf(want)) << "smoothing " << c.smoothing;
        // The match above proves halving only if the unhalved value draws something else. -1 is
        // not halved, so it has nothing to compare, and 1 is left out too.
        if (c.smoothing != c.previewed && c.smoothing > 1) {
            CHsv unhalved(0, 1, 1);
            unhalved.SetSmoothing(c.smoothing);
            ASSERT_TRUE(ApplyHsvXform(&want, dlg.SmallOriginal(), &unhalved));
            EXPECT_NE(shown, BytesOf(want)) << "smoothing " << c.smoothing;
        }
    }
}

TEST(HsvSelDlg, InitialisationDefaultAndSet)
{
    CDADC original(64, 32);
    Paint(original);
    CHsvSelDlg dlg;
    dlg.m_Hsv.SetHsv(200, 0.5, 0.25);
    dlg.m_Hsv.SetSmoothing(3);
    dlg.m_Hsv.SetInvert(true);
    ASSERT_TRUE(dlg.SetupPreview(&original, 1));
    const int result = RunModal(dlg, [&] {
        // The smoothing slider runs backwards, at 7 minus the smoothing: 3 stands at 4.
        EXPECT_EQ(Child<QSlider>(dlg, "1129")->value(), 4);
        EXPECT_EQ(Child<QSlider>(dlg, "1067")->value(), SliderPosFromValue(200, 0, 359.9, true));
        // The value slider has its top at 0: (1 - 0.25) × 10000 = 7500.
        EXPECT_EQ(Child<QSlider>(dlg, "1076")->value(), 7500);
        EXPECT_EQ(Child<QLineEdit>(dlg, "1052")->text(), "200.00");
        EXPECT_EQ(Child<QLineEdit>(dlg, "1053")->text(), "  0.50");
        EXPECT_TRUE(Child<QCheckBox>(dlg, "1105")->isChecked());
        const Bytes inverted = BytesOf(*dlg.Preview());

        Button(dlg, "&Default")->click();
        EXPECT_EQ(Child<QSlider>(dlg, "1129")->value(), 7);
        EXPECT_EQ(Child<QSlider>(dlg, "1069")->value(), 10000); // saturation 0 at the bottom
        EXPECT_EQ(Child<QSlider>(dlg, "1076")->value(), 0);     // value 1 on top
        EXPECT_FALSE(Child<QCheckBox>(dlg, "1105")->isChecked());
        EXPECT_EQ(dlg.EditedColour(), RGB(255, 255, 255));
        EXPECT_EQ(PixelOf(Child<QWidget>(dlg, "1077"), 5, 5), kWhite);
        EXPECT_NE(BytesOf(*dlg.Preview()), inverted);
        // The default selection previews grey levels: the white top rows
        // show white at the top of the area, the black bands black.
        QWidget* area = Child<QWidget>(dlg, "1075");
        EXPECT_EQ(PixelOf(area, 20, 10), kWhite);
        // In the original, columns 0 to 9 from row 22 down give 0 + 2 = band 2, which is black.
        EXPECT_EQ(PixelOf(area, 3, 140), 0u);
        Button(dlg, "&Set")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(dlg.m_Hsv.IsDefault());
    // Set and Apply Now both accept the dialog; this flag tells them apart.
    EXPECT_EQ(dlg.m_bApplyNow, 0);
}

TEST(HsvSelDlg, SlidersEditsAndInvertReachTheSelection)
{
    CDADC original(64, 32);
    Paint(original);
    CHsvSelDlg dlg;
    dlg.m_Hsv.SetHsv(120, 0.8, 0.6);
    ASSERT_TRUE(dlg.SetupPreview(&original, 1));
    RecordedBoxes rec;
    const int result = RunModal(dlg, [&] {
        const Bytes before = BytesOf(*dlg.Preview());
        Child<QSlider>(dlg, "1129")->setValue(2);
        EXPECT_EQ(dlg.m_Hsv.GetSmoothing(), 5);
        const Bytes smoothed = BytesOf(*dlg.Preview());
        // Each preview is compared with the one just before it, so that smoothing and invert each
        // have to show their own effect.
        EXPECT_NE(smoothed, before);
        Child<QCheckBox>(dlg, "1105")->click();
        EXPECT_TRUE(dlg.m_Hsv.GetInvert());
        EXPECT_TRUE(Child<QCheckBox>(dlg, "1105")->isChecked());
        EXPECT_NE(BytesOf(*dlg.Preview()), smoothed);
        auto* hue = Child<QLineEdit>(dlg, "1052");
        // 500 is above the hue range and is cut to 359.9, slider position 0, without a message
        // box. editingFinished is sent by hand because setText() does not send it.
        hue->setText("500");
        emit hue->editingFinished();
        EXPECT_EQ(hue->text(), "359.90");
        EXPECT_EQ(Child<QSlider>(dlg, "1067")->value(), 0);
        Child<QSlider>(dlg, "1076")->setValue(0); // value to the top
        EXPECT_EQ(Child<QLineEdit>(dlg, "1054")->text(), "  1.00");
        Button(dlg, "Apply &Now")->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dlg.m_bApplyNow, 1);
    EXPECT_NEAR(dlg.m_Hsv.GetHue(), 359.9, 1e-9);
    EXPECT_EQ(dlg.m_Hsv.GetValue(), 1.0);
    EXPECT_EQ(dlg.m_Hsv.GetSmoothing(), 5);
    EXPECT_TRUE(dlg.m_Hsv.GetInvert());
    EXPECT_TRUE(rec.Texts().empty());
}

TEST(HsvSelDlg, MixSettingsEditsTheMixOwnColour)
{
    CDADC original(640, 40);
    Paint(original);
    CMixDlg mix;
    mix.m_iMixType = 12;
    mix.m_iPercentOrig = 50;
    mix.m_uMixSharpness = 50;
    mix.SetupDCs(&original);
    mix.m_Hsv.SetHsv(0, 1, 1);
    // Queues `act` for the selection dialog that the next click opens. `act` is captured by value,
    // since this lambda has returned when the timer fires. Only a visible dialog is taken, and
    // finding none fails the test.
    auto inNested = [](std::function<void(CHsvSelDlg&)> act) {
        QTimer::singleShot(0, [act] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<CHsvSelDlg*>(w); d && d->isVisible()) {
                    act(*d);
                    return;
                }
            ADD_FAILURE() << "no selection dialog";
        });
    };
    const int result = RunModal(mix, [&] {
        QPushButton* hsv = Child<QPushButton>(mix, "1134");
        ASSERT_TRUE(hsv->isEnabled());
        // Cancel there keeps the colour.
        inNested([](CHsvSelDlg& d) {
            // The box is changed before the cancel, so the unchanged mix.m_Hsv shows that the
            // inner dialog's edits count only once it is accepted.
            Child<QCheckBox>(d, "1105")->click();
            d.reject();
        });
        hsv->click();
        EXPECT_FALSE(mix.m_Hsv.GetInvert());
        EXPECT_TRUE(mix.isVisible());
        // Set takes it; the preview works on a copy at most 64 wide.
        inNested([](CHsvSelDlg& d) {
            EXPECT_EQ(d.SmallOriginal()->Width(), 64);
            EXPECT_EQ(Child<QLineEdit>(d, "1052")->text(), "  0.00");
            Child<QCheckBox>(d, "1105")->click();
            Button(d, "&Set")->click();
        });
        hsv->click();
        EXPECT_TRUE(mix.m_Hsv.GetInvert());
        EXPECT_TRUE(mix.isVisible());
        // Apply Now there draws with it at once.
        inNested([](CHsvSelDlg& d) {
            Child<QSlider>(d, "1129")->setValue(5);
            Button(d, "Apply &Now")->click();
        });
        // No button of the mix dialog is pressed after this: Apply Now in the inner dialog accepts
        // both, which is why RunModal returns Accepted.
        hsv->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(mix.m_bApplyNow, 1);
    // Slider position 5 means 7 - 5 = 2. The invert checked next was set in the second round and
    // outlasts the third, which changes only the smoothing.
    EXPECT_EQ(mix.m_Hsv.GetSmoothing(), 2);
    EXPECT_TRUE(mix.m_Hsv.GetInvert());
    EXPECT_EQ(mix.m_Hsv.GetHue(), 0);
}
