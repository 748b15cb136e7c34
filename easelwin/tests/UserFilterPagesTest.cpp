// User filters through the pages: saving a 3x3 filter, a 7x7 kernel and a
// tone curve under a name, finding them in the lists after a restart and
// applying them; names told apart without regard to case; saves that cannot
// be made say so; damaged files refused with their message, leaving the
// lists, the page and the picture as they were.
#include "ChannelForm1.h"
#include "FilterPageFixture.h"
#include "HistoPage.h"
#include "LUTForm1.h"
#include "WngForm1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSpinBox>

namespace {

// Adds a restart and a way to put hand-made files straight into the user folder, so that tests can
// produce contents the save dialog would not write.
class UserFilterPagesTest : public FilterPageTest {
protected:
    // The cast gives null if page 24 is missing or of another type, and the tests use the result
    // unchecked.
    THistoPage* Histo() const { return dynamic_cast<THistoPage*>(form->PageOfKind(24)); }
    TToolForm& Tool() const { return TToolForm::Of(*form); }

    // The main form closed and started again, on the same settings.
    void Restart()
    {
        form->close();
        StopForm();
        StartForm();
        // The new form needs a picture again; MakePicture has to give the same pixels each time,
        // since results from before the restart are compared byte for byte with later ones.
        MakePicture();
    }
    std::vector<QString> Texts(const char* prefix, int count) const
    {
        std::vector<QString> t;
        for (int i = 0; i < count; ++i)
            t.push_back(Edit((prefix + std::to_string(i)).c_str())->text());
        return t;
    }
    // A failed assertion here leaves only this helper, not the test that called it. The file is
    // flushed and closed when f goes out of scope.
    void Write(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(UserFolder());
        QFile f(QDir(UserFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Lays out a file as a 30-byte description, padded with blanks or cut, followed by 32-bit
    // words with the low byte first: 300 becomes 2C 01 00 00.
    static QByteArray Words(const QByteArray& description, std::vector<int32_t> words)
    {
        QByteArray bytes = description.leftJustified(30, ' ', true);
        for (int32_t w : words)
            for (int b = 0; b < 4; ++b)
                bytes.append(char(uint32_t(w) >> (8 * b)));
        return bytes;
    }
};

TEST_F(UserFilterPagesTest, SavedFiltersComeBackAfterARestart)
{
    // 3x3: "Grease" with a bias of its own.
    Turn("PageFilterA");
    List("FilterA_LB1")->setCurrentRow(9);
    // The changed bias tells the saved filter from the built-in entry: after the restart both the
    // 3 and the pixels it gives must return.
    Edit("FilterA_ed1")->setText("3");
    form->AppImage->click();
    const std::vector<uint8_t> greased = Work();
    // Undone so that the next filter, and the comparison after the restart, start from the
    // untouched picture.
    form->Undo();
    AnswerSave("  blur ", "Soft");
    Button("FilterA_btn3")->click();
    EXPECT_EQ(saveCaption, "Save 3x3 user defined filter...");
    // The blanks typed around the name are gone from the file name. 270 bytes are the 30 of the
    // description and 240 more, room for sixty 32-bit words.
    EXPECT_EQ(QFileInfo(QDir(UserFolder()).filePath("blur.F33")).size(), 270);
    ASSERT_EQ(List("FilterA_LB2")->count(), 1);
    EXPECT_EQ(List("FilterA_LB2")->item(0)->text(), QString("Soft").leftJustified(30));

    // The name is found whatever its case: the file is replaced, not doubled.
    AnswerSave("BLUR", "Soft again");
    Button("FilterA_btn3")->click();
    // The dialog offers the name as first saved, in lower case, although BLUR is what gets typed
    // this time.
    EXPECT_EQ(saveOffered, QStringList{"blur"});
    ASSERT_EQ(List("FilterA_LB2")->count(), 1);
    EXPECT_EQ(List("FilterA_LB2")->item(0)->text().trimmed(), "Soft again");

    // 7x7: "Top hat 7x7" with its centre moved.
    Turn("PageConvolve");
    List("Conv_LB1")->setCurrentRow(7);
    Control<QSpinBox>("Conv_ed3")->setValue(2);
    form->AppImage->click();
    const std::vector<uint8_t> hat = Work();
    form->Undo();
    AnswerSave("hat", "Top hat");
    Button("Conv_btn3")->click();
    EXPECT_EQ(saveCaption, "Save 7x7 user defined convolution...");
    EXPECT_EQ(List("Conv_LB2")->count(), 1);

    // A tone curve: the negative.
    Turn("PageHisto");
    TLUTForm* lut = Histo()->LUTForm;
    lut->Button1Click(4);
    AnswerSave("neg", "Negative");
    lut->Save_btn->click();
    EXPECT_EQ(saveCaption, "Save user defined LUT...");
    // One save must reach two lists, the page's own and the one in the curve window.
    EXPECT_EQ(List("Histo_LB2")->count(), 1);
    EXPECT_EQ(lut->UserList->count(), 1);

    // Taken after the last Undo, so it is the plain picture that greased and hat were computed
    // from.
    const std::vector<uint8_t> original = Work();
    Restart();
    ASSERT_EQ(Work(), original);
    ASSERT_EQ(List("FilterA_LB2")->count(), 1);

    Turn("PageFilterA");
    Button("FilterA_btn2")->click(); // "User" shows the list and loads its entry
    EXPECT_TRUE(List("FilterA_LB2")->isVisible());
    EXPECT_FALSE(List("FilterA_LB1")->isVisible());
    EXPECT_EQ(Edit("FilterA_ed1")->text(), "3");
    form->AppImage->click();
    // Equal bytes show that the whole filter survived the file, including values that no edit
    // field is checked for here.
    EXPECT_EQ(Work(), greased);
    form->Undo();

    Turn("PageConvolve");
    Button("Conv_btn2")->click();
    EXPECT_EQ(Control<QSpinBox>("Conv_ed3")->value(), 2);
    form->AppImage->click();
    EXPECT_EQ(Work(), hat);
    form->Undo();

    Turn("PageHisto");
    Button("Histo_btn2")->click(); // "User defined" loads the chosen curve
    EXPECT_EQ(Histo()->LUTForm->Lut[0], 255);
    EXPECT_EQ(Histo()->LUTForm->Label3->text().trimmed(), "Negative");
    form->AppImage->click();
    // The negative maps v to 255 - v, so 0 becomes 255 in the table and any one byte of the
    // picture is enough to check.
    EXPECT_EQ(Work()[5], 255 - original[5]);
}

TEST_F(UserFilterPagesTest, SavesThatCannotBeMadeSaySo)
{
    Turn("PageFilterA");
    // A folder below a plain file cannot be created whatever rights the test runs with, which
    // makes the first case fail reliably.
    QFile blocker(QDir(data.path()).filePath("plain-file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct {
        QString folder, name, says;
    } cases[] = {
        {blocker.fileName() + "/userdef", "blur", "cannot be made"},
        {UserFolder(), "../blur", "cannot be a file name"},
        {UserFolder(), "   ", "enter a name"},
    };
    for (const auto& c : cases) {
        // The other two cases have a usable folder, so there the name alone must cause the
        // refusal.
        form->Directories.ImageUser = c.folder.toStdString();
        BoxSeen seen;
        bool cancelled = false;
        // OK fails with a message; the dialog stays open and is cancelled.
        QTimer::singleShot(5, [&] {
            // Runs from the dialog's own event loop, while the click on FilterA_btn3 below is
            // still waiting for the dialog to close.
            auto* dialog = qobject_cast<TUserSave*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->FileName->setEditText(c.name);
            // Set up before OK is clicked, because the message box comes up during that click.
            AnswerNextBox(seen, true);
            dialog->OKbtn->click();
            // Read before Cancel, which closes the dialog in any case.
            cancelled = dialog->isVisible();
            dialog->Cancelbtn->click();
        });
        Button("FilterA_btn3")->click();
        EXPECT_EQ(seen.shown, 1) << c.name.toStdString();
        EXPECT_TRUE(seen.text.contains(c.says)) << seen.text.toStdString();
        EXPECT_TRUE(cancelled) << "the dialog stays open after a failed save";
        EXPECT_EQ(List("FilterA_LB2")->count(), 0);
    }
    // The name with ../ must not have put a file outside the user folder.
    EXPECT_FALSE(QFileInfo::exists(QDir(data.path()).filePath("blur.F33")));
}

TEST_F(UserFilterPagesTest, DamagedFilesAreRefusedAndChangeNothing)
{
    FilterBlock good{};
    good[4] = 1;
    good[filterword::Divisor] = 1;
    good[filterword::Rule] = 1;
    // Each bad block differs from the good one in a single word, so the refusal can only be about
    // that word.
    FilterBlock badRule = good, badCentre = good;
    badRule[filterword::Rule] = 9;
    badCentre[filterword::CentreX] = 8;
    std::vector<int32_t> badTable(256, 7);
    // 300 does not fit in a byte; the message has to name entry 200, not just reject the table.
    badTable[200] = 300;
    // The a- prefix sorts the good file first, giving it entry 0 and the damaged ones entries 1
    // and 2. The mixed case of the extensions checks that .f33 and .lut are listed too.
    Write("a-good.F33", Words("good", {good.begin(), good.end()}));
    Write("rule.f33", Words("rule", {badRule.begin(), badRule.end()}));
    // Only 20 words, so 110 bytes in place of the 270 of a full 3x3 file.
    Write("short.F33", Words("short", {good.begin(), good.begin() + 20}));
    Write("a-good.F77", Words("good", {good.begin(), good.end()}));
    Write("centre.F77", Words("centre", {badCentre.begin(), badCentre.end()}));
    Write("long.F77", Words("long", {good.begin(), good.end()}) + QByteArray(40, 'x'));
    Write("a-good.LUT", Words("good", std::vector<int32_t>(256, 9)));
    Write("table.LUT", Words("table", badTable));
    Write("tiny.lut", QByteArray("tiny"));
    // The files were written without the program knowing, so the lists have to be read again.
    Tool().LoadUserFilterLists();

    const struct {
        const char* page;
        const char* userButton;
        const char* list;
        int entry;
        const char* says;
    } cases[] = {
        {"PageFilterA", "FilterA_btn2", "FilterA_LB2", 1, "its rule is 9"},
        {"PageFilterA", "FilterA_btn2", "FilterA_LB2", 2, "too short"},
        {"PageConvolve", "Conv_btn2", "Conv_LB2", 1, "kernel centre 8"},
        {"PageConvolve", "Conv_btn2", "Conv_LB2", 2, "too long"},
        {"PageHisto", "Histo_btn2", "Histo_LB2", 1, "entry 200"},
        {"PageHisto", "Histo_btn2", "Histo_LB2", 2, "too short"},
    };
    const std::vector<uint8_t> original = Work();
    for (const auto& c : cases) {
        Turn(c.page);
        QListWidget* list = List(c.list);
        // Back to the good entry first, so that choosing the damaged one is a real change of row
        // and there are known values to keep.
        list->setCurrentRow(0);
        Button(c.userButton)->click(); // shows the list and loads its good first entry
        ASSERT_EQ(list->count(), 3) << c.list;
        // The fields of both filter pages, the shared block and the curve are all recorded, so a
        // file loaded halfway shows up even on a page that is not open.
        const std::vector<QString> a = Texts("FilterA_el", 9), b = Texts("Conv_el", 49);
        const FilterBlock block = Tool().Block;
        const LutTable lut = Histo()->LUTForm->Lut;
        BoxSeen seen;
        // Must come before the row changes, since choosing the entry is what loads the file and
        // brings up the message.
        AnswerNextBox(seen, true);
        list->setCurrentRow(c.entry);
        EXPECT_EQ(seen.shown, 1) << c.list << " " << c.entry;
        EXPECT_TRUE(seen.text.contains(c.says)) << seen.text.toStdString();
        EXPECT_EQ(Texts("FilterA_el", 9), a);
        EXPECT_EQ(Texts("Conv_el", 49), b);
        EXPECT_EQ(Tool().Block, block);
        EXPECT_EQ(Histo()->LUTForm->Lut, lut);
        // A refused file keeps its place in the list.
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(Work(), original);
        EXPECT_EQ(Display(), original);
    }
}

} // namespace
