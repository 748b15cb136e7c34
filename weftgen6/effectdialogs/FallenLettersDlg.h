// "Fallen Letters Settings": the letters to pick from, how many fall and how
// large, whether the picture steers where they land and how large they are,
// the font, the colouring and the background.
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "EffectControls.h"
#include "FallenLetters.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CFallenLettersDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CFallenLettersDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    FallenLettersParams m_FallenLetters;

    void OnInitDialog();
    void OnOK();

    QLineEdit* Letters() const { return m_text; }
    IntSliderEdit* Count() const { return m_count; }
    QLineEdit* SizeEdit() const { return m_sizeEdit; }
    QCheckBox* Intensity() const { return m_intensity; }
    QCheckBox* SizeByImage() const { return m_size; }
    QComboBox* Colouring() const { return m_colouring; }
    QPushButton* Solid() const { return m_solid; }
    QLabel* FaceName() const { return m_faceName; }
    const BackgroundGroup& Background() const { return m_background; }

private:
    void Enable();

    QLineEdit* m_text;
    IntSliderEdit* m_count;
    QLineEdit* m_sizeEdit;
    SliderBuddy m_sizeBuddy;
    QString m_sizeText;
    QCheckBox* m_intensity;
    QCheckBox* m_size;
    QComboBox* m_colouring;
    QPushButton* m_solid;
    QPushButton* m_font;
    QLabel* m_faceName;
    BackgroundGroup m_background;
};

template <>
struct XformDialog<14> {
    using Dlg = CFallenLettersDlg;
    static constexpr auto kRecord = &CFallenLettersDlg::m_FallenLetters;
};
