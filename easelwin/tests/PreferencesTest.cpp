// The preferences dialog: what it shows, OK applying its steps in order, a
// user-filter folder that cannot be read, the undo choices, and the folders
// and formats kept across a restart.
#include "CommandsFixture.h"
#include "GeneralParams1.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QStackedWidget>

namespace {

// The dialog with its folder browser answered by the test.
struct ScriptedParams : TGeneralParams {
    using TGeneralParams::TGeneralParams;
    // Notes the folder the dialog offers as a start and returns the scripted answer. An empty
    // answer stands for a cancelled browse.
    QString BrowseFolder(const QString& start) override
    {
        started = start;
        return answer;
    }
    QString answer, started;
};

class PreferencesTest : public CommandsTest {
protected:
    QString Folder(const QString& name) const
    {
        // mkpath also succeeds when the folder is there already, so a test can call this again
        // with the same name to get the expected path.
        const QString path = config.path() + "/" + name;
        QDir().mkpath(path);
        return path;
    }
    // Opens Preferences from the menu, lets `act` work the dialog.
    void Preferences(const std::function<void(TGeneralParams*)>& act)
    {
        // Without this flag a dialog that failed to open would go unnoticed, since the
        // expectations inside act would simply not run.
        bool seen = false;
        AnswerNextDialog<TGeneralParams>([&](TGeneralParams* d) {
            seen = true;
            act(d);
            if (d->isVisible())
                d->CancelBtn->click();
        });
        // The answer has to be set up before the trigger, as it must be waiting when the dialog
        // appears. A dialog that act leaves open is cancelled, so the test can go on.
        form->findChild<QAction*>("PreferencesItem")->trigger();
        ASSERT_TRUE(seen);
    }
};

TEST_F(PreferencesTest, OpensOnTheStoredFormatsAndOkStoresTheChoices)
{
    form->FileFormats.GIF_Version = "GIF87a";
    form->FileFormats.BMP_Version = 3;
    form->FileFormats.PCX_Version = 5;
    form->Directories.ImageUser = Folder("filters").toStdString();
    Preferences([&](TGeneralParams* d) {
        EXPECT_EQ(d->windowTitle(), "General Program Parameters...");
        EXPECT_EQ(d->GIFCombo->currentText(), "GIF87a");
        // Version number 3 is shown as this text; further down, choosing the entry at index 1
        // stores version 1.
        EXPECT_EQ(d->BMPCombo->currentText(), "OS/2 v.2.x");
        EXPECT_EQ(d->PCXCombo->currentText(), "Ver 5.");
        EXPECT_EQ(d->DirectoryEdit1->text(), Folder("filters"));
        // The tabs turn the pages.
        d->GenTab->setCurrentIndex(2);
        EXPECT_EQ(d->GenBook->currentIndex(), 2);
        d->GIFCombo->setCurrentIndex(0);
        d->BMPCombo->setCurrentIndex(1);
        d->PCXCombo->setCurrentText("Ver 3.");
        d->DirectoryEdit2->setText(Folder("tutor"));
        d->DirectoryEdit3->setText(Folder("tiles"));
        d->CheckBox1->setChecked(false);
        d->OKBtn->click();
        EXPECT_FALSE(d->isVisible());
    });
    EXPECT_EQ(form->FileFormats.GIF_Version, "GIF89a");
    EXPECT_EQ(form->FileFormats.BMP_Version, 1);
    EXPECT_EQ(form->FileFormats.PCX_Version, 3);
    EXPECT_EQ(form->Directories.TutorHtml, Folder("tutor").toStdString());
    EXPECT_EQ(form->Directories.Tiles, Folder("tiles").toStdString());
    EXPECT_FALSE(form->SavePreview);
    // The choices reached the file layer's parameters.
    form->FileFormats = {};
    // The struct was blanked just before, so the values found afterwards must have come from where
    // the choices are kept, not from the struct itself.
    form->StoreFormatOptions();
    EXPECT_EQ(form->FileFormats.PCX_Version, 3);
    EXPECT_EQ(form->FileFormats.BMP_Version, 1);
}

TEST_F(PreferencesTest, AFilterPathThatIsNoFolderStopsOkWithAMessageAndTheRestWaits)
{
    // A known old value, which shows whether OK went on to the later folders.
    form->Directories.TutorHtml = "/old/tutor";
    BoxSeen seen;
    Preferences([&](TGeneralParams* d) {
        // Opening for writing creates a plain file, so the path exists but is no folder.
        QFile file(config.path() + "/not a folder");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        d->DirectoryEdit1->setText(file.fileName());
        d->DirectoryEdit2->setText("/new/tutor");
        d->UndoNumber->setValue(2);
        // Set up before the click, because the message box comes up while OK is being handled.
        AnswerNextBox(seen, true);
        d->OKBtn->click();
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open to mend the folder";
    });
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.caption, "Error...");
    EXPECT_TRUE(seen.text.contains("not a folder"));
    // Neither the second folder nor the undo count of 2 was taken over: OK stopped at the first
    // step that failed.
    EXPECT_EQ(form->Directories.TutorHtml, "/old/tutor");
    EXPECT_EQ(form->UndoSlots.Count, 5);

    // A folder not made yet goes through with empty lists.
    Preferences([&](TGeneralParams* d) {
        // Nothing exists at this path. Unlike a path that leads to a file, that does not stop OK.
        d->DirectoryEdit1->setText(config.path() + "/made later");
        d->DirectoryEdit2->setText("/new/tutor");
        d->OKBtn->click();
    });
    EXPECT_EQ(form->Directories.TutorHtml, "/new/tutor");
}

TEST_F(PreferencesTest, BrowsingTakesTheFolderAtOnceAndACancelledBrowseChangesNothing)
{
    form->Directories.Tiles = "/old/tiles";
    ScriptedParams d(*form, form.get());
    // The dialog is built directly, not from the menu, so that the scripted browser is used.
    // FormActivate is therefore called by hand before the buttons are worked.
    d.FormActivate();
    d.answer = "/chosen/tiles";
    d.SelDir3_btn->click();
    EXPECT_EQ(d.started, "/old/tiles");
    EXPECT_EQ(d.DirectoryEdit3->text(), "/chosen/tiles");
    // The form has the new folder although OK was not pressed.
    EXPECT_EQ(form->Directories.Tiles, "/chosen/tiles");
    d.answer.clear();
    d.SelDir3_btn->click();
    EXPECT_EQ(form->Directories.Tiles, "/chosen/tiles");
}

TEST_F(PreferencesTest, TheSaveAsPreviewChoiceIsWhatTheSaveAsDialogShows)
{
    NewPicture(8, 8);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        form->SavePreview = on;
        bool asked = false, previewed = false;
        AnswerNextDialog<QFileDialog>([&](QFileDialog* d) {
            asked = true;
            // The preview is looked up by its object name, so that name is part of what this test
            // relies on.
            previewed = d->findChild<QWidget*>("SavePreview") != nullptr;
            // Rejecting the dialog means no file is written.
            d->reject();
        });
        Item("SavAsItem")->trigger();
        ASSERT_TRUE(asked);
        EXPECT_EQ(previewed, on);
    }
}

TEST_F(PreferencesTest, UndoChoicesReachTheRingAndALowerCountEmptiesItSafely)
{
    NewPicture(16, 16);
    // With a real folder here the filter step of OK passes, and the undo choices after it are
    // applied.
    form->Directories.ImageUser = Folder("filters").toStdString();
    // Eight snapshots are more than the two slots kept later, so lowering the count has something
    // to drop.
    for (int i = 0; i < 8; ++i) {
        Paint(i);
        form->PushUndo();
    }
    ASSERT_GE(form->UndoSlots.Index, 0);
    Preferences([&](TGeneralParams* d) {
        d->UndoNumber->setValue(2);
        d->UndoStrokes->setValue(3);
        // This choice gives compressed snapshots: clones go off and the PNG level becomes 4.
        d->UndoPNG2->setChecked(true);
        d->OKBtn->click();
    });
    EXPECT_EQ(form->UndoSlots.Count, 2);
    EXPECT_EQ(form->UndoSlots.StrokesPerSnapshot, 3);
    EXPECT_FALSE(form->UndoSlots.UseClones);
    EXPECT_EQ(form->UndoPngLevel, 4);
    // The slots from the new count upward must be free, or pictures would stay in slots the
    // smaller ring no longer reaches.
    for (int i = 2; i < TUndoRing::kUndoSlots; ++i)
        EXPECT_FALSE(form->UndoSlots.Used[i]) << i;
    // The smaller ring works: snapshots in, undo back to the first.
    Paint(20);
    // This state is the first of two snapshots, which just fill the ring. From picture 22 the
    // first undo goes back to 21 and the second to 20, the state kept here.
    const std::vector<uint8_t> before = Work();
    form->PushUndo();
    Paint(21);
    form->PushUndo();
    Paint(22);
    form->Undo();
    form->Undo();
    EXPECT_EQ(Work(), before);
    // Two more undos than there are snapshots; they only have to return without harm.
    form->Undo();
    form->Undo();

    // Back to uncompressed bitmaps: clones again, the PNG level kept.
    Preferences([&](TGeneralParams* d) {
        d->UndoBMP->setChecked(true);
        d->OKBtn->click();
    });
    EXPECT_TRUE(form->UndoSlots.UseClones);
    EXPECT_EQ(form->UndoPngLevel, 4);
}

TEST_F(PreferencesTest, FoldersAndFormatsAreKeptAcrossARestart)
{
    Preferences([&](TGeneralParams* d) {
        d->DirectoryEdit1->setText(Folder("my filters"));
        d->DirectoryEdit2->setText(Folder("tutor"));
        d->DirectoryEdit3->setText(Folder("tiles"));
        // Index 1 is GIF87a in this list and version 2 in the PCX list, as the checks after the
        // restart show.
        d->GIFCombo->setCurrentIndex(1);
        d->PCXCombo->setCurrentIndex(1);
        d->OKBtn->click();
    });
    // The form is closed before it is torn down, and the new one must then find the settings again
    // by itself.
    form->close();
    StopForm();
    // The chooser and new-picture dialog went with the old form.
    ActionsForm = nullptr;
    // Both globals are cleared before the new form starts, so nothing can follow a pointer to a
    // dialog that is gone.
    NewImage = nullptr;
    StartForm();
    EXPECT_EQ(form->Directories.ImageUser, Folder("my filters").toStdString());
    EXPECT_EQ(form->Directories.TutorHtml, Folder("tutor").toStdString());
    EXPECT_EQ(form->Directories.Tiles, Folder("tiles").toStdString());
    EXPECT_EQ(form->FileFormats.GIF_Version, "GIF87a");
    EXPECT_EQ(form->FileFormats.PCX_Version, 2);
    // The dialog is opened once more to show that the restored values reach its fields, not just
    // the form.
    Preferences([&](TGeneralParams* d) {
        EXPECT_EQ(d->DirectoryEdit3->text(), Folder("tiles"));
        EXPECT_EQ(d->GIFCombo->currentText(), "GIF87a");
        EXPECT_EQ(d->PCXCombo->currentText(), "Ver 2.");
    });
}

} // namespace
