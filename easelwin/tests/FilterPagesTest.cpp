// The filter pages used the three ways a person uses them, through their own
// controls: "Image" over the whole picture, a stroke, and "Mask" through the
// user's mask, each one undo step. Where a stroke or the mask asks for the
// full level the pixel is what "Image" makes of it; elsewhere the picture
// stays. Then what the pages add around the library: the 3x3 page's
// borders, divisor and bias, and the 7x7 page's anchor, shift, bias and wrap
// against plain reference loops; stopping with Escape; blending by the
// channel settings.
#include "ChannelForm1.h"
#include "RestrictForm1.h"
#include "FilterPageFixture.h"
#include "Ipl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

// The pixel of a picture's memory row `row`, column x, with the borders of
// the pages: repeated edges or wrap (3x3), black or wrap (7x7).
struct Picture {
    const std::vector<uint8_t>& bytes;
    int width, height, stride;
    int At(int x, int row, int c, bool wrap, bool black) const
    {
        if (wrap) {
            x = (x % width + width) % width;
            row = (row % height + height) % height;
        } else if (black && (x < 0 || x >= width || row < 0 || row >= height)) {
            return 0;
        }
        x = std::clamp(x, 0, width - 1);
        row = std::clamp(row, 0, height - 1);
        return bytes[size_t(row) * size_t(stride) + size_t(x) * 3 + size_t(c)];
    }
};

struct PageCase {
    const char* page;
    const char* list; // the list whose item is chosen
    int item;
    const char* control = nullptr; // a switch or a spin box set to `value`
    int value = 0;
};

class FilterPagesTest : public FilterPageTest {
protected:
    void Choose(const PageCase& c)
    {
        Turn(c.page);
        List(c.list)->setCurrentRow(c.item);
        if (!c.control)
            return;
        if (auto* check = form->NoteTool->findChild<QCheckBox*>(c.control))
            check->setChecked(c.value != 0);
        else
            Control<QSpinBox>(c.control)->setValue(c.value);
    }
    void ExpectWholePicture(const char* wrapSwitch,
                            const std::function<long(const Picture&, int, int, int, bool)>& want);
    std::string Name(const PageCase& c) const
    {
        return std::string(c.page) + " " + List(c.list)->item(c.item)->text().toStdString();
    }
};

TEST_F(FilterPagesTest, WholePictureStrokeAndMaskWithUndo)
{
    const PageCase cases[] = {
        {"PageFilterA", "FilterA_LB1", 2},  // Sharpen: Linear
        {"PageFilterA", "FilterA_LB1", 11}, // Focus: Cl. color
        {"PageFilterA", "FilterA_LB1", 15}, // Durer horizontal: Difference
        {"PageFilterA", "FilterA_LB1", 21}, // Nylon raster: MinMax
        {"PageFilterA", "FilterA_LB1", 22}, // Pencil scratch: ArithBool
        {"PageFilterA", "FilterA_LB1", 4, "FilterA_chk1", 1}, // Emboss horizontal, wrapped
        {"PageFilterB", "FilterB_LB1", 2},  // Sobel 3x3V
        {"PageFilterB", "FilterB_LB1", 7},  // Gauss 5x5
        {"PageFilterB", "FilterB_LB1", 12, "FilterB_ed1", 5}, // Median 5 x 3
        {"PageFilterB", "FilterB_LB1", 17, "FilterB_ed5", 2}, // Open twice
        {"PageConvolve", "Conv_LB1", 0},    // Blur 7x7
        {"PageConvolve", "Conv_LB1", 7},    // Top hat 7x7
        {"PageTwist", "Twist_LB1", 15},     // Rotate colors
        {"PageTwist", "Twist_LB1", 0},      // Average blue channel
        {"PageHisto", "Histo_LB1", 1},      // Eq. channels
        {"PageHisto", "Histo_LB1", 0},      // Eq. luminance
        {"PageHisto", "Histo_LB1", 6},      // Low+ High-
    };
    const std::vector<uint8_t> original = Work();
    for (const PageCase& c : cases) {
        const std::string name = Name(c);
        Choose(c);

        form->AppImage->click();
        const std::vector<uint8_t> whole = Work();
        EXPECT_NE(whole, original) << name;
        EXPECT_EQ(Display(), whole) << name;
        form->Undo();
        ASSERT_EQ(Work(), original) << name;
        ASSERT_EQ(Display(), original) << name;

        Stroke();
        const std::vector<uint8_t> stroked = Work(), mask = StrokeMask();
        EXPECT_EQ(Display(), stroked) << name;
        int full = 0, changed = 0;
        for (size_t i = 0; i < mask.size(); ++i) {
            const size_t o = Offset(i);
            if (mask[i] == 255) {
                ++full;
                for (size_t c3 = 0; c3 < 3; ++c3)
                    ASSERT_EQ(stroked[o + c3], whole[o + c3]) << name << " stroked pixel " << i;
            } else if (mask[i] == 0) {
                for (size_t c3 = 0; c3 < 3; ++c3)
                    ASSERT_EQ(stroked[o + c3], original[o + c3]) << name << " pixel off the stroke " << i;
            }
            changed += std::memcmp(&stroked[o], &original[o], 3) != 0;
        }
        EXPECT_GT(full, 40) << name;
        EXPECT_GT(changed, 0) << name;
        form->Undo();
        ASSERT_EQ(Work(), original) << name;

        MaskRect(10, 25, 5, 30);
        form->AppMask->click();
        const std::vector<uint8_t> masked = Work();
        for (int row = 0; row < form->ImageHeight; ++row)
            for (int x = 0; x < form->ImageWidth; ++x) {
                const size_t o = size_t(row) * size_t(form->RowStride24) + size_t(x) * 3;
                const bool inside = row >= 10 && row < 25 && x >= 5 && x < 30;
                const std::vector<uint8_t>& want = inside ? whole : original;
                ASSERT_EQ(std::memcmp(&masked[o], &want[o], 3), 0) << name << " row " << row << " x " << x;
            }
        form->Undo();
        ASSERT_EQ(Work(), original) << name;
        ASSERT_EQ(Display(), original) << name;
    }
}

TEST_F(FilterPagesTest, RepeatedImagePassesHandThePictureToTheRingAndUndoEachOne)
{
    // The Draw page, the 3x3 page and the pages on the library's frame give
    // the old picture's block to the ring instead of copying it; past the
    // ring's count and back, every undo restores its own picture, and a pass
    // that changes nothing leaves the picture unmodified.
    struct Case {
        PageCase page;
        bool changesEachPass;
    };
    const Case cases[] = {
        {{"PageDraw", "Draw_LB1", 0}, true},
        {{"PageFilterA", "FilterA_LB1", 2}, true}, // Sharpen: Linear
        {{"PageFilterB", "FilterB_LB1", 6}, true}, // Gauss 3x3
        {{"PageConvolve", "Conv_LB1", 0}, true},   // Blur 7x7
        {{"PageTwist", "Twist_LB1", 10}, true},    // Darken
        {{"PageHisto", "Histo_LB1", 5}, false},    // Logarithm
    };
    for (const Case& c : cases) {
        const std::string name = Name(c.page);
        MakePicture();
        Colourful();
        Choose(c.page);
        const int count = form->UndoSlots.Count;
        std::vector<std::vector<uint8_t>> states;
        for (int k = 0; k < count + 2; ++k) {
            states.push_back(Work());
            const uint8_t* block = form->WorkBitmap->Bits8();
            TEaselwinForm::SetColour(form->ForeColor, 0x3C9AE1u + 0x112233u * uint32_t(k));
            form->AppImage->click();
            ASSERT_NE(form->NewestClone(), nullptr) << name << k;
            EXPECT_EQ(form->NewestClone()->imageData, block) << name << " pass " << k << " copied the picture";
            EXPECT_EQ(Display(), Work()) << name << k;
            if (c.changesEachPass) {
                EXPECT_NE(Work(), states.back()) << name << k;
            }
        }
        for (int k = count + 1; k >= 2; --k) {
            form->Undo();
            ASSERT_EQ(Work(), states[size_t(k)]) << name << " undo to " << k;
            ASSERT_EQ(Display(), states[size_t(k)]) << name << " undo to " << k;
        }
        form->Undo();
        EXPECT_EQ(Work(), states[2]) << name << " the ring holds its count";
    }
    // A pass stopped before its first row changes nothing: the picture
    // stays unmodified, measured against the block the ring took; a pass
    // that changes it marks it modified.
    for (const Case& c : cases) {
        const std::string name = Name(c.page);
        MakePicture();
        Choose(c.page);
        ASSERT_FALSE(form->Modified) << name;
        const std::vector<uint8_t> before = Work();
        form->PainterState::Progress = [](int, int) { return true; };
        form->AppImage->click();
        form->PainterState::Progress = nullptr;
        EXPECT_FALSE(form->Modified) << name;
        EXPECT_EQ(Work(), before) << name;
        EXPECT_EQ(Display(), before) << name;
        form->AppImage->click();
        EXPECT_NE(Work(), before) << name;
        EXPECT_TRUE(form->Modified) << name;
    }
}

TEST_F(FilterPagesTest, HandingThePictureToTheRingGivesWhatACopiedSnapshotGives)
{
    // Each page's "Image" once with snapshots that are copies (compressed:
    // the ring cannot take the work copy's block) and once with the block
    // handed over: the same picture, and Undo gives the old one back.
    struct Case {
        const char* page;
        std::function<void()> setUp;
    };
    const Case cases[] = {
        {"PageDraw", [this] { List("Draw_LB1")->setCurrentRow(1); }},                          // XOR
        {"PageFilterA", [this] { List("FilterA_LB1")->setCurrentRow(2); }},                    // Sharpen
        {"PageFilterB", [this] { List("FilterB_LB1")->setCurrentRow(12); }},                   // Median
        {"PageConvolve", [this] { List("Conv_LB1")->setCurrentRow(1); }},                      // Sharpen+ 7x7
        {"PageTwist", [this] { List("Twist_LB1")->setCurrentRow(15); }},                       // Rotate colors
        {"PageHisto", [this] { List("Histo_LB1")->setCurrentRow(1); }},                        // Eq. channels
        {"PageAdjust", [this] { Control<QSlider>("Adjust_trk1")->setValue(60); }},             // reads the old picture
        {"PageColors", [this] { List("Colors_LB1")->setCurrentRow(12); }},                     // Circular
        {"PageShift", [this] { Control<QAbstractButton>("ShiftE")->click(); }},                // the old picture shifted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        MakePicture();
        Turn(c.page);
        c.setUp();
        const std::vector<uint8_t> original = Work();

        const uint8_t* block = form->WorkBitmap->Bits8();
        form->AppImage->click();
        ASSERT_NE(form->NewestClone(), nullptr);
        EXPECT_EQ(form->NewestClone()->imageData, block) << "the picture was copied";
        EXPECT_NE(form->WorkBits, block) << "the work copy still lies over the ring's block";
        const std::vector<uint8_t> handed = Work();
        EXPECT_NE(handed, original);
        EXPECT_EQ(Display(), handed);
        form->Undo();
        ASSERT_EQ(Work(), original);
        ASSERT_EQ(Display(), original);

        form->UndoSlots.UseClones = false;
        form->Modified = false;
        form->AppImage->click();
        EXPECT_EQ(Work(), handed);
        EXPECT_TRUE(form->Modified) << "a changed picture must ask to be saved";
        form->Undo();
        EXPECT_EQ(Work(), original);
        EXPECT_EQ(Display(), original);
    }
}

TEST_F(FilterPagesTest, EscapeKeepsTheRowsDoneAsOneUndoStep)
{
    const std::vector<uint8_t> original = Work();
    const size_t stride = form->WorkBitmap->Stride();
    for (const char* page : {"PageFilterA", "PageFilterB", "PageConvolve", "PageTwist", "PageHisto"}) {
        Turn(page);
        form->PainterState::Progress = [](int row, int) { return row >= 20; };
        form->AppImage->click();
        form->PainterState::Progress = nullptr;
        EXPECT_EQ(Display(), Work()) << page;
        const std::vector<uint8_t> done = Work();
        EXPECT_NE(std::memcmp(&done[5 * stride], &original[5 * stride], stride), 0) << page << ": rows done";
        EXPECT_EQ(std::memcmp(&done[30 * stride], &original[30 * stride], stride), 0) << page << ": rows not reached";
        form->Undo();
        EXPECT_EQ(Work(), original) << page;
    }
}

// With transparency, a channel switched off or a restriction the whole
// picture is blended rather than copied: "Kill blue channel" on the twist
// page (through the frame) and "Blur" on the 3x3 page (its own pass, which
// shifts the two terms apart).
TEST_F(FilterPagesTest, WholePictureBlendsByTheChannelSettings)
{
    const std::vector<uint8_t> original = Work();
    struct Page {
        const char* page;
        const char* list;
        int item;
        bool separateShifts;
    };
    struct Case {
        int transparency; // per cent
        bool blue;
        int restriction;  // 1 with tolerance 255: no pixel passes
    };
    const Page pages[] = {{"PageTwist", "Twist_LB1", 3, false}, {"PageFilterA", "FilterA_LB1", 1, true}};
    const Case cases[] = {{0, true, 0}, {50, true, 0}, {0, false, 0}, {0, true, 1}};
    for (const Page& p : pages) {
        Turn(p.page);
        List(p.list)->setCurrentRow(p.item);
        form->AppImage->click();
        const std::vector<uint8_t> filtered = Work();
        form->Undo();
        for (const Case& c : cases) {
            form->Dialog<TChannelForm>()->TrackTrans->setValue(c.transparency);
            form->Dialog<TChannelForm>()->CBlue->setChecked(c.blue);
            form->Dialog<TRestrictForm>()->RestIndex = c.restriction;
            form->Dialog<TRestrictForm>()->RestEpsilon = 255;
            form->AppImage->click();
            const std::vector<uint8_t> out = Work();
            EXPECT_EQ(Display(), out);
            for (size_t i : {size_t(0), size_t(3 * 17), size_t(30 * form->RowStride24 + 3 * 40)}) {
                const int o = original[i], f = filtered[i], half = 0x200000;
                int want = f;
                if (!c.blue || c.restriction)
                    want = o;
                else if (c.transparency)
                    want = p.separateShifts ? ((f * half) >> 22) + ((o * half) >> 22) : (f * half + o * half) >> 22;
                EXPECT_EQ(out[i], want) << p.page << " transparency " << c.transparency << " blue " << c.blue
                                        << " restriction " << c.restriction << " byte " << i;
            }
            form->Undo();
            ASSERT_EQ(Work(), original);
        }
        form->Dialog<TChannelForm>()->TrackTrans->setValue(0);
        form->Dialog<TChannelForm>()->CBlue->setChecked(true);
        form->Dialog<TRestrictForm>()->RestIndex = 0;
    }
}

// "Image" with the page's "Wrap" off and on, every byte against `want`.
void FilterPagesTest::ExpectWholePicture(const char* wrapSwitch,
                                         const std::function<long(const Picture&, int, int, int, bool)>& want)
{
    const std::vector<uint8_t> original = Work();
    const Picture pic{original, form->ImageWidth, form->ImageHeight, form->RowStride24};
    for (bool wrap : {false, true}) {
        Control<QCheckBox>(wrapSwitch)->setChecked(wrap);
        form->AppImage->click();
        const std::vector<uint8_t> out = Work();
        for (int row = 0; row < form->ImageHeight; ++row)
            for (int x = 0; x < form->ImageWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(out[size_t(row) * size_t(form->RowStride24) + size_t(x) * 3 + size_t(c)],
                              want(pic, x, row, c, wrap))
                        << "wrap " << wrap << " row " << row << " x " << x << " channel " << c;
        form->Undo();
    }
}

TEST_F(FilterPagesTest, ThreeByThreeBordersDivisorAndBiasOverTheWholePicture)
{
    Turn("PageFilterA");
    const int k[9] = {1, -2, 3, 0, 5, -1, 2, 1, -3};
    for (int i = 0; i < 9; ++i)
        Edit(("FilterA_el" + std::to_string(i)).c_str())->setText(QString::number(k[i]));
    Edit("FilterA_ed1")->setText("-9");
    Edit("FilterA_ed2")->setText("-3");
    List("FilterA_LB3")->setCurrentRow(0);
    ExpectWholePicture("FilterA_chk1", [&](const Picture& pic, int x, int row, int c, bool wrap) {
        long sum = 0;
        for (int e = 0; e < 9; ++e)
            sum += long(k[e]) * pic.At(x + e % 3 - 1, row + 1 - e / 3, c, wrap, false);
        return std::clamp(sum / -3 - 9, 0L, 255L);
    });
}

TEST_F(FilterPagesTest, SevenBySevenAnchorShiftBiasAndWrapOverTheWholePicture)
{
    Turn("PageConvolve");
    int k[49];
    for (int i = 0; i < 49; ++i) {
        k[i] = (i * 7) % 11 - 4;
        Edit(("Conv_el" + std::to_string(i)).c_str())->setText(QString::number(k[i]));
    }
    Edit("Conv_ed1")->setText("-20");
    Edit("Conv_ed2")->setText("7"); // in effect 4: a shift by 2
    Control<QSpinBox>("Conv_ed3")->setValue(1);
    Control<QSpinBox>("Conv_ed4")->setValue(5);
    ExpectWholePicture("Conv_chk1", [&](const Picture& pic, int x, int row, int c, bool wrap) {
        long sum = 0;
        // Kernel row r lies r - 5 rows further down the picture as seen.
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 7; ++col)
                sum += long(k[r * 7 + col]) * pic.At(x + col - 1, row - (r - 5), c, wrap, true);
        return std::clamp(std::clamp(sum >> 2, 0L, 255L) - 20, 0L, 255L);
    });
}

} // namespace
