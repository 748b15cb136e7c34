// "Creating AVI file...": the modeless progress window of the long audio steps
// at the end of a take. The caller's loop reads Cancelled().
#pragma once

#include <QDialog>

#include <atomic>

class QCheckBox;
class QLabel;
class QProgressBar;

namespace flickwell {

class CAviProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAviProgressDlg(QWidget* parent = nullptr);

    void SetProgress(int maximum, int position);
    void SetRemainingSeconds(int seconds);
    // May be read from any thread.
    bool Cancelled() const { return cancelled_.load(); }
    // After a declined "cancel?" question the work goes on.
    void ClearCancelled() { cancelled_ = false; }

    // "%02d:%02d:%02d" for seconds above 0, empty otherwise.
    static QString RemainingText(int seconds);

    QProgressBar* Bar() const { return bar_; }
    QLabel* TimeText() const { return time_; }

signals:
    // Cancel was pressed (the flag is set before this is sent).
    void cancelRequested();

public slots:
    // Cancel only marks the take's end as unwanted; the caller closes the window.
    void reject() override
    {
        cancelled_ = true;
        emit cancelRequested();
    }

private:
    std::atomic<bool> cancelled_{false};
    QProgressBar* bar_;
    QLabel* time_;
};

// "Tip": one hint and "&Don't show me this message again". Runs to Accepted
// when the box was ticked, Rejected otherwise.
class CTipDlg : public QDialog {
    Q_OBJECT
public:
    explicit CTipDlg(const QString& text, QWidget* parent = nullptr);
    QCheckBox* DontShowBox() const { return dontShow_; }

public slots:
    void Close();
    // Escape and the title bar's close end the way Close does.
    void reject() override { Close(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QCheckBox* dontShow_;
};

} // namespace flickwell
