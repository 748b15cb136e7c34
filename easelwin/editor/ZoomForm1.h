// The free zoom dialog: a slide bar that zooms the view at once; OK keeps
// the zoom, "Reset to 1:1" goes back to 100 %, any other close returns to
// the zoom that was set before.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;
class TEaselwinForm;

class TZoomForm : public QDialog {
    Q_OBJECT
public:
    explicit TZoomForm(TEaselwinForm& form, QWidget* parent = nullptr);

    int exec() override;

    QSlider* TrackZoom = nullptr;
    QLabel* LabZoom = nullptr;
    QPushButton* ZoomOK = nullptr;
    QPushButton* ZoomRes = nullptr;

protected:
    void done(int result) override;

private:
    TEaselwinForm& form_;
};
