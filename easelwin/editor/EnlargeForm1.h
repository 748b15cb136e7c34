// The canvas dialog: either a larger canvas with the picture at one of nine
// places, or margins cut off the four sides. The caller reads EnlargeChosen
// (with the size edits and OffsetX, OffsetY) or CutChosen (with Margins).
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class TEaselwinForm;

class TEnlargeForm : public QDialog {
    Q_OBJECT
public:
    explicit TEnlargeForm(TEaselwinForm& form, QWidget* parent = nullptr);

    int exec() override;
    void FormActivate();
    void EnlargeBtnClick();
    void MarginBtnClick();

    QSpinBox* EdXord = nullptr;
    QSpinBox* EdYord = nullptr;
    QCheckBox* Ratio = nullptr;
    QToolButton* Reset = nullptr;
    QToolButton* Mult2 = nullptr;
    // PosUL, PosUU, PosUR, PosLL, PosCC, PosRR, PosBL, PosBB, PosBR (Tag 0..8).
    std::array<QToolButton*, 9> Positions{};
    QPushButton* EnlargeBtn = nullptr;
    QPushButton* CancelBtn1 = nullptr;
    QSpinBox* EdLeft = nullptr;
    QSpinBox* EdRight = nullptr;
    QSpinBox* EdTop = nullptr;
    QSpinBox* EdBottom = nullptr;
    QCheckBox* MarginBox = nullptr;
    QPushButton* MarginBtn = nullptr;
    QPushButton* CancelBtn2 = nullptr;
    QLabel* CapNote = nullptr;

    int32_t OffsetX = 0, OffsetY = 0;
    std::array<int32_t, 4> Margins{}; // left, right, top, bottom
    double AspectRatio = 1.0;
    bool EnlargeChosen = false, CutChosen = false;

private:
    // With "Proportional margins" on, the four margin edits move together.
    void MarginChanged(int tag);
    std::array<QSpinBox*, 4> MarginEdits() const { return {EdLeft, EdRight, EdTop, EdBottom}; }
    TEaselwinForm& form_;
};
