// The text dialog of the "Text" shape: a line of text rendered in the
// program's font, aliased or anti-aliased by super-sampling, optionally
// turned, as an 8-bit coverage mask that then follows the mouse until a
// click places it into the stroke mask.
#pragma once

#include "Fileandregistry.h"

#include <QDialog>
#include <QFont>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class TEaselwinForm;

namespace dib {
class Dib;
}

// The text tool's font as the settings keep it, and back.
QFont FontOf(const FontSpec& spec);
FontSpec SpecOf(const QFont& font);
// "Font:  " + name + " - " + style words + " - " + size.
QString FontDescription(const FontSpec& spec);

// The text s (blanks added on both sides by the caller) as a coverage mask
// in `out` (8-bit, 255 on the glyphs): aliased, or drawn `superSample`
// times larger and averaged down (superSample >= 2). With `rotate` and a
// non-zero angle the mask is turned (cubic) inside a square 1.1 times its
// diagonal. False when the text has no extent; `rotationFailed` when the
// turn was refused (the square is then left empty).
bool RenderTextMask(const QString& s, const QFont& font, int superSample, bool rotate, double angle, dib::Dib& out,
                    bool& rotationFailed);

class TTextForm : public QDialog {
    Q_OBJECT
public:
    explicit TTextForm(TEaselwinForm& form, QWidget* parent = nullptr);

    int exec() override;
    void FormActivate();
    void ShowFontDescription();
    void TextFontClick();
    void TextOKClick();
    void TextNOKClick();

    QLineEdit* TextEdit = nullptr;
    QLabel* LabFont = nullptr;
    QPushButton* TextFont = nullptr;
    QRadioButton* PPNop = nullptr;
    QRadioButton* PPsuper = nullptr;
    QSpinBox* PPsuperEdit = nullptr;
    QCheckBox* PPRotoChk = nullptr;
    QSlider* PPRoto_track = nullptr;
    QSpinBox* PPRotoEdit = nullptr;
    QPushButton* TextOK = nullptr;
    QPushButton* TextNOK = nullptr;

    int32_t ClickX = 0, ClickY = 0;

private:
    TEaselwinForm& form_;
};
