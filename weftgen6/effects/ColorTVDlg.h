// The "Color Television" settings dialog: the wizard check box and the
// pixel-size slider, in steps of 3.
#pragma once

#include "ColorTV.h"

#include <QDialog>

class QCheckBox;
class QSlider;

class CColorTVDlg : public QDialog {
    Q_OBJECT
public:
    explicit CColorTVDlg(QWidget* parent = nullptr);

    ColorTVParams m_ColorTV;

    // Shows the record's values; called by exec() through showEvent once.
    void OnInitDialog();
    void OnWizardClicked();
    void OnOK();

    QSlider* Slider() const { return m_slider; }
    QCheckBox* WizardBox() const { return m_check; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSlider* m_slider = nullptr;
    QCheckBox* m_check = nullptr;
    int m_bWizard = 0;
    bool m_initDone = false;
};
