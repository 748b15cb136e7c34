// The tip of the day: one of 26 short texts with a small picture; "Next
// tip..." steps on, OK stores where to start next time and whether to show
// tips at start.
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

struct TipRow {
    const char* text;
    int bitmap;
};
constexpr int kTipCount = 26;
extern const TipRow kTips[kTipCount];

class CTipDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTipDlg(QWidget* parent = nullptr);
    int TipIndex() const { return m_tipIndex; }

public slots:
    void OnNextTip();
    void accept() override;

private:
    void ShowTip();

    int m_tipIndex = 0;
    QLabel* m_text;
    QLabel* m_picture;
    QCheckBox* m_showAtStart;
};
