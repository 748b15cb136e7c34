// "Annotation", a page of the Effects Settings sheet: the time/date box, the
// caption, the highlight frame and the caption prompt.
#pragma once

#include "OptionSheet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace flickwell {

class CColorWnd;

class CAnnotationDlg : public COptionPage {
    Q_OBJECT
public:
    CAnnotationDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent = nullptr);
    bool OnKillActive() override;

    QLineEdit* DurationBox() const { return duration_; }
    QLineEdit* WidthBox() const { return width_; }
    QComboBox* CaptionList() const { return caption_; }
    QCheckBox* PromptBox() const { return prompt_; }

private:
    QCheckBox *showTimeDate_, *prompt_;
    QLineEdit *duration_, *width_;
    QPushButton *timeDateOptions_, *captionOptions_, *color_;
    QComboBox* caption_;
    CColorWnd* swatch_;
};

} // namespace flickwell
