// Advanced area selection: edits a selection colour with vertical hue,
// saturation and value sliders, an invert switch and a smoothing slider,
// and shows at once, as a grey picture, which parts of a small copy of the
// original the selection picks. Window thread only.
#pragma once

#include "Dadc.h"
#include "DlgHelpers.h"
#include "Hsv.h"

#include <QDialog>
#include <QString>
#include <memory>

class QCheckBox;
class QLineEdit;
class QSlider;
class QWidget;

class CHsvSelDlg : public QDialog, public DataExchange {
    Q_OBJECT
public:
    explicit CHsvSelDlg(QWidget* parent = nullptr);
    ~CHsvSelDlg() override;

    // Makes the small copy of `original` (its size divided by `divisor`)
    // that the preview analyses; false (shown) when it cannot.
    bool SetupPreview(const CDADC* original, int divisor);
    // The same for an original of any size, with its reduce factor: one
    // wider than 64 × 64 pixels is first reduced to a copy whose factor
    // stays within the divisors SetupPreview takes.
    bool SetupPreviewOf(const CDADC* original);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    void OnSliderMoved();
    void OnKillFocusHue();
    void OnKillFocusSaturation();
    void OnKillFocusValue();
    void OnInvert();
    void OnDefault();
    void OnSet();
    void OnApplyNow();

    // Paint handlers of the preview area and the swatch.
    void PaintPreview(QWidget* area);
    void PaintSwatch(QWidget* swatch);

    const CDADC* SmallOriginal() const { return m_pSmallOrig.get(); }
    const CDADC* Preview() const { return m_pPreview.get(); }
    // The colour of the edited hue, saturation and value.
    COLORREF EditedColour() const;

    CHsv m_Hsv; // in before exec, out after Set or Apply Now
    int m_bApplyNow = 0;
    double m_dHue = 0, m_dSaturation = 0, m_dValue = 1;
    int m_bInvert = 0;

private:
    void OnInitDialog();
    bool RenewPreview();
    void KillFocus(SliderBuddy& buddy);

    SliderBuddy m_HueBuddy, m_SatBuddy, m_ValBuddy;
    QString m_csHue, m_csSat, m_csVal;
    QSlider* m_hueSlider;
    QSlider* m_satSlider;
    QSlider* m_valSlider;
    QSlider* m_smoothSlider;
    QLineEdit* m_hueEdit;
    QLineEdit* m_satEdit;
    QLineEdit* m_valEdit;
    QCheckBox* m_invert;
    QWidget* m_previewArea;
    QWidget* m_swatch;
    std::unique_ptr<CDADC> m_pSmallOrig;
    std::unique_ptr<CDADC> m_pPreview;
    bool m_paintFailureShown = false;
};
