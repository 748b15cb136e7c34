// The settings dialogs of Fallen Letters, Indigo, Number Puzzle, Relief Map
// and Text, and the font dialog: the wizard rule with OK and Cancel, the
// controls that serve one mode only, and what OK stores.
#include "ChooseFontDlg.h"
#include "Fonts.h"
#include "EffectDialogSupport.h"
#include "FallenLettersDlg.h"
#include "FilSpec.h"
#include "IndigoDlg.h"
#include "NumberPuzzleDlg.h"
#include "ReliefMapDlg.h"
#include "TestSupport.h"
#include "TextDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <cstring>

namespace {

// QLineEdit::setText does not emit editingFinished, so the signal is raised by hand; the tests
// then read back values the dialog has held to its range, as it would after a user leaves the box.
void Type(QLineEdit* edit, const char* text)
{
    edit->setText(QString::fromUtf8(text));
    emit edit->editingFinished();
}

// Answers the next font dialog: the face at `row`, the style `style`.
void AnswerFontDialog(int row, int style, int triesLeft = 400)
{
    // Must be armed before the click that opens the font dialog: that click does not return while
    // the modal dialog runs, and the timer fires inside the dialog's own event loop. The captures
    // are copies because this function has returned by then.
    QTimer::singleShot(5, [=] {
        if (auto* d = qobject_cast<CChooseFontDlg*>(QApplication::activeModalWidget())) {
            d->Faces()->setCurrentRow(row);
            d->Style()->setCurrentIndex(style);
            d->accept();
        } else if (triesLeft > 0) {
            // The dialog may not be up yet, so the attempt is repeated every 5 ms. 400 retries
            // give it about two seconds, after which nothing more is queued.
            AnswerFontDialog(row, style, triesLeft - 1);
        }
    });
}

} // namespace

TEST(TextEffectDialogs, WizardDisablesEverythingAndOkStoresTheUsersChoice)
{
    const WizardCase cases[] = {
        {14, "Fallen Letters Settings", {}},
        {19, "Indigo Settings", {}},
        {29, "Number Puzzle Settings", {}},
        {38, "Aerial View Settings", {}},
        {44, "Text Settings", {}},
    };
    for (const WizardCase& c : cases)
        ExpectWizardRuleOkAndCancel(c, 5);
}

TEST(TextEffectDialogs, ReliefMapLevelsNeverCross)
{
    CReliefMapDlg dlg;
    // Cleared before OnInitDialog, since a dialog that opens with the wizard choosing has its
    // controls disabled.
    dlg.m_ReliefMap.m_iWizardChooses = 0;
    dlg.OnInitDialog();
    // The level sliders run upside down: position = 255 - level. A sea level of 51 stands at 204,
    // and its label shows 51 / 255 = 20%.
    EXPECT_EQ(dlg.Level(0)->value(), 255 - 51);
    EXPECT_EQ(dlg.findChild<QLabel*>("1184")->text(), "20%");
    dlg.Level(0)->setValue(0); // sea level 255: held at the hill
    EXPECT_EQ(dlg.m_ReliefMap.m_iSeaLevel, 102);
    // The slider is moved back too, to 255 - 102 = 153, so it never shows a level the record does
    // not hold.
    EXPECT_EQ(dlg.Level(0)->value(), 255 - 102);
    dlg.Level(3)->setValue(255); // snow line 0: held at the rock
    EXPECT_EQ(dlg.m_ReliefMap.m_iSnowLine, 153);
    // 120 lies between the hill at 102 and the snow line at 153, so it is taken unchanged; 120 /
    // 255 gives the 47% below.
    dlg.Level(2)->setValue(255 - 120);
    EXPECT_EQ(dlg.m_ReliefMap.m_iRock, 120);
    EXPECT_EQ(dlg.findChild<QLabel*>("1186")->text(), "47%");
    // One list serves two flags: entry 2 sets both m_bContours and m_bNumbered.
    dlg.Contours()->setCurrentIndex(2);
    dlg.Earth()->click();
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_ReliefMap.m_bContours, 1);
    EXPECT_EQ(dlg.m_ReliefMap.m_bNumbered, 1);
    EXPECT_EQ(dlg.m_ReliefMap.m_bEarthColours, 0);
    EXPECT_TRUE(dlg.m_ReliefMap.GoodParams());
}

TEST(TextEffectDialogs, TextPhraseInCodePage1252FontAndModes)
{
    CTextDlg dlg;
    dlg.m_Text.m_iWizardChooses = 0;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.Phrase()->text().toStdString(), TextDefaultPhrase(0));
    EXPECT_EQ(dlg.FaceName()->text(), "Arial");
    // Letters from the code page are kept one byte each; others become '?'.
    Type(dlg.Phrase(), "Caf\xC3\xA9 \xE2\x82\xAC \xD0\x96");
    // é is E9 and the euro sign 80 in code page 1252, though they came in as two and three UTF-8
    // bytes; the Cyrillic letter has no place there.
    EXPECT_STREQ(dlg.m_Text.m_szPhrase, "Caf\xE9 \x80 ?");
    dlg.FromImage()->click();
    EXPECT_EQ(dlg.m_Text.m_bColorsFromImage, 1);
    EXPECT_FALSE(dlg.TextColour()->isEnabled());
    dlg.Paper().image->click();
    EXPECT_EQ(dlg.m_Text.m_Background.m_bUseOriginal, 1);
    EXPECT_FALSE(dlg.Paper().designer->isEnabled());
    Type(dlg.Letters()->edit, "95");
    EXPECT_EQ(dlg.m_Text.m_iLettersAcross, 80);
    // Style 3 is bold italic, seen below as weight 700 with italic 1. The face in row 0 depends on
    // the machine, so its name is compared with the record rather than with a fixed text.
    AnswerFontDialog(0, 3);
    dlg.FontButton()->click();
    const std::string face = gdi::FaceNameOf(dlg.m_Text.m_Font);
    EXPECT_EQ(dlg.FaceName()->text().toStdString(), face);
    EXPECT_EQ(dlg.m_Text.m_Font.lfWeight, 700);
    EXPECT_EQ(dlg.m_Text.m_Font.lfItalic, 1);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_STREQ(dlg.m_Text.m_szPhrase, "Caf\xE9 \x80 ?");

    // A phrase that fills the record without an end shows as "Errors".
    CTextDlg damaged;
    // Every byte is filled, so no terminating zero is left and the dialog cannot read the phrase
    // as an ordinary C string.
    std::memset(damaged.m_Text.m_szPhrase, 'x', sizeof damaged.m_Text.m_szPhrase);
    damaged.OnInitDialog();
    EXPECT_EQ(damaged.Phrase()->text(), "Errors");
}

TEST(TextEffectDialogs, FallenLettersRefusesWhatCannotBeDrawn)
{
    // Takes the notifier before the dialog is used, so a refused OK is recorded and answered at
    // once instead of waiting for a user.
    RecordedBoxes boxes;
    CFallenLettersDlg dlg;
    dlg.m_FallenLetters.m_iWizardChooses = 0;
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.Solid()->isEnabled());
    dlg.Colouring()->setCurrentIndex(1);
    EXPECT_FALSE(dlg.Solid()->isEnabled());
    dlg.Intensity()->click(); // neither intensity nor size
    dlg.OnOK();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    // With size switched on the first check passes, so the next OK reaches the check of the
    // letters. A refused OK leaves the dialog usable, which is why the same one goes on.
    dlg.SizeByImage()->click();
    dlg.Letters()->setText("   ");
    dlg.OnOK();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    dlg.Letters()->setText(" x Y ");
    Type(dlg.SizeEdit(), "20");
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_STREQ(dlg.m_FallenLetters.m_szText, "xY");
    EXPECT_EQ(dlg.m_FallenLetters.m_dLetterSize, 15.0);
    EXPECT_EQ(dlg.m_FallenLetters.m_iColouring, 1);
    const auto texts = boxes.Texts();
    // One box for each refused OK, in order; the accepted third OK adds none.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "You must choose at least one of\nIntensity Size");
    EXPECT_EQ(texts[1], "You must type at least one (non space) character\nin the \"Letters\" box");
}

TEST(TextEffectDialogs, NumberPuzzleColourButtonsFollowTheirBoxes)
{
    CNumberPuzzleDlg dlg;
    dlg.m_NumberPuzzle.m_iWizardChooses = 0;
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.NumberColour()->isEnabled());
    dlg.Numbers()->click();
    EXPECT_FALSE(dlg.NumberColour()->isEnabled());
    dlg.Borders()->click();
    EXPECT_FALSE(dlg.TileColour()->isEnabled());
    Type(dlg.TilesEdit(), "40");
    // 40 is held at 15, and the slider follows the edit box.
    EXPECT_EQ(dlg.Tiles()->value(), 15);
    Type(dlg.ScrambleEdit(), "12.5");
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_NumberPuzzle.m_iTilesAcross, 15);
    EXPECT_EQ(dlg.m_NumberPuzzle.m_dScramblePower, 12.5);
    EXPECT_EQ(dlg.m_NumberPuzzle.m_bNumbers, 0);
    EXPECT_EQ(dlg.m_NumberPuzzle.m_bBorders, 0);
}

TEST(TextEffectDialogs, IndigoPatternAndSliders)
{
    CIndigoDlg dlg;
    dlg.m_Indigo.m_iWizardChooses = 0;
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.Pattern()->count(), 4);
    EXPECT_EQ(dlg.Pattern()->itemText(1), "2 horizontal dots");
    EXPECT_EQ(dlg.Pattern()->currentText(), "Diamond (4 dots)");
    dlg.Pattern()->setCurrentIndex(2);
    EXPECT_EQ(dlg.m_Indigo.m_iBackgroundPattern, INDIGO_VERTICAL);
    dlg.Slider(1328)->setValue(200);
    Type(dlg.Edit(1404), "30");
    // The edit box 1404 and the slider 1405 share one value: 30 is held at 10 in both the slider
    // and the record.
    EXPECT_EQ(dlg.Slider(1405)->value(), 10);
    Type(dlg.Edit(1325), "0.45");
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Indigo.m_iBackgroundLevel, 200);
    EXPECT_EQ(dlg.m_Indigo.m_iLineDensity, 10);
    // 0.45 has no exact binary form, so a small tolerance is allowed; 12.5 in the puzzle test is
    // exact and can be compared directly.
    EXPECT_NEAR(dlg.m_Indigo.m_dDotSize, 0.45, 1e-6);
}

TEST(TextEffectDialogs, FontDialogOffersOnlyInstalledFaces)
{
    gdi::LOGFONT font;
    gdi::SetFaceName(font, "Some Face Nobody Installed");
    CChooseFontDlg dlg(font);
    const auto faces = gdi::InstalledFontFaces();
    // Compared before the skip, so that with no faces installed the list must still be empty.
    ASSERT_EQ(size_t(dlg.Faces()->count()), faces.size());
    if (faces.empty())
        GTEST_SKIP() << "no font the project installs is there";
    // An unknown face shows as the face it is drawn with.
    EXPECT_EQ(dlg.Faces()->currentItem()->text(), "Liberation Sans");
    // The font handed back carries the substitute's name as well, not the unknown one passed in.
    EXPECT_EQ(gdi::FaceNameOf(dlg.Font()), "Liberation Sans");
    EXPECT_EQ(dlg.Font().lfWeight, 400);
}
