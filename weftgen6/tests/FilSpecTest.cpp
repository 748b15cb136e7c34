/*
 * Checks an effect specification from refusal to drawing: which effect numbers it turns down and
 * with what message, how its name table and parameter records are laid out, how the wizard picks
 * settings at random, and how effect 4 is checked, drawn and edited in its dialog. Random choices
 * are tested by replay: a test seeds the shared generator, makes the call, seeds it again with the
 * same number and repeats the expected draws by hand. The number and order of draws therefore
 * matter as much as the values. Refusals are read back from RecordedBoxes, which gathers message
 * texts in the order they were raised.
 */
#include "FilSpec.h"
#include "ColorTVDlg.h"
#include "Log.h"
#include "Mosaic.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QSlider>
#include <QTimer>
#include <cstring>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Replays the rule's draws from `seed`; the number of draws it takes.
int DrawsUntil(uint32_t seed, const int usage[NUM_XFORMS], int least)
{
    // Reseeding puts the generator where the tested call found it, and on return it stands just
    // past the matching draw, so the caller can compare the next raw value.
    SeedRandom(seed);
    for (int draws = 1;; ++draws)
        if (draws > 5000 || usage[RandomInt(0, 49)] == least)
            return draws;
}

} // namespace

TEST(FilSpec, NewSpecIsNullAndRefusesToCheckOrDraw)
{
    CFilSpec spec;
    EXPECT_EQ(spec.GetType(), NULLFILTER);
    EXPECT_EQ(spec.m_bWizardChoosesAll, 1);
    EXPECT_EQ(spec.m_iSeed, 0);
    RecordedBoxes rec;
    EXPECT_FALSE(spec.GoodParams({10, 10}));
    EXPECT_EQ(rec.Texts(), std::vector<std::string>{"CFilSpec::Effect 50 not\n(yet) supported, ::GoodParams"});
    CDADC a(4, 4), b(4, 4), c(4, 4);
    spec.SetDCs(&a, &b, &c);
    EXPECT_FALSE(spec.Apply());
    EXPECT_EQ(rec.Texts().size(), 1u); // the null effect draws nothing, silently
    EXPECT_FALSE(OpenChooseParams(spec));
    EXPECT_EQ(rec.Texts().back(), "CFilSpec::OCP, Xforms 50 not\n(yet) supported");
}

TEST(FilSpec, OutOfRangeAndPendingEffectsAreRefused)
{
    RecordedBoxes rec;
    CDADC a(4, 4), b(4, 4), c(4, 4);
    // An effect whose generator has not come yet is refused like a number
    // outside the table (once every effect is built, 50's neighbour stands in).
    int pending = 51;
    // Counting down leaves the lowest unavailable number in `pending`; if none is unavailable it
    // keeps 51.
    for (int i = NUM_XFORMS - 1; i >= 0; --i)
        if (!XformAvailable(i))
            pending = i;
    // Each type raises three boxes, in the order Apply, GoodParams, AutoChooseParams. Texts 0 to 2
    // thus belong to -3, 3 to 5 to `pending` and 6 to 8 to 51, which is what the indices below
    // rely on.
    for (int type : {-3, pending, 51, 1000000}) {
        CFilSpec spec;
        spec.SetType(type);
        spec.SetDCs(&a, &b, &c);
        EXPECT_FALSE(spec.Apply());
        EXPECT_FALSE(spec.GoodParams({4, 4}));
        spec.AutoChooseParams(&c);
        // A refused choice of parameters must not swap in another effect: the type stays as it was
        // set.
        EXPECT_EQ(spec.GetType(), type);
    }
    const auto texts = rec.Texts();
    EXPECT_EQ(texts[0], "FI:Xform -3,? not \n(yet) supported");
    EXPECT_EQ(texts[3], FormatText("FI:Xform %d,%s not \n(yet) supported", pending, GetXformName(pending)));
    EXPECT_EQ(texts[6], "FI:Xform 51,? not \n(yet) supported");
    EXPECT_EQ(texts[2], "ACP::Xform -3 not\n(yet) supported");
}

TEST(FilSpec, NameTableAndPlainCopies)
{
    EXPECT_STREQ(GetXformName(0), "Banya");
    EXPECT_STREQ(GetXformName(27), "Mosaic");
    EXPECT_STREQ(GetXformName(49), "Wood");
    EXPECT_STREQ(GetXformName(50), "Null");
    EXPECT_STREQ(GetXformName(-1), "?");
    EXPECT_STREQ(GetXformName(51), "?");
    // Number 50 has a name but no table entry, so code that fetches the info has to allow for null
    // there.
    EXPECT_EQ(GetXformInfo(50), nullptr);
    EXPECT_EQ(GetXformInfo(48)->autoArg, AutoArg::NoRandomChoice);
    EXPECT_STREQ(GetXformInfo(38)->dialogTitle, "Aerial View Settings");
    std::set<std::string> names;
    for (int i = 0; i < NUM_XFORMS; ++i)
        names.insert(GetXformName(i));
    // A set drops duplicates, so 50 entries prove that no two effects share a name.
    EXPECT_EQ(names.size(), 50u);

    CFilSpec a;
    a.m_iSeed = 1234;
    a.m_Mix.m_iMixType = 7;
    a.m_Hsv.SetHsv(120, 0.5, 0.5);
    RecordOf<4>(a).m_iPixelSize = 21;
    *a.WizardFlag(17) = 0;
    CFilSpec b;
    EXPECT_EQ(RecordOf<4>(b).m_iPixelSize, 19); // built with its defaults
    // The spec must survive a bytewise copy, parameter records and colours included. The cast to
    // void* tells the compiler that overwriting a class object this way is intended.
    std::memcpy(static_cast<void*>(&b), &a, sizeof a);
    EXPECT_EQ(b.m_iSeed, 1234);
    EXPECT_EQ(b.m_Mix.m_iMixType, 7);
    EXPECT_EQ(b.m_Hsv.GetHue(), 120);
    EXPECT_EQ(RecordOf<4>(b).m_iPixelSize, 21);
    EXPECT_EQ(*b.WizardFlag(17), 0);
    const CFilSpec c = b;
    EXPECT_EQ(RecordOf<4>(c).m_iPixelSize, 21);
}

// The records are built, and read back from stored ideas, in their fixed
// member order; the list the construction walks must be that order.
TEST(FilSpec, RecordSlotsFollowTheMemberOrder)
{
    CFilSpec spec;
    std::vector<const unsigned char*> at;
    // The fold visits the member pointers of kXformRecords in list order and notes where each
    // record's bytes begin inside this one spec.
    std::apply([&](auto... member) { (at.push_back((spec.*member).m_bytes), ...); }, kXformRecords);
    ASSERT_EQ(at.size(), size_t(NUM_XFORMS));
    // Strictly rising addresses mean the list has the same order as the members, with no record
    // named twice.
    for (size_t i = 1; i < at.size(); ++i)
        EXPECT_LT(at[i - 1], at[i]) << i;
    // The typed view of a record and its wizard flag both start at the first byte of the slot, so
    // moving the flag away from the front of a record would break WizardFlag.
    EXPECT_EQ(static_cast<const void*>(&RecordOf<4>(spec)), static_cast<const void*>(spec.m_ColorTV.m_bytes));
    EXPECT_EQ(static_cast<const void*>(&RecordOf<27>(spec)), static_cast<const void*>(spec.m_Mosaic.m_bytes));
    EXPECT_EQ(static_cast<const void*>(spec.WizardFlag(38)), static_cast<const void*>(spec.m_ReliefMap.m_bytes));
}

TEST(FilSpec, LeastUsedTypeWithCountedDraws)
{
    CFilSpec spec;
    int usage[NUM_XFORMS] = {};
    // A huge count keeps these five from being the least used, so the wizard does not land on
    // them.
    for (int i : {8, 9, 25, 34, 48})
        usage[i] = 1000000;
    for (uint32_t seed = 1; seed < 50; ++seed) {
        SeedRandom(seed);
        const int k = spec.ChooseLeastUsedType(usage);
        // With zeros in the table the least count is 0, and the type returned must have it.
        EXPECT_EQ(usage[k], 0);
        // The generator stands exactly after the draws the rule takes.
        const int next = RandomRaw();
        EXPECT_GE(DrawsUntil(seed, usage, 0), 1);
        // Equal raw values show that the rule used up exactly as many draws as the replay; one
        // draw more or less would shift everything chosen after the effect.
        EXPECT_EQ(RandomRaw(), next);
    }
    int one[NUM_XFORMS];
    for (int& u : one)
        u = 5;
    // Only number 17 has the least count, 2 against 5 elsewhere, so the search has to go on
    // drawing until it hits 17.
    one[17] = 2;
    SeedRandom(99);
    EXPECT_EQ(spec.ChooseLeastUsedType(one), 17);
    // With every count at 1000000 no draw is accepted, and the search ends by its limit: the
    // result is the 5001st draw, which the loop below reaches by overwriting `expected` each time.
    int full[NUM_XFORMS];
    for (int& u : full)
        u = 1000000;
    SeedRandom(7);
    const int last = spec.ChooseLeastUsedType(full);
    SeedRandom(7);
    int expected = 0;
    for (int i = 0; i < 5001; ++i)
        expected = RandomInt(0, 49);
    EXPECT_EQ(last, expected);
}

TEST(FilSpec, WizardChoosesAndFlags)
{
    int usage[NUM_XFORMS] = {};
    CFilSpec spec;
    spec.m_Hsv.SetHsv(200, 1, 1);
    *spec.WizardFlag(38) = 0;
    // With `true` the mix is not drawn but set to fixed values (type 9, 80 percent, sharpness 48),
    // while a cleared wizard flag and an old hue are reset.
    spec.WizardChooses(usage, true);
    EXPECT_EQ(spec.m_Mix.m_iMixType, 9);
    EXPECT_EQ(spec.m_Mix.m_iPercentOrig, 80);
    EXPECT_EQ(spec.m_Mix.m_iMixSharpness, 48);
    EXPECT_EQ(*spec.WizardFlag(38), 1);
    EXPECT_EQ(spec.m_Hsv.GetHue(), 0);
    *spec.WizardFlag(0) = 0;
    // The argument lands in the wizard-all flag only: the records' own flags come out as 1 even
    // when 0 is passed.
    spec.SetAllWizardFlags(0);
    EXPECT_EQ(spec.m_bWizardChoosesAll, 0);
    EXPECT_EQ(*spec.WizardFlag(0), 1);
    EXPECT_EQ(*spec.WizardFlag(49), 1);
    // Invert is the last draw: above 80 of RandomInt(0, 100).
    int inverted = 0;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SeedRandom(seed);
        spec.WizardChooses(usage, true);
        const bool inv = spec.m_Hsv.GetInvert();
        inverted += inv;
        SeedRandom(seed);
        // Repeating the effect choice uses up the draws that come before the invert draw, so the
        // next RandomInt is the one that decided `inv`.
        spec.ChooseLeastUsedType(usage);
        EXPECT_EQ(inv, RandomInt(0, 100) > 80);
    }
    // 81 to 100 are 20 of 101 values, so about 59 of 300 seeds should invert; the bounds leave
    // wide room around that.
    EXPECT_GT(inverted, 20);
    EXPECT_LT(inverted, 110);
    RecordedBoxes rec;
    spec.AutoChooseParams(nullptr);
    EXPECT_EQ(rec.Texts().back(), "No original image approach");
}

TEST(FilSpec, WizardDrawsEffectThenMixThenInvertInThatOrder)
{
    int usage[NUM_XFORMS];
    for (int& u : usage)
        u = 3;
    for (int i : {8, 9, 25, 34, 48})
        usage[i] = 1000000;
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        CFilSpec spec;
        spec.m_Mix.m_Hsv.SetHsv(40, 1, 1); // the mix's own colour is never the wizard's
        SeedRandom(seed);
        spec.WizardChooses(usage, false);
        // One raw draw taken right after the call serves as a mark of the generator's position,
        // compared with the replay below.
        const int after = RandomRaw();

        CFilSpec replay;
        SeedRandom(seed);
        const int type = replay.ChooseLeastUsedType(usage);
        MixParams mix;
        // The mix draws depend on the effect already chosen, so the replay must pick the type
        // first.
        mix.AutoChoose(type);
        const bool invert = RandomInt(0, 100) > 80;
        EXPECT_EQ(RandomRaw(), after) << seed; // no draw more, none less
        EXPECT_EQ(spec.GetType(), type);
        // The least count is 3 here, not 0: the rule looks for the smallest count present, not for
        // unused effects.
        EXPECT_EQ(usage[type], 3);
        EXPECT_EQ(spec.m_Mix.m_iMixType, mix.m_iMixType);
        EXPECT_EQ(spec.m_Mix.m_iPercentOrig, mix.m_iPercentOrig);
        EXPECT_EQ(spec.m_Mix.m_iMixSharpness, mix.m_iMixSharpness);
        EXPECT_EQ(spec.m_Mix.m_Hsv.GetHue(), 40);
        EXPECT_EQ(spec.m_Hsv.GetInvert(), invert);
        EXPECT_EQ(spec.m_bWizardChoosesAll, 1);
    }
}

TEST(FilSpec, ColorTvIsCheckedChosenSetAndDrawn)
{
    EXPECT_TRUE(XformAvailable(4));
    EXPECT_FALSE(XformAvailable(50) || XformAvailable(-1) || XformAvailable(51));
    RecordedBoxes rec;
    CFilSpec spec;
    spec.SetType(4);
    RecordOf<4>(spec).m_iPixelSize = 99;
    EXPECT_TRUE(spec.GoodParams({10, 10}));
    // An excessive pixel size is corrected, not refused: 99 becomes 36, the largest value the
    // wizard can draw (3 × 12), and GoodParams still returns true.
    EXPECT_EQ(RecordOf<4>(spec).m_iPixelSize, 36);
    // The record's wizard flag decides whether its parameters are drawn.
    CDADC original(6, 6), drawing(6, 6), view(6, 6);
    // Wizard-all has to be off here, so that the record's own flag is what decides.
    spec.m_bWizardChoosesAll = 0;
    RecordOf<4>(spec).m_iWizardChooses = 0;
    spec.AutoChooseParams(&original);
    EXPECT_EQ(RecordOf<4>(spec).m_iPixelSize, 36);
    SeedRandom(5);
    RecordOf<4>(spec).m_iWizardChooses = 1;
    spec.AutoChooseParams(&original);
    SeedRandom(5);
    EXPECT_EQ(RecordOf<4>(spec).m_iPixelSize, 3 * RandomInt(1, 12));
    // An all-white original has every channel at 255, so any stripe colour can show at full
    // strength.
    std::memset(original.Bits(), 0xFF, original.ImageBytes());
    // Size 3 makes each of the three stripes one pixel wide, which puts red, green and blue at x =
    // 0, 1 and 2.
    RecordOf<4>(spec).m_iPixelSize = 3;
    spec.SetDCs(&view, &drawing, &original);
    spec.Context().progress = nullptr;
    // The abort flag is shared by the whole program; a value left over from elsewhere could stop
    // the drawing.
    AbortFlag() = 0;
    EXPECT_TRUE(spec.Apply());
    // Row 5 is the last of the six stored rows. Bytes run blue, green, red, so red of x = 0 is
    // byte 2, green of x = 1 is byte 4 and blue of x = 2 is byte 6.
    const uint8_t* top = drawing.Bits() + size_t(drawing.RowBytes()) * 5;
    EXPECT_EQ(top[2], 255); // red stripe at x = 0
    EXPECT_EQ(top[3 + 1], 255); // green at x = 1
    EXPECT_EQ(top[6], 255); // blue at x = 2
    EXPECT_TRUE(rec.Texts().empty());

    // The settings dialog: OK with the wizard cleared clears wizard-all.
    spec.m_bWizardChoosesAll = 1;
    // Queued before the dialog opens, because OpenChooseParams blocks in the modal loop; the timer
    // fires inside that loop and works the dialog from there.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<CColorTVDlg*>(QApplication::activeModalWidget())) {
            d->WizardBox()->click();
            d->Slider()->setValue(4);
            d->OnOK();
        }
    });
    EXPECT_TRUE(OpenChooseParams(spec));
    // Slider position 4 stands for a pixel size of 3 × 4 = 12.
    EXPECT_EQ(RecordOf<4>(spec).m_iPixelSize, 12);
    EXPECT_EQ(RecordOf<4>(spec).m_iWizardChooses, 0);
    EXPECT_EQ(spec.m_bWizardChoosesAll, 0);
}
