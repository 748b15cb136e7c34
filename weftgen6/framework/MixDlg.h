// Mix Settings: the mix type, the percent of the original and the mix
// sharpness of the current idea, with the mix's own selection colour for
// the mix by closeness.
#pragma once

#include "DlgHelpers.h"
#include "Hsv.h"

#include <QDialog>

class CDADC;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class CMixDlg : public QDialog, public DataExchange {
    Q_OBJECT
public:
    explicit CMixDlg(QWidget* parent = nullptr);
    void SetupDCs(const CDADC* original);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    void OnSelectType(int index);
    void OnSliderMoved();
    void OnKillFocusPercent();
    void OnKillFocusSharpness();
    void OnHsvButton();
    void OnSet();
    void OnApplyNow();

    int m_iMixType = 0;
    int m_bApplyNow = 0;
    CHsv m_Hsv;
    int m_iPercentOrig = 50;
    unsigned m_uMixSharpness = 0;
    const CDADC* m_pOrig = nullptr;

private:
    void EnableByType();

    QComboBox* m_types;
    QSlider* m_percentSlider;
    QSlider* m_sharpSlider;
    QLineEdit* m_percentEdit;
    QLineEdit* m_sharpEdit;
    QLabel* m_prompt;
    QPushButton* m_hsv;
};
