// The "Background designer": the geometry of a background, its two colours
// and a preview of it. The caller fills m_Background before exec() and
// reads it back after OK; the use-original member passes through untouched.
#pragma once

#include "Background.h"

#include <QDialog>

class QAbstractButton;
class QPushButton;

class CBackgroundDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBackgroundDlg(QWidget* parent = nullptr);
    int exec() override;

    BackgroundParams m_Background;

    void OnInitDialog();
    void OnGeometry(int geometry);
    void OnColor1();
    void OnColor2();
    void OnSwapColors();

    QAbstractButton* GeometryRadio(int geometry) const;
    QPushButton* Color2Button() const { return m_color2; }
    QPushButton* SwapButton() const { return m_swap; }

private:
    // "Color 2" and "Swap Colors" mean something only for a shading.
    void ApplyEnableRule();

    QPushButton* m_color2 = nullptr;
    QPushButton* m_swap = nullptr;
};

// Paints `background` over the whole face of the dialog's control named `id`
// (nothing without one), drawn as a drawing's floor is. Call it from that
// control's paint handler.
void DrawBackgroundInDlgItem(const BackgroundParams& background, QWidget* dialog, const char* id);

// Runs the designer on `background`; true (and `background` changed) on OK.
bool RunBackgroundDesigner(BackgroundParams& background, QWidget* parent);
