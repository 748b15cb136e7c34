// The tiling dialog: how many copies of the picture across and down. Each
// factor has an edit (1..500) and a slide bar one above it (2..501).
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class TEaselwinForm;

class TTileForm : public QDialog {
    Q_OBJECT
public:
    explicit TTileForm(TEaselwinForm& form, QWidget* parent = nullptr);

    int exec() override;

    QSpinBox* EditWidth = nullptr;
    QSpinBox* EditHeight = nullptr;
    QSlider* TrackWidth = nullptr;
    QSlider* TrackHeight = nullptr;
    QLabel* CapNote = nullptr;
    QPushButton* OKbtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    bool OkPressed = false;
};
