// "Quick Help": the few steps of a first recording, naming the record key.
#pragma once

#include <QDialog>

#include <cstdint>

class QLabel;

namespace flickwell {

// "<CTRL><F9>" and the like for a hot-key code; "the Record & Pause button"
// without one.
QString QuickHelpKeyText(int32_t code);

class CQuickHelpDlg : public QDialog {
    Q_OBJECT
public:
    CQuickHelpDlg(int32_t captureKey, QWidget* parent = nullptr);
    QLabel* KeySentence() const { return sentence_; }

private:
    QLabel* sentence_;
};

} // namespace flickwell
