// The preferences dialog "General Program Parameters...": the editor's three
// working folders (user filters, HTML tutorial, background tiles), the
// file-format versions written for GIF, BMP and PCX, and the undo choices.
// The folders and formats live in the main form's records and are kept
// between runs; the undo choices and the save preview start afresh each run.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class TEaselwinForm;

class TGeneralParams : public QDialog {
    Q_OBJECT
public:
    explicit TGeneralParams(TEaselwinForm& form, QWidget* parent = nullptr);

    // Fills the controls from the form's records.
    void FormActivate();
    // Applies the dialog in order; false, with the dialog left open, when
    // the user-filter folder cannot be read.
    bool OKBtnClick();
    void CancelBtnClick();
    // Browses for folder 1, 2 or 3; the folder is taken at once.
    void SelDirClick(int n);
    void GenTabTabChanged(int index);
    // The folder browser; the tests answer it through this.
    virtual QString BrowseFolder(const QString& start);

    QTabBar* GenTab = nullptr;
    QStackedWidget* GenBook = nullptr;
    QLineEdit* DirectoryEdit1 = nullptr;
    QLineEdit* DirectoryEdit2 = nullptr;
    QLineEdit* DirectoryEdit3 = nullptr;
    QPushButton* SelDir1_btn = nullptr;
    QPushButton* SelDir2_btn = nullptr;
    QPushButton* SelDir3_btn = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QComboBox* GIFCombo = nullptr;
    QComboBox* BMPCombo = nullptr;
    QComboBox* PCXCombo = nullptr;
    QSpinBox* UndoNumber = nullptr;
    QSpinBox* UndoStrokes = nullptr;
    QRadioButton* UndoBMP = nullptr;
    QRadioButton* UndoPNG1 = nullptr;
    QRadioButton* UndoPNG2 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::string& DirField(int n);
    QLineEdit* DirEdit(int n) const;
    TEaselwinForm& form_;
};
