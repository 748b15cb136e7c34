// "Bubble Settings": how many bubbles and how large, their colour, the
// highlight side and colour, and the background.
#pragma once

#include "Bubble.h"
#include "DlgHelpers.h"
#include "EffectControls.h"
#include "XformDlg.h"
#include "XformDlgTable.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QSlider;

class CBubbleDlg : public CXformDlg, public DataExchange {
    Q_OBJECT
public:
    explicit CBubbleDlg(QWidget* parent = nullptr);
    int exec() override;
    bool UpdateData(bool saveAndValidate) override;

    // The size buddy, colour buttons and background group are given addresses inside this member,
    // so fill it by assignment before exec.
    BubbleParams m_Bubble;

    void OnInitDialog();
    void OnSliderMoved();
    void OnKillFocusCount();
    void OnKillFocusSize();
    void OnHilitePosition(int position);
    void OnOK();

    // Null when no button has this id; the callers here use ids the constructor creates.
    QAbstractButton* Button(int id) const;
    QSlider* CountSlider() const { return m_countSlider; }
    QSlider* SizeSlider() const { return m_sizeSlider; }
    QLineEdit* CountEdit() const { return m_countEdit; }
    QLineEdit* SizeEdit() const { return m_sizeEdit; }

private:
    void Enable();

    // Bound in the constructor to m_Bubble.m_dSize, to m_csSize and to the size slider.
    SliderBuddy m_SizeBuddy;
    QString m_csSize;
    // The count while the dialog is open: loaded from the record by OnInitDialog, changed by the
    // slider or edit, stored by OnOK.
    int m_iCount = 0;
    QSlider* m_countSlider;
    QSlider* m_sizeSlider;
    QLineEdit* m_countEdit;
    QLineEdit* m_sizeEdit;
    QCheckBox* m_wizard;
    BackgroundGroup m_background;
};

template <>
struct XformDialog<2> {
    using Dlg = CBubbleDlg;
    // A pointer to member, so code that knows just the number can reach the record in a Dlg
    // object.
    static constexpr auto kRecord = &CBubbleDlg::m_Bubble;
};
