// "Watermark", a page of the Effects Settings sheet: the picture stamped into
// the frames, over or under them, its scale, place and offsets, with a small
// preview window beside the sheet that shows the watermark on a 320 × 240
// frame as the controls change.
#pragma once

#include "OptionSheet.h"

#include <QDialog>
#include <QImage>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace flickwell {

class CColorWnd;
struct CWatermarkSpec;

// The preview: a 320 × 240 frame of the kit's two-colour background with
// the watermark drawn on it. Closing only hides it.
class CWatermarkPreviewDlg : public QDialog {
    Q_OBJECT
public:
    explicit CWatermarkPreviewDlg(QWidget* parent = nullptr);
    // Draws the watermark of `spec` again; false (with the background alone
    // left) when its picture cannot be read.
    bool Render(const CWatermarkSpec& spec);
    const QImage& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override { hide(); }

private:
    QImage picture_;
};

class CWatermarkDlg : public COptionPage {
    Q_OBJECT
public:
    CWatermarkDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    void OnSetActive() override;
    bool OnKillActive() override;

    // Tests reach the controls through these.
    QLineEdit* PathBox() const { return path_; }
    QRadioButton* OverlayChoice() const { return overlay_; }
    QRadioButton* UnderlayChoice() const { return underlay_; }
    QCheckBox* TransparentBox() const { return transparent_; }
    QCheckBox* EmbossBox() const { return emboss_; }
    QPushButton* PositionButton(int i) const { return positions_[size_t(i)]; }
    // 0 scale, 1 horizontal offset, 2 vertical offset.
    QSlider* SizeSlider(int i) const { return sliders_[size_t(i)]; }
    QLabel* SizeValue(int i) const { return values_[size_t(i)]; }
    CWatermarkPreviewDlg* Preview() const { return preview_; }
    // Stores a picture path as Browse does after the dialog's OK.
    void SetPath(const QString& path);
    void OnPreview();

private:
    void EnableGroups();
    void Refresh();

    QLineEdit* path_ = nullptr;
    QRadioButton *overlay_ = nullptr, *underlay_ = nullptr;
    QCheckBox *transparent_ = nullptr, *emboss_ = nullptr;
    QPushButton* change_ = nullptr;
    CColorWnd* swatch_ = nullptr;
    QComboBox* direction_ = nullptr;
    QSlider* depth_ = nullptr;
    QLabel* depthValue_ = nullptr;
    std::array<QPushButton*, 9> positions_{};
    std::array<QSlider*, 3> sliders_{};
    std::array<QLabel*, 3> values_{};
    CWatermarkPreviewDlg* preview_ = nullptr;
};

} // namespace flickwell
