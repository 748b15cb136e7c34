// The histogram page: the histograms of the picture in a chart, and the
// tones changed by histogram equalisation or through a tone curve, one of
// eleven predefined operations or the curve drawn in the LUT editor ("User
// defined", whose double click opens the editor). Strokes change the tones
// through the page frame; "Image" changes the whole picture. The chart
// follows every change.
#pragma once

#include "IplPage.h"
#include "Iplhistogram.h"
#include "ToolForm1.h"

#include <array>

class QCheckBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class THistoForm;
class TLUTForm;

class THistoPage : public TIplPage {
public:
    explicit THistoPage(TEaselwinForm& form);

    void Build(QWidget* page) override;
    void StartUp() override;
    void Enter() override;
    void Leave() override;
    bool Prepare() override;
    void StrokeEnded() override;
    void ApplyToImage() override;
    void PictureChanged() override { ShowHistogram(); }

    // The work picture's histograms into the chart.
    void ShowHistogram();
    void Histo_btnClick();
    void HistoStrUserClick();
    void HistoRCClick();

    THistoForm* HistoForm = nullptr;
    TLUTForm* LUTForm = nullptr;
    std::array<QCheckBox*, 4> Histo_chk{}; // "R", "G", "B", "Luminance"
    TListSwitch Lists; // Histo_btn1 "Predefined", Histo_btn2 "User defined"
    QListWidget* Histo_LB1 = nullptr;
    QListWidget* Histo_LB2 = nullptr;
    QSpinBox* Histo_ed1 = nullptr;         // "Grouping interval"
    // The histograms of the last ShowHistogram ("Eq. luminance" uses them).
    Histograms Last;

protected:
    void ListClicked(QListWidget* list, int index) override;

private:
    TToolForm& tool_;
};
