// The Draw page through its own controls: every draw mode, its complement and
// bit shifting, every colour source, "Wrap FH", the Linear Gradient shape and
// the gradient table the program starts with.
#include "CanvasMouse.h"
#include "FormFixture.h"
#include "RestrictForm1.h"

#include <QAction>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>
#include <cstring>

namespace {

class DrawPageTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form->NewImage.Width = 96;
        form->NewImage.Height = 64;
        ASSERT_TRUE(form->NewImageDocument("temp_picture.bmp"));
        SetColour(form->ForeColor, 0x3C9AE1); // red E1, green 9A, blue 3C
        SetColour(form->BackColor, 0x5A1E0F);
    }
    static void SetColour(ColorSpec& spec, uint32_t colour) { TEaselwinForm::SetColour(spec, colour); }
    // Every byte value turns up in every channel somewhere.
    void Colourful()
    {
        for (int row = 0; row < form->ImageHeight; ++row) {
            uint8_t* p = form->WorkBitmap->Row(row);
            for (int x = 0; x < form->ImageWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    p[x * 3 + c] = uint8_t(x * 5 + row * 11 + c * 83 + (x * row) % 7);
        }
        form->RestoreImage();
    }
    void CheckShape(const char* item)
    {
        for (QAction* a : form->PMenu12->actions())
            if (a->objectName() == item)
                a->trigger();
    }
    static void ExpectAllDifferent(const std::vector<std::vector<uint8_t>>& results, const std::vector<QString>& names)
    {
        for (size_t i = 0; i < results.size(); ++i)
            for (size_t j = i + 1; j < results.size(); ++j)
                EXPECT_NE(results[i], results[j]) << names[i].toStdString() << " and " << names[j].toStdString();
    }
};

TEST_F(DrawPageTest, EveryModeAndItsSwitchesGiveTheirOwnResult)
{
    auto* modes = Control<QListWidget>("Draw_LB1");
    auto* complement = Control<QRadioButton>("Draw_rbt1");
    auto* bits = Control<QSpinBox>("Draw_ed1");
    ASSERT_EQ(modes->count(), 21);
    struct Case {
        int mode;
        bool complement;
        int bits;
    };
    std::vector<Case> cases;
    for (int m = 0; m < 21; ++m)
        cases.push_back({m, false, 0});
    cases.push_back({1, true, 0});  // XOR of the complemented picture
    cases.push_back({1, false, 2}); // XOR of the picture shifted up by two bits
    cases.push_back({1, false, -3});

    Colourful();
    const std::vector<uint8_t> original = Work();
    std::vector<std::vector<uint8_t>> results;
    std::vector<QString> names;
    for (const Case& c : cases) {
        Colourful();
        modes->setCurrentRow(c.mode);
        // The switch turns on and off with clicks of its own.
        if (complement->isChecked() != c.complement)
            complement->click();
        ASSERT_EQ(complement->isChecked(), c.complement);
        bits->setValue(c.bits);
        form->AppImage->click();
        const QString name = modes->item(c.mode)->text() + (c.complement ? " complement" : "") +
                             (c.bits ? QString(" bits %1").arg(c.bits) : QString());
        EXPECT_NE(Work(), original) << name.toStdString();
        EXPECT_EQ(Display(), Work()) << name.toStdString();
        results.push_back(Work());
        names.push_back(name);
    }
    ExpectAllDifferent(results, names);

    // The page's choices reach the painter as they read: Normal paints the
    // foreground, XOR combines it with the pixel as the switches say.
    const uint8_t fore[3] = {0x3C, 0x9A, 0xE1};
    for (size_t k : {size_t(0), size_t(1), size_t(21), size_t(22), size_t(23)}) {
        const Case& c = cases[k];
        for (size_t i : {size_t(0), size_t(3 * 37 + 1), original.size() - 2}) {
            uint32_t v = original[i];
            if (c.complement)
                v = ~v & 0xFF;
            v = c.bits > 0 ? (v << c.bits) & 0xFF : v >> -c.bits;
            const uint8_t want = c.mode == 0 ? fore[i % 3] : uint8_t(v ^ fore[i % 3]);
            // 96 pixels make rows without padding: byte i is channel i % 3.
            EXPECT_EQ(results[k][i], want) << names[k].toStdString() << " byte " << i;
        }
    }
}

TEST_F(DrawPageTest, EscapeDuringImageKeepsTheRowsDoneAsOneUndoStep)
{
    Colourful();
    const std::vector<uint8_t> original = Work();
    form->PainterState::Progress = [](int row, int) { return row == 20; };
    form->AppImage->click();
    // What the screen shows is what Save writes.
    EXPECT_EQ(Display(), Work());
    EXPECT_NE(Work(), original);
    EXPECT_EQ(form->WorkBitmap->Row(30)[0], original[30 * form->WorkBitmap->Stride()]) << "rows not reached";
    form->Undo();
    EXPECT_EQ(Work(), original);
    EXPECT_EQ(Display(), original);
}

TEST_F(DrawPageTest, ImageLeavesTheWorkCopyAsTheScreenShowsIt)
{
    // Rows with padding, the restriction off and on (the largest channel above
    // 200: some of the pixels), run through and stopped: the work copy is
    // the display byte for byte, the rows not reached are the old picture,
    // and Undo gives the old picture back to both.
    form->NewImage.Width = 151;
    form->NewImage.Height = 40;
    ASSERT_TRUE(form->NewImageDocument("temp_picture.bmp"));
    ASSERT_NE(form->WorkBitmap->Stride(), size_t(151 * 3));
    struct Case {
        int restriction;
        int stopRow; // -1: runs to the end
    };
    const Case cases[] = {{0, -1}, {1, -1}, {0, 13}, {1, 29}};
    std::vector<std::vector<uint8_t>> results;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "restriction " << c.restriction << " stop " << c.stopRow);
        Colourful();
        form->Modified = false;
        const std::vector<uint8_t> original = Work();
        form->Dialog<TRestrictForm>()->RestIndex = c.restriction;
        form->Dialog<TRestrictForm>()->RestEpsilon = 200;
        form->PainterState::Progress = [stop = c.stopRow](int row, int total) { return row < total && row == stop; };
        const uint8_t* block = form->WorkBitmap->Bits8();
        form->AppImage->click();
        form->PainterState::Progress = nullptr;
        ASSERT_NE(form->NewestClone(), nullptr);
        EXPECT_EQ(form->NewestClone()->imageData, block) << "the old picture went to the ring";
        EXPECT_EQ(Display(), Work());
        EXPECT_NE(Work(), original);
        EXPECT_TRUE(form->Modified);
        if (c.stopRow >= 0) {
            const size_t reached = size_t(c.stopRow) * form->WorkBitmap->Stride();
            EXPECT_TRUE(std::equal(original.begin() + std::ptrdiff_t(reached), original.end(),
                                   Work().begin() + std::ptrdiff_t(reached)));
        }
        results.push_back(Work());
        form->Undo();
        EXPECT_EQ(Work(), original);
        EXPECT_EQ(Display(), original);
    }
    EXPECT_NE(results[0], results[1]) << "the restriction kept some pixels";
    form->Dialog<TRestrictForm>()->RestIndex = 0;
}

TEST_F(DrawPageTest, EveryColourSourceGivesItsOwnResult)
{
    auto* sources = Control<QListWidget>("Draw_LB2");
    ASSERT_EQ(sources->count(), 6);
    // A soft brush, so that the plain and the solid sources differ where the
    // dab fades.
    form->Brush.BrushType = 1;
    form->Brush.PenSize = 14;
    form->Brush.PlainBrush = false;
    form->Brush.FalloffStep = PainterState::FallOff(14, 100);
    std::vector<std::vector<uint8_t>> results;
    std::vector<QString> names;
    for (int s = 0; s < 6; ++s) {
        Colourful();
        const std::vector<uint8_t> before = Work();
        sources->setCurrentRow(s);
        CanvasMouse{*form}.Drag({{10, 30}, {40, 30}, {80, 34}});
        EXPECT_NE(Work(), before) << sources->item(s)->text().toStdString();
        results.push_back(Work());
        names.push_back(sources->item(s)->text());
    }
    ExpectAllDifferent(results, names);
}

TEST_F(DrawPageTest, WrapSwitchRepeatsAStrokeThatLeavesThePicture)
{
    auto* wrap = Control<QCheckBox>("Draw_chk1");
    form->Brush.BrushType = 2;
    form->Brush.PenSize = 4;
    form->Brush.Step = 1;
    for (bool on : {false, true}) {
        Colourful();
        const std::vector<uint8_t> before = Work();
        wrap->setChecked(on);
        CanvasMouse{*form}.Drag({{12, 20}, {6, 20}, {-10, 20}});
        const uint8_t* right = form->WorkBitmap->ViewRow(20) + (form->ImageWidth - 5) * 3;
        const uint8_t* ground = before.data() + (form->ImageHeight - 1 - 20) * form->WorkBitmap->Stride() +
                                (form->ImageWidth - 5) * 3;
        EXPECT_EQ(std::memcmp(right, ground, 3) != 0, on) << "wrap " << on;
    }
}

TEST_F(DrawPageTest, LinearGradientShapeFadesInAlongTheDrag)
{
    // White paint over black, Normal: the painted value is the mask level.
    form->NewImage.BackgroundIndex = 1;
    ASSERT_TRUE(form->NewImageDocument("temp_picture.bmp"));
    SetColour(form->ForeColor, 0xFFFFFF);
    form->Brush.BrushCapacity = PainterState::Capacity;
    CheckShape("P12GradL");
    CanvasMouse{*form}.Drag({{20, 10}, {60, 10}, {70, 10}});
    const dib::Dib& d = *form->WorkBitmap;
    for (int y : {0, 30, 63}) {
        const uint8_t* row = d.ViewRow(y);
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(row[x * 3], 0) << "behind the start, at " << x << "," << y;
        for (int x = 21; x < 70; ++x)
            ASSERT_GT(row[x * 3], row[(x - 1) * 3]) << "rising along the drag, at " << x << "," << y;
        for (int x = 70; x < d.Width(); ++x)
            ASSERT_EQ(row[x * 3], 255) << "full from the end on, at " << x << "," << y;
    }
    EXPECT_EQ(Display(), Work());
}

TEST_F(DrawPageTest, StartsWithTheDefaultGradientTable)
{
    const auto& g = form->GradientPalette;
    const std::array<uint8_t, 4> want[3] = {{0, 0, 255, 0}, {0, 127, 2, 0}, {128, 0, 128, 0}};
    EXPECT_EQ(g[0].Bgr, want[0]);
    EXPECT_EQ(g[127].Bgr, want[1]);
    EXPECT_EQ(g[255].Bgr, want[2]);
    // The closed form of the two blends, and each colour word follows its bytes.
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const int b = i <= 127 ? 0 : i - 127;
        const int gr = i <= 127 ? i : int(std::nearbyint(127.0f - 0.9921875f * float(i - 127)));
        const int r = i <= 127 ? int(std::nearbyint(255.0f - 1.9921875f * float(i)))
                               : int(std::nearbyint(2.0f + 0.984375f * float(i - 127)));
        EXPECT_EQ(g[size_t(i)].Bgr[0], b);
        EXPECT_EQ(g[size_t(i)].Bgr[1], gr);
        EXPECT_EQ(g[size_t(i)].Bgr[2], r);
        EXPECT_EQ(g[size_t(i)].Color, uint32_t(r | gr << 8 | b << 16));
    }
}

} // namespace
