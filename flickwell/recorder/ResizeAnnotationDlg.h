// "Resize annotation": the horizontal and vertical scale of a placed shape,
// 10 to 400 percent, optionally kept equal.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QScrollBar;

namespace flickwell {

class CShapeObject;

class CResizeAnnotationDlg : public QDialog {
    Q_OBJECT
public:
    // `window`: the floating window's rectangle, which the dialog is centred
    // on; `screen`: the virtual screen it is kept inside.
    CResizeAnnotationDlg(CShapeObject& shape, const QRect& window, const QRect& screen, QWidget* parent = nullptr);

    bool Changed() const { return changed_; }
    QLineEdit* HorizontalBox() const { return h_; }
    QLineEdit* VerticalBox() const { return v_; }
    QCheckBox* KeepBox() const { return keep_; }
    // One step of a scroll bar: +1 line up, −1 line down, 0 any other code.
    void Step(bool horizontal, int direction);
    void OnDefault();
    // Where a refusal goes; by default a plain message box.
    void SetMessageSink(std::function<void(const QString&)> sink) { say_ = std::move(sink); }

    // The value a scroll step leaves in a box holding `text`.
    static int SteppedValue(const QString& text, int direction);

public slots:
    void accept() override;

private:
    void Echo(QLineEdit* from, QLineEdit* to);
    void OnKeep();

    CShapeObject& shape_;
    bool changed_ = false;
    bool guard_ = false;
    QLineEdit *h_, *v_;
    QCheckBox* keep_;
    QScrollBar *hSpin_, *vSpin_;
    std::function<void(const QString&)> say_;
};

} // namespace flickwell
