// The about box: the program's name, version and maker, with links to the
// maker's home page and mail address.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TProUrlLabel;

// Where the maker can be reached; the links of the about and tutorial boxes.
inline constexpr const char* kMakerHomePage = "https://quillomat.example.org";
inline constexpr const char* kMakerMail = "quillomat@example.org";

// Sizes the window to its contents and puts it in the middle of the screen.
void CentreOnScreen(QWidget& w);

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Notice = nullptr;
    TProUrlLabel* ProUrlLabel1 = nullptr;
    TProUrlLabel* ProUrlLabel2 = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};
