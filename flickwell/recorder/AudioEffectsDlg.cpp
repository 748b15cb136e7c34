/*
 * Lets the user pick, try out and set the volume of the click and key sounds. The table kSounds
 * ties each row of controls to its label and its member in the settings, and both the constructor
 * and OnKillActive walk it by index. Paths and volumes stay in the controls until OnKillActive
 * stores them; Browse and Play work on a row's path box alone.
 */
#include "AudioEffectsDlg.h"

#include "RecorderSettings.h"
#include "WaveOut.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace flickwell {

namespace {

using S = CRecorderSettings;
struct SoundField {
    const char* label;
    std::string S::*field;
};
// The order counts: entries 0 and 1 go into the mouse group and entry 2 into the keyboard group,
// and the same index selects the controls in sounds_.
const SoundField kSounds[3] = {
    {"Mouse button down sound:", &S::ClickDownFile},
    {"Mouse button up sound:", &S::ClickUpFile},
    {"Key down sound:", &S::KeyDownFile},
};

QSlider* VolumeSlider(int value, const char* name, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(name);
    // The slider clips its value to this range, so a stored volume of 250 shows as 200 and is
    // saved as 200 when the page is left.
    s->setRange(0, 200);
    s->setPageStep(20);
    s->setTickInterval(50);
    s->setTickPosition(QSlider::TicksBelow);
    s->setValue(value);
    return s;
}

} // namespace

CAudioEffectsDlg::CAudioEffectsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : COptionPage("Audio", record, host, parent)
{
    auto* mouse = new QGroupBox("Mouse Sound Effects", this);
    auto* keys = new QGroupBox("Keyboard Sound Effects", this);
    auto* mg = new QGridLayout(mouse);
    auto* kg = new QGridLayout(keys);
    for (size_t i = 0; i < 3; ++i) {
        QWidget* group = i < 2 ? mouse : keys;
        QGridLayout* grid = i < 2 ? mg : kg;
        // Each sound takes two rows, label above path: the mouse sounds start at rows 0 and 2, the
        // key sound at row 0 of its own grid. That is why the volume controls follow at rows 4 and
        // 2.
        const int row = i < 2 ? int(i) * 2 : 0;
        Sound& s = sounds_[i];
        s.path = new QLineEdit(QString::fromStdString(st_.*kSounds[i].field), group);
        // The label doubles as the object name, so rewording it also changes the name the box is
        // found by.
        s.path->setObjectName(kSounds[i].label);
        s.path->setReadOnly(true);
        s.browse = new QToolButton(group);
        s.browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        s.browse->setToolTip("Browse");
        s.play = new QToolButton(group);
        s.play->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        // The box pointer is copied into the handler, which ties each button to its own row after
        // the loop has moved on.
        connect(s.browse, &QToolButton::clicked, this, [this, box = s.path] { Browse(box); });
        connect(s.play, &QToolButton::clicked, this, [this, box = s.path] { Play(box); });
        grid->addWidget(new QLabel(kSounds[i].label, group), row, 0, 1, 3);
        grid->addWidget(s.path, row + 1, 0);
        grid->addWidget(s.browse, row + 1, 1);
        grid->addWidget(s.play, row + 1, 2);
    }
    clickVolume_ = VolumeSlider(st_.ClickVolume, "ClickVolume", mouse);
    keyVolume_ = VolumeSlider(st_.KeyVolume, "KeyVolume", keys);
    mg->addWidget(new QLabel("Volume:", mouse), 4, 0, 1, 3);
    mg->addWidget(clickVolume_, 5, 0, 1, 3);
    kg->addWidget(new QLabel("Volume:", keys), 2, 0, 1, 3);
    kg->addWidget(keyVolume_, 3, 0, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mouse);
    layout->addWidget(keys);
    layout->addStretch(1);
    WatchControls();
}

void CAudioEffectsDlg::Browse(QLineEdit* box)
{
    const QString current = box->text();
    QString folder;
    // The dialog opens in the folder of the current sound; with no sound set the folder stays
    // empty and Qt picks the starting place.
    if (!current.isEmpty())
        folder = QFileInfo(current).absolutePath();
    QFileDialog dialog(this, "Select Sound File", folder, "Sound Files (*.wav)");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    box->setText(dialog.selectedFiles().front());
    emit Modified();
}

// Plays the file named in the box rather than the stored one, so a new choice can be heard before
// the page is left.
void CAudioEffectsDlg::Play(QLineEdit* box)
{
    std::string error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool played = audio::PlayWaveFile(box->text().toStdString(), error);
    // Restored before the message below, which would otherwise appear under the wait cursor.
    // Override cursors stack, so the one set above needs exactly one restore.
    QApplication::restoreOverrideCursor();
    if (!played)
        Ask(QString("Unable to play sound: %1").arg(box->text()), QMessageBox::Warning);
}

// Stores all three paths and both volumes without checking them, so this page never refuses to be
// left.
bool CAudioEffectsDlg::OnKillActive()
{
    for (size_t i = 0; i < 3; ++i)
        st_.*kSounds[i].field = sounds_[i].path->text().toStdString();
    st_.ClickVolume = clickVolume_->value();
    st_.KeyVolume = keyVolume_->value();
    return true;
}

} // namespace flickwell
