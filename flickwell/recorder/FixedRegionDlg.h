// "Fixed Region": the size and optional start point of the fixed capture
// region, typed in or dragged out on the screen.
#pragma once

#include "RecorderSettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace flickwell {

struct FixedRegionRecord {
    int x = 0, y = 0, width = 320, height = 240;
    bool useStartPoint = false;
};

class CFixedRegionDlg : public QDialog {
    Q_OBJECT
public:
    CFixedRegionDlg(const FixedRegionRecord& record, const DesktopRect& desktop, QWidget* parent = nullptr);

    const FixedRegionRecord& Record() const { return record_; }
    // A region the user dragged out on the screen (screen coordinates).
    void SetSelectedRegion(const QRect& r);
    // While the screen selection runs, the keys that would close the dialog are swallowed.
    void SetSelecting(bool selecting) { selecting_ = selecting; }
    // Where the refusal goes; by default a message box.
    void SetMessageSink(std::function<void(const QString&)> sink) { say_ = std::move(sink); }

    QLineEdit* WidthBox() const { return width_; }
    QLineEdit* HeightBox() const { return height_; }
    QLineEdit* StartXBox() const { return startX_; }
    QLineEdit* StartYBox() const { return startY_; }
    QCheckBox* StartPointBox() const { return useStart_; }

public slots:
    void accept() override;
    void reject() override;

signals:
    // "&Select": the main window lets the user drag the region out.
    void SelectRequested();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OnStartPointClicked();

    FixedRegionRecord record_;
    DesktopRect desktop_;
    bool selecting_ = false;
    std::function<void(const QString&)> say_;
    QLineEdit *width_, *height_, *startX_, *startY_;
    QCheckBox* useStart_;
};

} // namespace flickwell
