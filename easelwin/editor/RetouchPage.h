// The Retouch page: seventeen retouch kinds applied by the brush along a
// stroke, the paint colour picked at the press or at every move, strokes
// committed at once or on demand ("Update"), and "Clear".
#pragma once

#include "Abrushdraw.h"
#include "Retouchpainter.h"
#include "ToolPage.h"

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;

class TRetouchPage : public TToolPage {
public:
    explicit TRetouchPage(TEaselwinForm& form);

    void Build(QWidget* page) override;
    void StartUp() override;
    void Leave() override;
    void PictureChanged() override;
    bool HasImagePass() const override { return false; }
    void MouseDown(int x, int y, int X, int Y) override;
    void MouseMove(int x, int y) override;
    void MouseUp(int x, int y) override;

    // The page's controls into the engine's settings.
    RetouchSettings ReadSettings() const;
    void Rtch_btn1Click();
    void Rtch_chk4Click();
    void RtchUpdt_btnClick();
    void RtchClearClick();

    QListWidget* Rtch_LB1 = nullptr;
    QRadioButton* Rtch_btn1 = nullptr; // "Start color"
    QRadioButton* Rtch_btn2 = nullptr; // "Move color"
    QCheckBox* Rtch_chk1 = nullptr;    // "Abrush watch"
    QCheckBox* Rtch_chk2 = nullptr;    // "Pick jitterd"
    QCheckBox* Rtch_chk3 = nullptr;    // "Wrap FH"
    QCheckBox* Rtch_chk4 = nullptr;    // "Update on demand"
    QPushButton* RtchUpdt_btn = nullptr;
    QPushButton* RtchClear = nullptr;

    // The popup's "Automatic brushing" shows the grid; any other item hides it.
    void AutoBrushingChosen(bool chosen);
    // The drag over the grid, then the run.
    void AutoMouseDown(int x, int y);
    void AutoMouseMove(int x, int y);
    void AutoMouseUp(int x, int y);

    TRetouchEngine Engine;
    TAutoBrushEngine Auto;

private:
    bool autoDrag_ = false;
};
