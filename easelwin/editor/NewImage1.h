// The new-picture dialog: width, height and background of a picture made
// from nothing. The caller shows it modally and reads OkPressed, the two
// edits and BackgroundIndex afterwards.
#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

class TNewImage : public QDialog {
    Q_OBJECT
public:
    explicit TNewImage(QWidget* parent = nullptr);

    // Each showing starts unconfirmed, with the remembered background chosen.
    int exec() override;

    QSpinBox* EdWidth = nullptr;
    QSpinBox* EdHeight = nullptr;
    QComboBox* ComboBack = nullptr;
    QPushButton* ButOK = nullptr;
    QPushButton* ButCancel = nullptr;

    bool OkPressed = false;
    int32_t BackgroundIndex = 0; // 0 White, 1 Black, 2 Foreground color, 3 Background color

public slots:
    void FormActivate();
    void ButOKClick();
    void ButCancelClick();
};

// The one new-picture dialog of the run (created at start-up).
extern TNewImage* NewImage;
