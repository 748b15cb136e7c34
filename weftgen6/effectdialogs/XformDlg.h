// What every effect's settings dialog shares: the "Wizard chooses" check
// box, which disables every other input of the dialog while it is ticked,
// so that the values shown are the program's to choose.
#pragma once

#include "Utils.h"

#include <QDialog>
#include <QFrame>
#include <cstdint>
#include <functional>

class QBoxLayout;
class QCheckBox;
class QPushButton;
class QRadioButton;

class CXformDlg : public QDialog {
    Q_OBJECT
public:
    explicit CXformDlg(QWidget* parent = nullptr);

    // Inverts the check value and applies the rule below.
    void OnWizardClicked();
    QCheckBox* WizardBox() const { return m_wizardCheck; }

protected:
    // The dialog's check box; clicking it runs OnWizardClicked.
    void SetWizardCheck(QCheckBox* check);
    // Every input control but OK, Cancel and the check box itself is
    // enabled when the check value is 0 and disabled when it is 1; the box
    // shows the value.
    void ApplyWizardRule();

    int m_bWizard = 0; // the check box's value

private:
    QCheckBox* m_wizardCheck = nullptr;
};

// A framed static control whose face its dialog paints: a colour swatch or
// a preview. `paint` runs inside the control's paint handler.
class CPaintedFrame : public QFrame {
public:
    CPaintedFrame(QWidget* parent, const char* id, QSize size, std::function<void(QWidget*)> paint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QWidget*)> m_paint;
};

// Fills a swatch control with the colour, inside its frame; call it from
// the control's paint handler.
void PaintColorRect(QWidget* control, COLORREF colour);

// Controls of the effect dialogs, named by their control id. A push button
// that does not close the dialog on Enter.
QPushButton* DlgPushButton(QWidget* parent, const char* text, const char* id);
QRadioButton* DlgRadioButton(QWidget* parent, const char* text, int id);
// The program's icon and the dialog's F1 hint, as one row of `layout`.
void AddHintRow(QBoxLayout* layout, QWidget* dialog, const char* hint);
// Checks the radio button `checked` of the dialog's buttons `first` to
// `last` (by control id) and clears the others; an id outside the range
// leaves none checked.
void CheckRadioButton(QWidget* dialog, int first, int last, int64_t checked);
