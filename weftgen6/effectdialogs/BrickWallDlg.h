// "Brick Wall Settings": the size of the bricks, their colour and the
// mortar's, and how regular their shapes and colours are. Ivy's and Peeling
// Plaster's dialogs open it from a button of their own on a copy of their
// record's wall. Window thread.
#pragma once

#include "BrickWall.h"
#include "DlgHelpers.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSlider;

class CBrickWallDlg : public QDialog, public DataExchange {
    Q_OBJECT
public:
    explicit CBrickWallDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    BrickWallParams m_BrickWall;

    void OnInitDialog();

    // 0 geometric regularity, 1 colour regularity, 2 brick size.
    QSlider* Slider(int which) const;
    QLineEdit* Edit(int which) const;
    QPushButton* BrickButton() const { return m_brick; }
    QPushButton* MortarButton() const { return m_mortar; }

private:
    struct Buddy {
        SliderBuddy buddy;
        QString text;
        QLineEdit* edit = nullptr;
    };
    Buddy m_buddies[3];
    QPushButton* m_brick;
    QPushButton* m_mortar;
};

// Runs the dialog on `wall`; true (and the wall changed) on OK.
bool RunBrickWallDlg(BrickWallParams& wall, QWidget* parent);
