// CPntNewImageDlg: "Enter Bitmap Dimensions", the paint control's question
// for the width, height and colour depth of a new or resized picture, or
// for cropping to the selection instead. Sizes are kept within what the
// paint control can hold; anything else is refused with a message.
#pragma once

#include "PntDlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace controls {

class CPntNewImageDlg : public CPntDlg {
    Q_OBJECT
public:
    explicit CPntNewImageDlg(QWidget* parent = nullptr);

    // Width and height, and the depth's entry (unknown depths: 256 colours).
    void SetValues(int width, int height, int bitsPerPixel);
    int GetBitCount() const;

    int width = 0;
    int height = 0;
    bool crop = false;
    int depthIndex = 1;
    bool cropAllowed = false;

    // The largest side accepted.
    static constexpr int kMaxSide = 4096;

    bool UpdateData(bool save) override;
    QLineEdit* WidthEdit() const { return widthEdit_; }
    QLineEdit* HeightEdit() const { return heightEdit_; }
    QCheckBox* CropCheck() const { return cropCheck_; }
    QComboBox* DepthList() const { return depthList_; }

protected:
    bool OnInitDialog() override;
    void OnCropClicked();

private:
    QLabel* widthLabel_;
    QLabel* heightLabel_;
    QLineEdit* widthEdit_;
    QLineEdit* heightEdit_;
    QComboBox* depthList_;
    QCheckBox* cropCheck_;
};

} // namespace controls
