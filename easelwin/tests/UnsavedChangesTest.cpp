// New, Open and closing the window ask before unsaved changes are lost:
// Save writes them first, Discard drops them, Cancel keeps everything.
#include "CanvasMouse.h"
#include "CommandsFixture.h"

#include <QFileInfo>
#include <memory>
#include <optional>

namespace {

class UnsavedChangesTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        scripted = std::make_unique<ScriptedBox>(form.get());
        WngForm = scripted.get();
        TEaselwinForm::SetColour(form->ForeColor, 0x0000FF); // red
    }
    void TearDown() override
    {
        WngForm = box.get();
        scripted.reset();
        CommandsTest::TearDown();
    }
    // A new picture saved to a file of its own, then painted on.
    QString ChangedPictureWithAFile(const QString& name)
    {
        scripted->button = "WngDiscard"; // whatever the last case left
        NewPicture(40, 30);
        const QString file = dir.filePath(name);
        form->FileName = file;
        form->FileNamed = true;
        EXPECT_TRUE(form->SaveImageFile(file, false));
        EXPECT_FALSE(form->Modified);
        CanvasMouse{*form}.Drag({{5, 5}, {30, 20}});
        EXPECT_TRUE(form->Modified);
        return file;
    }

    QTemporaryDir dir;
    std::unique_ptr<ScriptedBox> scripted;
};

TEST_F(UnsavedChangesTest, AnUnchangedPictureIsLeftWithoutAQuestion)
{
    NewPicture(12, 9);
    EXPECT_EQ(form->ImageWidth, 12);
    // Saving makes a painted picture unchanged again.
    const QString file = ChangedPictureWithAFile("saved.png");
    ASSERT_TRUE(form->SaveImageFile(file, false));
    NewPicture(14, 9);
    EXPECT_EQ(form->ImageWidth, 14);
    EXPECT_EQ(scripted->shown, 0);
}

// A file name in the box is shown as it is, never read as markup.
TEST_F(UnsavedChangesTest, AFailedSaveNamesTheFileAsItIs)
{
    NewPicture(12, 9);
    const QString file = dir.filePath("no such folder/<b>x</b>.png");
    EXPECT_FALSE(form->SaveImageFile(file, false));
    EXPECT_EQ(scripted->shown, 1);
    EXPECT_TRUE(scripted->Wngmsg->text().contains("<b>x</b>.png")) << scripted->Wngmsg->text().toStdString();
    EXPECT_EQ(scripted->Wngmsg->textFormat(), Qt::PlainText);
}

// Answers the next modal dialog of type D if one comes within about 200 ms;
// `shown` ends true or false once that is known.
template <class D>
void AnswerIfShown(std::function<void(D*)> answer, std::shared_ptr<std::optional<bool>> shown, int triesLeft = 40)
{
    QTimer::singleShot(5, [answer, shown, triesLeft] {
        if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
            *shown = true;
            answer(dialog);
        } else if (triesLeft > 0) {
            AnswerIfShown<D>(answer, shown, triesLeft - 1);
        } else {
            *shown = false;
        }
    });
}

TEST_F(UnsavedChangesTest, NewOpenAndCloseAskAndFollowTheAnswer)
{
    // How each command starts; its own dialog is answered when it comes, and
    // `wentOn` tells whether the command got that far.
    using Shown = std::shared_ptr<std::optional<bool>>;
    struct Command {
        const char* name;
        void (*run)(TEaselwinForm& form, const Shown& wentOn);
    };
    const Command commands[] = {
        {"New",
         [](TEaselwinForm& form, const Shown& wentOn) {
             AnswerIfShown<TNewImage>([](TNewImage* d) { d->ButCancel->click(); }, wentOn);
             form.findChild<QAction*>("NewItem")->trigger();
         }},
        {"Open",
         [](TEaselwinForm& form, const Shown& wentOn) {
             AnswerIfShown<QFileDialog>([](QFileDialog* d) { d->reject(); }, wentOn);
             form.findChild<QAction*>("OpenItem")->trigger();
         }},
        {"Close",
         [](TEaselwinForm& form, const Shown& wentOn) {
             form.close();
             *wentOn = !form.isVisible();
         }},
    };
    struct Answer {
        const char* button;
        bool goesOn;
        bool saves;
    };
    const Answer answers[] = {{"WngNOK", false, false}, {"WngDiscard", true, false}, {"WngOK", true, true}};
    int n = 0;
    for (const Command& c : commands)
        for (const Answer& a : answers) {
            SCOPED_TRACE(std::string(c.name) + " answered with " + a.button);
            form->show();
            const QString file = ChangedPictureWithAFile(QString("case%1.png").arg(++n));
            const auto painted = WorkPixels();
            scripted->button = a.button;
            scripted->shown = 0;
            const Shown wentOn = std::make_shared<std::optional<bool>>();
            c.run(*form, wentOn);
            while (!wentOn->has_value())
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_EQ(scripted->shown, 1);
            EXPECT_EQ(scripted->Wngmsg->text(), "The picture has changes that are not saved. Save them first?");
            EXPECT_EQ(**wentOn, a.goesOn);
            if (!a.goesOn) {
                EXPECT_EQ(WorkPixels(), painted) << "the picture stays";
                EXPECT_TRUE(form->Modified);
            }
            // Save wrote the changes to the picture's own file first.
            const QImage onDisk(file);
            ASSERT_FALSE(onDisk.isNull());
            EXPECT_EQ(onDisk.pixel(10, 8) != qRgb(255, 255, 255), a.saves);
        }
}

TEST_F(UnsavedChangesTest, UndoingBackToThePictureAsSavedAsksNothing)
{
    ChangedPictureWithAFile("undo.png");
    // The stroke's snapshot is the picture as saved.
    form->Undo();
    EXPECT_FALSE(form->Modified);
    scripted->shown = 0;
    EXPECT_TRUE(form->MayLeavePicture());
    EXPECT_EQ(scripted->shown, 0);
    // A snapshot from before the last save is not what the file holds.
    form->findChild<QAction*>("ClearItem")->trigger();
    ASSERT_TRUE(form->SaveImageFile(form->FileName, false));
    form->Undo();
    EXPECT_TRUE(form->Modified);
    scripted->button = "WngNOK";
    EXPECT_FALSE(form->MayLeavePicture());
    EXPECT_EQ(scripted->shown, 1);
}

} // namespace
