// The window side of recovering takes a crash left behind: the question at
// start, the repair, then naming and saving as at the end of a take.

#include "RecorderTake.h"

#include "AviOut.h"
#include "MessageBoxes.h"
#include "ProductInfo.h"
#include "RecorderSettings.h"
#include "TakeRecovery.h"

#include <QDateTime>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace flickwell {

namespace {

// Shown in the user's local time and short date format.
QString WhenWritten(const LeftoverTake& take)
{
    return QLocale().toString(QDateTime::fromSecsSinceEpoch(take.writtenSecs), QLocale::ShortFormat);
}

// Closing the box or pressing Escape counts as Later, the button with the reject role, so a
// dismissed question leaves the take's file alone.
CRecorderTake::Recovery AskRecovery(QWidget* parent, const QString& text)
{
    QMessageBox box(QMessageBox::Question, ProductInfo().recorderName, text, QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText); // the text names the take's file
    QPushButton* recover = box.addButton("&Recover", QMessageBox::AcceptRole);
    box.addButton("&Later", QMessageBox::RejectRole);
    QPushButton* drop = box.addButton("&Delete", QMessageBox::DestructiveRole);
    box.setDefaultButton(recover);
    box.exec();
    if (box.clickedButton() == recover)
        return CRecorderTake::Recovery::Recover;
    return box.clickedButton() == drop ? CRecorderTake::Recovery::Delete : CRecorderTake::Recovery::Later;
}

} // namespace

// Handles the leftover takes one after another; a failure or a Later on one does not stop the
// rest. Only takes really moved to a name are counted.
int CRecorderTake::OfferRecovery()
{
    int saved = 0;
    for (const LeftoverTake& take : FindLeftoverTakes(TakeFolder(settings_->VideoTempDir))) {
        const QString text =
            QString("A recording was not finished: the program ended while it was being recorded.\n\n%1\n"
                    "last written %2, %3 MB\n\nRecover it? Later leaves it where it is until the next start.")
                .arg(QString::fromStdString(take.path.string()), WhenWritten(take))
                .arg(double(take.bytes) / (1 << 20), 0, 'f', 1);
        const Recovery answer = prompts_.recover ? prompts_.recover(text) : AskRecovery(window_, text);
        if (answer == Recovery::Later)
            continue;
        std::error_code ec;
        if (answer == Recovery::Delete) {
            // The error_code overload keeps a failed removal from throwing and ending the loop.
            std::filesystem::remove(take.path, ec);
            continue;
        }
        // Repaired where it lies, before a name is asked for, so the user is not asked to name a
        // take that cannot be recovered. On failure the file is not removed here.
        const video::AviRepairResult r = RecoverTake(take.path);
        if (!r.ok) {
            say_(QString("The recording %1 could not be recovered: %2")
                     .arg(QString::fromStdString(take.path.string()), QString::fromStdString(r.error)));
            continue;
        }
        UnsavedMovie movie;
        movie.temp = take.path;
        // NameAndSave returns nothing, so the move lambda notes its own success here. Capturing by
        // reference works because NameAndSave calls the lambdas before it returns. After a failed
        // try and a good retry the flag is true, and it adds 1 to the count.
        bool moved = false;
        movie.move = [&](const std::filesystem::path& to, std::string& error) {
            return moved = MoveTakeFile(take.path, to, error);
        };
        movie.keep = [] {}; // it stays where it is
        movie.drop = [&] { std::filesystem::remove(take.path, ec); };
        NameAndSave(movie);
        saved += moved;
    }
    return saved;
}

} // namespace flickwell
