// "Cursor", a page of the Effects Settings sheet: the custom cursor (through
// "Cursor Setup"), the highlight drawn under the cursor and the highlights of
// mouse clicks, each with a preview.
#pragma once

#include "OptionSheet.h"

#include <array>

class QComboBox;
class QPushButton;
class QRadioButton;
class QSlider;

namespace flickwell {

// The highlight shapes in list order: code and name.
struct HighlightShapeName {
    int32_t code;
    const char* name;
};
extern const HighlightShapeName kHighlightShapes[19];

class CCursorEffectsDlg : public COptionPage {
    Q_OBJECT
public:
    CCursorEffectsDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    bool OnKillActive() override;

    QComboBox* ShapeList() const { return shape_; }
    QPushButton* SetupButton() const { return setup_; }

private:
    void OnCursorSetup();
    void Previews();

    QPushButton *setup_, *color_;
    QComboBox* shape_;
    QSlider* size_;
    std::array<QRadioButton*, 3> translucency_{};
    struct Click {
        QComboBox* shape;
        QPushButton* color;
        QSlider* size;
        QWidget* preview;
    };
    std::array<Click, 2> clicks_{};
    QWidget *cursorPreview_, *highlightPreview_;
};

} // namespace flickwell
