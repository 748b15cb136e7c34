// "New Object": the name and size of a shape the user is about to draw.
#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;

namespace flickwell {

class CNewObjectDlg : public QDialog {
    Q_OBJECT
public:
    CNewObjectDlg(int width, int height, int number, QWidget* parent = nullptr);

    QString name;
    int width, height;

    QLineEdit* NameBox() const { return name_; }
    QLineEdit* WidthBox() const { return width_; }
    QLineEdit* HeightBox() const { return height_; }
    // Where a refusal goes; by default an information box.
    void SetMessageSink(std::function<void(const QString&)> sink) { say_ = std::move(sink); }

public slots:
    void accept() override;

private:
    bool Refuse(QLineEdit* box, const QString& text);

    QLineEdit *name_, *width_, *height_;
    std::function<void(const QString&)> say_;
};

} // namespace flickwell
