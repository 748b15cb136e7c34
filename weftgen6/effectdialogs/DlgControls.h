// Building blocks of the effect dialogs that edit numbers and colours: a
// slider with its edit box, a colour button with its swatch, and a palette
// of colour cells chosen by a double click. Window thread only.
#pragma once

#include "Utils.h"

#include <QFrame>
#include <QObject>
#include <functional>

class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

QSlider* DlgSlider(QWidget* parent, const char* id, int min, int max);
QLineEdit* DlgEdit(QWidget* parent, const char* id, int maxLength = 12);

// An integer on a slider and in the edit box beside it. Moving the slider
// writes the edit; leaving the edit clamps the typed number to the slider's
// range and moves the slider. Value() is the number as last exchanged so
// (by Set, the slider or leaving the edit); a number typed into the edit
// and not yet left does not count until the edit is left.
class IntSliderEdit : public QObject {
public:
    IntSliderEdit(QWidget* parent, const char* editId, const char* sliderId, int min, int max);

    void Set(int value);
    int Value() const { return m_value; }
    // The edit's text checked against checkMin..checkMax, as the dialog's
    // range check on OK: false (with the message and the focus on the
    // edit) when it is not a whole number within them; else true and the
    // number in `*typed` when one is asked for.
    bool Validate(int checkMin, int checkMax, int* typed = nullptr) const;
    // Called whenever Value() changes.
    std::function<void(int)> changed;

    QSlider* slider;
    QLineEdit* edit;

private:
    void Store(int value);
    int m_min, m_max;
    int m_value;
};

// A push button that runs the colour dialog on `*colour` and repaints
// `dialog` on OK, and its swatch; both join `layout` as one row.
QPushButton* AddColourButton(QBoxLayout* layout, QWidget* dialog, const char* text, const char* buttonId,
                             const char* swatchId, COLORREF* colour);

// A frame showing `count` colours as a grid of columns × rows cells (cell
// i at column i mod columns, row i / columns). A double click strictly
// inside it hands the cell's index to `picked`.
class CPaletteFrame : public QFrame {
public:
    CPaletteFrame(QWidget* parent, const char* id, QSize size, const COLORREF* colours, int count, int columns,
                  std::function<void(int index)> picked);
    // The cell under `p` (frame coordinates), or -1.
    int CellAt(QPoint p) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    const COLORREF* m_colours;
    int m_count, m_columns, m_rows;
    std::function<void(int)> m_picked;
};
