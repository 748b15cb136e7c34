// The main window keeps its settings between runs: what is changed through
// the dialogs comes back after closing and starting again.
#include "ChannelForm1.h"
#include "FormFixture.h"
#include "ImageView.h"
#include "RestrictForm1.h"
#include "Ruler.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QRadioButton>
#include <QSlider>

namespace {

// Answers the next modal restrictions dialog with a rule and epsilon.
void AnswerRestrictions(int rule, int epsilon, bool& answered, int triesLeft = 200)
{
    // Looks for the dialog from the event loop and re-arms itself until it shows: a first look and
    // up to 200 retries, 5 ms apart, so about a second. After that it gives up and leaves
    // `answered` false, which the caller has to check. `answered` is captured by reference and
    // must outlive the last retry; the other arguments are copied.
    QTimer::singleShot(5, [=, &answered] {
        auto* dialog = qobject_cast<TRestrictForm*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (triesLeft > 0)
                AnswerRestrictions(rule, epsilon, answered, triesLeft - 1);
            return;
        }
        dialog->Rest[size_t(rule)]->setChecked(true);
        dialog->TrackEpsi->setValue(epsilon);
        // OK takes what the controls hold at this moment, so rule and epsilon have to be set
        // first.
        dialog->RestOK->click();
        answered = true;
    });
}

} // namespace

TEST_F(FormTest, SettingsComeBackAfterCloseAndRestart)
{
    bool answered = false;
    // Armed before the trigger, because the action runs the dialog modally and returns only after
    // it is closed.
    AnswerRestrictions(7, 9, answered);
    form->findChild<QAction*>("RestrictItem")->trigger(); // F3
    ASSERT_TRUE(answered);
    EXPECT_EQ(form->PanelText(4), "Restrict: 7");

    form->Dialog<TChannelForm>()->CGreen->setChecked(false);
    form->Dialog<TChannelForm>()->TrackTrans->setValue(40);
    form->Dialog<TChannelForm>()->TrackPixelVary->setValue(7);
    form->Dialog<TChannelForm>()->Chann_OK->click();
    // Replaces the colour dialog, so the click below gets its answer without a modal window
    // waiting for input.
    form->Dialog<TChannelForm>()->ChooseColour = [](uint32_t) { return std::optional<uint32_t>(0x101010); };
    form->Dialog<TChannelForm>()->ColorLow->click();

    form->SetColour(form->ForeColor, 0x3366CC);
    form->Brush.SizeVary = 0.07f;
    form->Brush.PenSize = 23;
    // The step depends on the pen size, so it is worked out again for 23 with the percentage left
    // as it was.
    form->Brush.FalloffStep = PainterState::FallOff(23, form->Brush.FalloffPercent);
    form->BumpLimit = 70;
    form->Br3Points = 12;
    form->NewImage.Width = 321;
    form->HRulerItem->setChecked(true);
    form->TextFont = {"DejaVu Serif", 11, true, true, false, false};
    form->Directories.Tiles = "/srv/tiles/";
    form->ImageIO.Params.PNG_Compression = 9;
    // A JPEG file just read leaves its own colour space behind.
    form->ImageIO.Params.JPEG_ColorSpace = imageio::ioJPEG_YCbCr;

    // Taken after the last change and before closing, to be compared as a whole with what the
    // second window loads.
    const EditorSettings before = form->CurrentSettings();
    form->close();

    QFile ini(config.path() + "/Software/Quillomat_24.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(ini.readAll());
    // JPEG_ColorSpace=1 is the RGB option, not the YCbCr just put into Params.
    for (const char* line : {"Index=7", "Epsylon=9", "CGreen=0", "Transparency=40", "Sizevary=7",
                             "JPEG_ColorSpace=1", "PNG_Compression=9", "Bold=1", "Italic=1", "Width=321"})
        EXPECT_TRUE(text.contains(line)) << line;

    TEaselwinForm again;
    again.show();
    // Called directly, so that loading the settings does not depend on the window system
    // activating the window.
    again.FormActivate();
    EXPECT_EQ(again.CurrentSettings(), before);
    EXPECT_EQ(again.PanelText(4), "Restrict: 7");
    EXPECT_EQ(again.Dialog<TRestrictForm>()->RestIndex, 7);
    EXPECT_FALSE(again.Dialog<TChannelForm>()->CGreen->isChecked());
    EXPECT_EQ(again.LowColor.Color, 0x101010u);
    // Bytes run blue, green, red: 0x3366CC has 0x33 as blue and 0xCC as red.
    EXPECT_EQ(again.ForeColor.Bgr, (std::array<uint8_t, 4>{0x33, 0x66, 0xCC, 0}));
    EXPECT_TRUE(again.RulerBoxH->isVisible());
    EXPECT_FALSE(again.RulerBoxV->isVisible());
    EXPECT_EQ(again.ImageIO.Params.JPEG_ColorSpace, imageio::ioJPEG_RGB);
    EXPECT_EQ(again.ImageIO.Params.PNG_Compression, 9);
    EXPECT_EQ(again.ImageWidth, 321);
    // Carries the dialogs' restored values into Channels and Restrict, which the checks below
    // read.
    again.ReadChannelSettings();
    // The slider's 40 is a percentage, kept as that share of Capacity and cut to a whole number.
    EXPECT_EQ(again.Channels.Transparency, int32_t(40 * 0.01 * PainterState::Capacity));
    EXPECT_FALSE(again.Channels.ChannelG);
    EXPECT_EQ(again.Restrict.RestrictEpsilon, 9);
}

TEST_F(FormTest, FirstRunAppliesTheFormatConstants)
{
    EXPECT_EQ(form->ImageIO.Params.PNG_Compression, 0);
    EXPECT_EQ(form->ImageIO.Params.JPEG_ColorSpace, imageio::ioJPEG_RGB);
    EXPECT_EQ(form->ImageIO.Params.PCX_Compression, imageio::ioPCX_UNCOMPRESSED);
    EXPECT_EQ(form->NewImage.Width, 400);
    EXPECT_EQ(form->PanelText(4), "Restrict: 0");
    // Unchecked scroll bars leave the view's scroll bars alone.
    EXPECT_FALSE(form->ScrollItem->isChecked());
}

TEST(SettingsForm, AWindowClosedBeforeItsStartWritesNothing)
{
    QTemporaryDir config;
    // Set before the key and the window are created, so both use the temporary directory.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    {
        registry::Key stored(kSettingsKey);
        // Rule 5 differs from the default 0, so defaults written at close would show.
        stored.WriteInteger("Restrict", "Index", 5);
        ASSERT_TRUE(stored.Save());
    }
    TEaselwinForm form;
    form.close(); // never activated
    // A fresh key reads the file again instead of trusting values still in memory.
    registry::Key reread(kSettingsKey);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.ReadInteger("Restrict", "Index", 0), 5);
}

TEST_F(FormTest, ResetAllSettingsResetsRestrictionAndChannels)
{
    // Set on the fields directly, as if an earlier OK had taken them.
    form->Dialog<TRestrictForm>()->RestIndex = 9;
    form->Dialog<TRestrictForm>()->RestEpsilon = 40;
    form->Dialog<TChannelForm>()->CRed->setChecked(false);
    form->Dialog<TChannelForm>()->TrackPixelVary->setValue(30);
    form->SetColour(form->DivColor, 0x123456);
    BoxSeen seen;
    // Must be waiting before the trigger, since the reset asks for confirmation first.
    AnswerNextBox(seen, true);
    form->findChild<QAction*>("PanicItem")->trigger();
    EXPECT_EQ(seen.caption, "Reset all...");
    EXPECT_EQ(form->Dialog<TRestrictForm>()->RestIndex, 0);
    EXPECT_EQ(form->Dialog<TRestrictForm>()->RestEpsilon, 0);
    EXPECT_EQ(form->PanelText(4), "Restrict: 0");
    EXPECT_TRUE(form->Dialog<TChannelForm>()->CRed->isChecked());
    EXPECT_EQ(form->Channels.PixelVary, 0);
    EXPECT_EQ(form->DivColor.Color, 0xFFFFFFu);
}
