// Controls the effect dialogs build alike: sliders, edits and check boxes
// named by their control ids, the framework's range message for edits of
// whole numbers, colour buttons with their swatch, and the "Background"
// group (designed colours or the original, the designer button and its
// preview). Window thread only.
#pragma once

#include "Background.h"
#include "DataExchange.h"
#include "Utils.h"

#include <functional>

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QWidget;

QSlider* DlgSlider(QWidget* parent, int id, bool vertical = false);
QLineEdit* DlgEdit(QWidget* parent, int id, int maxLength = 12);
QCheckBox* DlgCheckBox(QWidget* parent, const char* text, int id);

// "Please enter an integer between %1 and %2.", captioned as the program.
const ui::RangeMessage& IntRangeMessage();

// A push button that runs the colour chooser on `colour` and repaints the
// dialog on OK, with the swatch control `swatchId` that shows the colour,
// added side by side to `layout`.
QPushButton* AddColourButton(QWidget* dialog, QBoxLayout* layout, const char* text, int buttonId, int swatchId,
                             COLORREF* colour);

// The background group: radio buttons 1400 (designed colours) and 1401
// (the original), the designer button 1130 and the preview 1017. A radio
// sets the use-original flag, then runs `changed`; the designer works on
// the record and repaints the dialog on OK.
struct BackgroundGroup {
    QGroupBox* box = nullptr;
    QRadioButton* colours = nullptr;
    QRadioButton* image = nullptr;
    QPushButton* designer = nullptr;
};
BackgroundGroup MakeBackgroundGroup(QWidget* dialog, BackgroundParams* background, const char* coloursText,
                                    const char* imageText, const char* designerText, std::function<void()> changed);
// Checks the radio of the record's use-original flag.
void ShowBackgroundChoice(const BackgroundGroup& group, const BackgroundParams& background);
