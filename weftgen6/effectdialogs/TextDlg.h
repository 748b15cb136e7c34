// "Text Settings": the phrase, how many letters across, the font, letters
// overtyped in one colour or each in the original's colour, and the paper
// (designed colours or the original).
#pragma once

#include "DlgControls.h"
#include "DlgHelpers.h"
#include "EffectControls.h"
#include "TextEffect.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CTextDlg : public CXformDlg {
    Q_OBJECT
public:
    explicit CTextDlg(QWidget* parent = nullptr);
    int exec() override;

    CText m_Text;

    void OnInitDialog();
    void OnFont();
    void OnOK();

    QLineEdit* Phrase() const { return m_phrase; }
    IntSliderEdit* Letters() const { return m_letters; }
    QLabel* FaceName() const { return m_faceName; }
    QPushButton* FontButton() const { return m_font; }
    QPushButton* TextColour() const { return m_colour; }
    QRadioButton* Overtype() const { return m_overtype; }
    QRadioButton* FromImage() const { return m_fromImage; }
    const BackgroundGroup& Paper() const { return m_paper; }

private:
    void Enable();
    void ShowChoices();

    QLineEdit* m_phrase;
    IntSliderEdit* m_letters;
    QLabel* m_faceName;
    QPushButton* m_font;
    QPushButton* m_colour;
    QRadioButton* m_overtype;
    QRadioButton* m_fromImage;
    BackgroundGroup m_paper;
};

template <>
struct XformDialog<44> {
    using Dlg = CTextDlg;
    static constexpr auto kRecord = &CTextDlg::m_Text;
};
