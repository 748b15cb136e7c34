// CPntBitmapEditDlg: "Edit Image", a resizable dialog that puts the paint
// control, its tool bar and a zoom slider in front of the user to edit a
// picture of any size. The caller prepares the picture through the paint
// control before running the dialog and reads it back after OK.
#pragma once

#include "PntCtrl.h"
#include "PntDlg.h"
#include "PntToolBar.h"

class QLabel;
class QSlider;
class QTimer;

namespace controls {

class CPntBitmapEditDlg : public CPntDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 28101;

    explicit CPntBitmapEditDlg(QWidget* parent = nullptr);

    CPntCtrl* GetPaintCtrl() const { return paint_; }
    CPntToolBar* ToolBar() const { return toolBar_; }
    QSlider* ZoomSlider() const { return slider_; }
    bool HasImage() const { return !paint_->Picture().Empty(); }
    QImage GetImageBitmap() const { return paint_->Picture().ToImage(); }

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSliderAction(int action);
    void OnSliderMoved(int value);
    void OnMagChanged();
    void UpdateToolBar();

    QSlider* slider_;
    CPntCtrl* paint_;
    CPntToolBar* toolBar_;
    QWidget* placeholder_;
    QLabel* labels_[3];
    QWidget* grip_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QTimer* idle_;
};

} // namespace controls
