// CPntIconEditDlg: "Icon Editor", the paint control and its compact tool bar
// on a 32 × 32 icon given as a colour picture and a one-bit mask, shown at a
// fixed high zoom with a live preview at real size. After OK the caller
// takes the picture and the mask from the paint control.
#pragma once

#include "PntCtrl.h"
#include "PntDlg.h"
#include "PntToolBar.h"

class QTimer;

namespace controls {

class CPntIconEditDlg : public CPntDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 28102;

    explicit CPntIconEditDlg(QWidget* parent = nullptr);

    CPntCtrl* GetPaintCtrl() const { return paint_; }
    CPntToolBar* ToolBar() const { return toolBar_; }
    // The icon's colour picture and mask (1 where transparent); the icon
    // mask rule picks the colour the transparent pixels are painted in.
    bool SetIconBitmaps(const QImage& colour, const QImage& mask);
    bool SetIconDibs(const CDib& colour, const CDib& mask);
    void EnableTransparency(bool on) { paint_->EnableTransparency(on); }
    // Where the preview is drawn, in the dialog's coordinates.
    QRect PreviewRect() const;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool ConvertToPalette();
    void DrawIconPreview(QPainter& p);
    void UpdateToolBar();

    QWidget* preview_;
    CPntCtrl* paint_;
    CPntToolBar* toolBar_;
    QWidget* placeholder_;
    QWidget* grip_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QTimer* idle_;
};

} // namespace controls
