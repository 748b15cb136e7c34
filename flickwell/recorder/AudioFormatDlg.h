// "Audio Format": the chooser of the movie's sound format, listing the same
// catalogue the audio compressor can write, and the "&Audio Setup..." step
// that accepts a choice only when the take's sound can be converted to it.
#pragma once

#include "WaveFormat.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QComboBox;

namespace flickwell {

class CAudioFormatDlg : public QDialog {
    Q_OBJECT
public:
    // Starts on `current` (added to its tag's list when the list lacks it).
    explicit CAudioFormatDlg(const video::WaveFormat& current, QWidget* parent = nullptr);
    video::WaveFormat Format() const;

    QComboBox* TagBox() const { return tags_; }
    QComboBox* AttributeBox() const { return attributes_; }

private:
    void FillAttributes(const video::WaveFormat* select);

    QComboBox* tags_;
    QComboBox* attributes_;
    std::vector<video::WaveFormat> formats_; // the attribute box's entries
};

// True when the take's sound (PCM) can be compressed into `chosen`.
bool AcceptAudioFormatChoice(const video::WaveFormat& chosen);

// The "&Audio Setup..." button: runs the chooser on `aviAudioFmt` and
// replaces it with an accepted choice; true when it was replaced.
bool RunAudioSetup(QWidget* parent, std::vector<uint8_t>& aviAudioFmt);

// The audio lines of the AVI page's description: "Audio Codec:\t...\r\n"
// "Audio Format:\t...".
QString AudioCodecDescription(const std::vector<uint8_t>& aviAudioFmt);

} // namespace flickwell
