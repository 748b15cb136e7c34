// The gradient table's editor: the blend towards an edited entry, and the
// dialog's bar, selection and colour edits reaching the table the painters use.
#include "CommandsFixture.h"
#include "GradientForm1.h"
#include "Gradientmask.h"

#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace {

using Palette = std::array<ColorSpec, 256>;

std::array<int, 3> Bytes(const ColorSpec& c)
{
    return {c.Bgr[0], c.Bgr[1], c.Bgr[2]};
}

Palette Default()
{
    Palette p{};
    SetDefaultGradient(p);
    return p;
}

TEST(GradientPalette, BlendTowardsAnEntryFollowsItsFallOff)
{
    const Palette old = Default();
    {
        // Entry 0: nothing below; above, entry i keeps i/256 of its colour.
        Palette p = old;
        SetGradientEntry(p, 0, 0xFFFFFF, GradientFall::Linear);
        EXPECT_EQ(Bytes(p[0]), (std::array<int, 3>{255, 255, 255}));
        for (int i : {1, 128, 255})
            for (size_t c = 0; c < 3; ++c) {
                const float b = float(i) / 256.0f;
                EXPECT_EQ(p[size_t(i)].Bgr[c], uint8_t(std::nearbyint((1 - b) * 255.0f + b * float(old[size_t(i)].Bgr[c]))))
                    << i;
            }
        EXPECT_EQ(p[255].Color, uint32_t(p[255].Bgr[2]) | uint32_t(p[255].Bgr[1]) << 8 | uint32_t(p[255].Bgr[0]) << 16);
    }
    {
        // Entry 255 is set exactly; every entry below moves, entry 0 keeps its colour.
        Palette p = old;
        SetGradientEntry(p, 255, 0x00FF00, GradientFall::Linear);
        EXPECT_EQ(Bytes(p[255]), (std::array<int, 3>{0, 255, 0}));
        EXPECT_EQ(p[0], old[0]);
        EXPECT_EQ(Bytes(p[254]), (std::array<int, 3>{0, 254, 0}));
    }
    {
        // A quadratic fall keeps the entries near 0 closer to their old colours.
        Palette lin = old, quad = old;
        SetGradientEntry(lin, 200, 0xFF0000, GradientFall::Linear);
        SetGradientEntry(quad, 200, 0xFF0000, GradientFall::Quadratic);
        EXPECT_EQ(Bytes(lin[200]), Bytes(quad[200]));
        EXPECT_LT(quad[20].Bgr[0], lin[20].Bgr[0]);
        EXPECT_EQ(Bytes(lin[230]), Bytes(quad[230]));
    }
    {
        // Edits add up: each blend starts from the table as it is.
        Palette once = old, twice = old;
        SetGradientEntry(once, 100, 0x0000FF, GradientFall::Linear);
        SetGradientEntry(twice, 100, 0x0000FF, GradientFall::Linear);
        SetGradientEntry(twice, 100, 0x0000FF, GradientFall::Linear);
        EXPECT_NE(Bytes(once[200]), Bytes(twice[200]));
    }
}

class GradientFormTest : public CommandsTest {
protected:
    TGradientForm& Dialog() { return *form->Dialog<TGradientForm>(); }
    // The colour the bar shows at row y, as 0x00BBGGRR.
    uint32_t BarAt(int y)
    {
        const QImage shot = Dialog().GradientBar->grab().toImage();
        const QColor c = shot.pixelColor(10, y * shot.height() / 256);
        return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
    }
};

TEST_F(GradientFormTest, StartsOnTheDefaultTableAndTheBarShowsItTopDown)
{
    const Palette& p = form->GradientPalette;
    EXPECT_EQ(Bytes(p[0]), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(Bytes(p[127]), (std::array<int, 3>{0, 127, 2}));
    EXPECT_EQ(Bytes(p[255]), (std::array<int, 3>{128, 0, 128}));
    EXPECT_EQ(Dialog().GradientTrack->value(), 127);
    EXPECT_EQ(BarAt(0), p[255].Color);
    EXPECT_EQ(BarAt(255), p[0].Color);
    EXPECT_EQ(BarAt(128), p[127].Color);
}

TEST_F(GradientFormTest, BarSliderAndIndexSelectTheSameEntry)
{
    TGradientForm& d = Dialog();
    d.GradientBarMouseDown(0);
    EXPECT_EQ(d.GradientIndex->value(), 255);
    EXPECT_EQ(d.GradientTrack->value(), 255);
    EXPECT_EQ(d.ShapeColour(), form->GradientPalette[255].Color);
    d.GradientBarMouseDown(255);
    EXPECT_EQ(d.GradientIndex->value(), 0);
    EXPECT_EQ(d.ShapeColour(), form->GradientPalette[0].Color);
    d.GradientTrack->setValue(60);
    EXPECT_EQ(d.GradientIndex->value(), 60);
    d.GradientIndex->setValue(90);
    EXPECT_EQ(d.GradientTrack->value(), 90);
    EXPECT_EQ(d.GradientHSV->Color(), form->GradientPalette[90].Color);
}

TEST_F(GradientFormTest, AColourTakenFromTheHsvBoxEditsTheTableAndTheBar)
{
    TGradientForm& d = Dialog();
    d.GradientIndex->setValue(200);
    d.GradientBtn2->setChecked(true);
    Palette expected = form->GradientPalette;
    d.GradientHSV->SetColor(0xFF0000);
    d.GradientHSVDblClick();
    SetGradientEntry(expected, 200, 0xFF0000, GradientFall::Quadratic);
    EXPECT_EQ(form->GradientPalette, expected);
    EXPECT_EQ(BarAt(55), 0xFF0000u);

    // "Default" brings the start table back.
    d.GradientDef->click();
    EXPECT_EQ(form->GradientPalette, Default());
}

} // namespace
