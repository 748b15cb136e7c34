// The colour restrictions dialog: which of the seventeen rules limits the
// next action to some pixels, and its tolerance. The chosen rule and
// tolerance change only with OK; the two range colours change as soon as
// they are picked.
#pragma once

#include "Pixelpainter.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;

// The two colours of the colour-range rule, which the dialog sets; they
// must outlive it.
struct RangeColours {
    ColorSpec& Low;
    ColorSpec& High;

    RangeColours(ColorSpec& low, ColorSpec& high) : Low(low), High(high) {}
    // The painter state holds both.
    RangeColours(PainterState& state) : RangeColours(state.RangeLowColor, state.RangeHighColor) {}
};

class TRestrictForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRuleCount = 17;
    explicit TRestrictForm(RangeColours colours, QWidget* parent = nullptr);

    void FormActivate();
    void ShowSelection();
    int SelectedRule();
    void RestOKClick();
    void RestNOKClick();
    void RestDefClick();
    void TrackEpsiChange();
    void ShowRestriction();
    void ColorLowMouseDown();
    void ColorHighMouseDown();

    // Dialog state, kept for the run and between runs.
    int32_t RestIndex = 0;
    int32_t RestEpsilon = 0;

    // Where "Restrict: n" goes (the status bar's panel 4).
    std::function<void(const QString&)> ShowStatus;
    // The colour chooser: the colour picked from `initial`, or nothing when
    // the user cancelled. Starts as the standard colour dialog.
    std::function<std::optional<uint32_t>(uint32_t initial)> ChooseColour;

    QWidget* RestrictPan1 = nullptr;
    std::array<QRadioButton*, kRuleCount> Rest{};
    QSlider* TrackEpsi = nullptr;
    QLabel* LabEpsi = nullptr;
    QPushButton* ColorLow = nullptr;
    QPushButton* ColorHigh = nullptr;
    QPushButton* RestOK = nullptr;
    QPushButton* RestDef = nullptr;
    QPushButton* RestNOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void PickRangeColour(QPushButton* swatch, ColorSpec& spec);
    RangeColours colours_;
};

// Paints a colour swatch button in a TColor (0x00BBGGRR).
void PaintSwatch(QPushButton* swatch, uint32_t colour);
// The standard colour dialog over `parent`, as the chooser hooks use it.
std::optional<uint32_t> AskColour(QWidget* parent, uint32_t initial);
