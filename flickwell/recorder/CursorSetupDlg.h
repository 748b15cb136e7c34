// "Cursor Setup": whether takes show the actual cursor, a built-in custom
// cursor or one from a cursor or icon file.
#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace flickwell {

class CRecorderSettings;

class CCursorSetupDlg : public QDialog {
    Q_OBJECT
public:
    // Edits `record` (a copy the caller owns) in place on OK.
    CCursorSetupDlg(CRecorderSettings& record, QWidget* parent = nullptr);
    // Where the refusals go; by default a message box.
    void SetMessageSink(std::function<void(const QString&)> sink) { say_ = std::move(sink); }

    QRadioButton* Choice(int index) const; // 0 actual, 1 custom, 2 from file
    QComboBox* ShapeList() const { return shape_; }
    QLineEdit* FileBox() const { return file_; }

public slots:
    void accept() override;

private:
    void OnChoice();
    void OnBrowse();

    CRecorderSettings& st_;
    QRadioButton *actual_, *custom_, *fromFile_;
    QComboBox* shape_;
    QLineEdit* file_;
    QToolButton* browse_;
    std::function<void(const QString&)> say_;
};

} // namespace flickwell
