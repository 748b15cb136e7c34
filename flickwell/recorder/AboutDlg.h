// The About box: the recorder's name, version and build date, and the credits
// of the libraries it stands on.
#pragma once

#include <QDialog>

class QLabel;

namespace flickwell {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
    QLabel* VersionText() const { return version_; }
    static QString CreditsText();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QLabel* version_;
};

} // namespace flickwell
