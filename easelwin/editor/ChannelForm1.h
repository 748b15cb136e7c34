// The transparency and channels dialog: which colour channels an action may
// change, how much of the old picture shows through a whole-picture action,
// pixel variation and mutation, and the divisor and limit colours. Its
// controls are the settings: every action reads them when it starts.
#pragma once

#include "Pixelpainter.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class TRestrictForm;

// The records the dialog sets; they must outlive it.
struct ChannelRecords {
    ChannelSpec& Channels;
    ColorSpec& DivColor;
    ColorSpec& LowColor;
    ColorSpec& HighColor;

    ChannelRecords(ChannelSpec& channels, ColorSpec& div, ColorSpec& low, ColorSpec& high)
        : Channels(channels), DivColor(div), LowColor(low), HighColor(high)
    {
    }
    // The painter state holds them all.
    ChannelRecords(PainterState& state)
        : ChannelRecords(state.Channels, state.DivColor, state.LowColor, state.HighColor)
    {
    }
};

class TChannelForm : public QDialog {
    Q_OBJECT
public:
    explicit TChannelForm(ChannelRecords records, QWidget* parent = nullptr);

    void TrackTransChange();
    void Chann_OKClick();
    void Chann_defClick();
    void ColorDivMouseDown();
    void ColorLowMouseDown();
    void ColorHighMouseDown();
    // Repaints the three swatches from the form's colour records.
    void ShowColours();

    // The colour chooser (see TRestrictForm::ChooseColour).
    std::function<std::optional<uint32_t>(uint32_t initial)> ChooseColour;

    QSlider* TrackTrans = nullptr;
    QLabel* LabTrans = nullptr;
    QCheckBox* CRed = nullptr;
    QCheckBox* CGreen = nullptr;
    QCheckBox* CBlue = nullptr;
    QPushButton* ColorDiv = nullptr;
    QPushButton* ColorLow = nullptr;
    QPushButton* ColorHigh = nullptr;
    QSlider* TrackPixelVary = nullptr;
    QLabel* LabPixelVary = nullptr;
    QSlider* TrackMutate = nullptr;
    QLabel* LabMutate = nullptr;
    QPushButton* Chann_OK = nullptr;
    QPushButton* Chann_def = nullptr;

private:
    void PickColour(QPushButton* swatch, ColorSpec& spec);
    ChannelRecords records_;
};

// Gathers the channel dialog's controls and the restriction dialog's choice
// into the painter state; every action calls it as it starts.
void ReadChannelSettings(PainterState& state, const TChannelForm& channels, const TRestrictForm& restrict);
