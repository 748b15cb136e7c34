// "Video Compression Setup": which compressor writes the AVI's video, with
// its quality, key-frame interval and data rate; the compressor's own
// settings are kept at once in "Codec Configuration".
#pragma once

#include "Compressors.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace registry {
class Key;
}

namespace flickwell {

struct VideoCompressionRecord {
    uint32_t handler = video::kDib;
    int quality = -1;       // -1 the compressor's default, else 0..10000
    int keyFrameEvery = 0;  // 0 off
    int dataRate = 0;       // KB a second, 0 off
};

// The picture the compressors are asked about.
struct CompressionSample {
    int width = 0, height = 0, bits = 24;
};

class CVideoCompressionDlg : public QDialog {
    Q_OBJECT
public:
    CVideoCompressionDlg(const VideoCompressionRecord& record, std::optional<CompressionSample> sample,
                         registry::Key& key, QWidget* parent = nullptr);
    ~CVideoCompressionDlg() override;

    const VideoCompressionRecord& Record() const { return record_; }
    // The compressor of each list entry; null for "Full Frames (Uncompressed)".
    video::Compressor* EntryCompressor(int index) const;

    QComboBox* List() const { return list_; }
    QScrollBar* QualityBar() const { return quality_; }
    QLabel* QualityText() const { return qualityText_; }
    QCheckBox* KeyFrameBox() const { return keyCheck_; }
    QLineEdit* KeyFrameEdit() const { return keyEdit_; }
    QCheckBox* DataRateBox() const { return rateCheck_; }
    QLineEdit* DataRateEdit() const { return rateEdit_; }
    QPushButton* ConfigureButton() const { return configure_; }
    QPushButton* AboutButton() const { return about_; }

    // Keeps the selected compressor's state: what "Con&figure..." does after
    // its box closed. False when nothing was written.
    bool KeepState();

public slots:
    void accept() override;
    void OnConfigure();
    void OnAbout();

private:
    void OnSelected();
    void OnChecked();
    void SetQuality(int position);

    VideoCompressionRecord record_;
    registry::Key& key_;
    std::vector<std::unique_ptr<video::Compressor>> compressors_; // by entry; null for uncompressed
    QComboBox* list_;
    QLabel* qualityLabel_;
    QLabel* qualityText_;
    QScrollBar* quality_;
    QCheckBox *keyCheck_, *rateCheck_;
    QLineEdit *keyEdit_, *rateEdit_;
    QLabel *framesLabel_, *rateLabel_;
    QPushButton *configure_, *about_;
};

} // namespace flickwell
