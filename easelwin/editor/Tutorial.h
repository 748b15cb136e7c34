// The tutorial box: where the HTML tutorial can be downloaded, read on line,
// or opened from the tutorial folder of the preferences.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TProUrlLabel;

class TTutorialBox : public QDialog {
    Q_OBJECT
public:
    explicit TTutorialBox(QWidget* parent = nullptr);

    // The third link: the index page of the tutorial folder on this disk.
    void SetLocalFolder(const QString& folder);
    void OKButtonClick();

    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    TProUrlLabel* ProUrlLabel1 = nullptr;
    TProUrlLabel* ProUrlLabel2 = nullptr;
    TProUrlLabel* ProUrlLabel3 = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};
