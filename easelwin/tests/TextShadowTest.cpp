// The text tool's mask (aliased, super-sampled, turned) and font words, and
// the drop shadow: its dialog's record and the shadow cast behind what an
// operation painted.
#include "Dib.h"
#include "Imagemover.h"
#include "ShadowForm1.h"
#include "StrokeTestSupport.h"
#include "TextForm1.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

QFont TestFont()
{
    QFont f("Liberation Sans");
    f.setPixelSize(20);
    return f;
}

std::set<int> Levels(const dib::Dib& d)
{
    std::set<int> seen;
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x)
            seen.insert(d.Row(y)[x]);
    return seen;
}

TEST(TextTool, FontDescriptionNamesOneWeightWordAndTheExtras)
{
    struct Case {
        bool bold, italic, underline, strike;
        const char* words;
    };
    const Case cases[] = {{false, false, false, false, "regular "},
                          {true, false, false, false, "bold "},
                          {false, true, false, false, "italic "},
                          {true, true, true, false, "bold italic underlined "},
                          {false, false, true, true, "regular underlined strikeout "}};
    for (const Case& c : cases) {
        FontSpec s;
        s.Name = "Tahoma";
        s.Size = 12;
        s.Bold = c.bold, s.Italic = c.italic, s.Underline = c.underline, s.StrikeOut = c.strike;
        EXPECT_EQ(FontDescription(s), QString("Font:  Tahoma - ") + c.words + " - 12");
        EXPECT_EQ(SpecOf(FontOf(s)).Bold, c.bold);
    }
}

TEST(TextTool, AliasedMaskIsTwoLevelAndSuperSamplingAddsGreys)
{
    dib::Dib aliased, smooth;
    bool failed = true;
    ASSERT_TRUE(RenderTextMask(" Easel ", TestFont(), 0, false, 0, aliased, failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(Levels(aliased), (std::set<int>{0, 255}));
    ASSERT_TRUE(RenderTextMask(" Easel ", TestFont(), 3, false, 0, smooth, failed));
    EXPECT_EQ(smooth.Width(), aliased.Width());
    EXPECT_EQ(smooth.Height(), aliased.Height());
    EXPECT_GT(Levels(smooth).size(), 4u);

    // A blank text is its two added spaces: a box that paints nothing.
    dib::Dib blank;
    ASSERT_TRUE(RenderTextMask("  ", TestFont(), 0, false, 0, blank, failed));
    EXPECT_GT(blank.Width(), 0);
    EXPECT_EQ(Levels(blank), std::set<int>{0});
}

TEST(TextTool, TurnedTextSitsInASquareOfTheDiagonalAndAngleZeroKeepsTheBox)
{
    dib::Dib flat, turned, zero;
    bool failed = false;
    ASSERT_TRUE(RenderTextMask(" Easel ", TestFont(), 0, false, 0, flat, failed));
    ASSERT_TRUE(RenderTextMask(" Easel ", TestFont(), 0, true, 0, zero, failed));
    EXPECT_EQ(zero.Width(), flat.Width());
    ASSERT_TRUE(RenderTextMask(" Easel ", TestFont(), 0, true, 90, turned, failed));
    EXPECT_FALSE(failed);
    const double w = flat.Width(), h = flat.Height();
    const int side = int(2 * (1.1 * 0.5 * std::sqrt(w * w + h * h)));
    EXPECT_EQ(turned.Width(), side);
    EXPECT_EQ(turned.Height(), side);
    // Standing upright: the ink spans more rows than columns.
    int top = side, bottom = -1, left = side, right = -1;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (turned.ViewRow(y)[x] > 128) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0);
    EXPECT_GT(bottom - top, 2 * (right - left));
}

struct ShadowRig : StrokeRig {
    ShadowRig() : StrokeRig(20, 16, {255, 255, 255})
    {
        // What the operation painted: a 4 x 3 block, levels 255, at columns 5..8, rows 6..8.
        level.FillIndex(0);
        for (int r = 6; r < 9; ++r)
            for (int x = 5; x < 9; ++x) {
                level.Row(r)[x] = 255;
                uint8_t* p = display.Pixel24(x, r);
                p[0] = 0, p[1] = 0, p[2] = 255;
            }
        engine.ChangedColFrom = 5, engine.ChangedColTo = 9, engine.ChangedRowFrom = 6, engine.ChangedRowTo = 9;
        MGL_makeCurrentDC(nullptr);
    }
    bool White(int x, int r) const
    {
        const uint8_t* p = display.Row(r) + size_t(x) * 3;
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
};

TEST(DropShadow, OffsetMovesTheStrokesAlphaRightAndDownBehindIt)
{
    ShadowRig rig;
    ShadowSettings s;
    s.ShadowType = 1;
    s.ShadowDX = 4, s.ShadowDY = 4;
    CompositeShadow(rig.engine, s, rig.engine.DisplayImage.get());
    // 4 right and 4 down on the screen: rows 2..4 bottom-up, columns 9..12.
    for (int r = 2; r < 5; ++r)
        for (int x = 9; x < 13; ++x)
            EXPECT_EQ(rig.display.Row(r)[3 * x + 2], 0) << x << "," << r;
    EXPECT_TRUE(rig.White(13, 3));
    EXPECT_TRUE(rig.White(9, 5));
    EXPECT_EQ(rig.display.Row(7)[3 * 6 + 2], 255); // the stroke stays over its shadow
}

TEST(DropShadow, CapacityZeroCastsNothingAndTheEdgeClipsTheShadow)
{
    ShadowRig rig;
    ShadowSettings s;
    s.ShadowType = 1;
    s.ShadowCapacity = 0;
    const std::vector<uint8_t> before(rig.display.Bits8(), rig.display.Bits8() + rig.display.ByteSize());
    CompositeShadow(rig.engine, s, rig.engine.DisplayImage.get());
    EXPECT_EQ(std::vector<uint8_t>(rig.display.Bits8(), rig.display.Bits8() + rig.display.ByteSize()), before);

    s.ShadowCapacity = 100;
    s.ShadowDX = -7, s.ShadowDY = 0; // two columns fall off the left edge
    CompositeShadow(rig.engine, s, rig.engine.DisplayImage.get());
    EXPECT_EQ(rig.display.Row(7)[3 * 0 + 2], 0);
    EXPECT_EQ(rig.display.Row(7)[3 * 1 + 2], 0);
    EXPECT_TRUE(rig.White(2, 7));
}

TEST(DropShadow, DialogWritesItsRecordOnOkAndDefaultPutsItBack)
{
    TShadowForm form;
    TShadowForm* dialog = &form;
    dialog->ShDrop->setChecked(true);
    dialog->X_track->setValue(-12);
    EXPECT_EQ(dialog->XEdit->value(), -12);
    dialog->QpctEdit->setValue(40);
    EXPECT_EQ(dialog->Qpct_track->value(), 40);
    dialog->SetShadowColour(0x203040);
    dialog->OK_btn->click();
    EXPECT_EQ(dialog->Settings.ShadowType, 1);
    EXPECT_EQ(dialog->Settings.ShadowDX, -12);
    EXPECT_EQ(dialog->Settings.ShadowCapacity, 40);
    EXPECT_EQ(dialog->Settings.ShadowBgr[0], 0x20);
    EXPECT_EQ(dialog->Settings.ShadowBgr[2], 0x40);
    dialog->Default_btn->click();
    EXPECT_EQ(dialog->Settings.ShadowType, 0);
    EXPECT_TRUE(dialog->ShNOP->isChecked());
    EXPECT_EQ(dialog->XEdit->value(), 4);
}

} // namespace
