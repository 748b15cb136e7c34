// A text that opens a web or mail address when clicked, coloured by its
// state (normal, hovered, armed, visited), with the address as its tool tip.
#pragma once

#include <QLabel>

namespace flickwell {

class CHyperLink : public QLabel {
    Q_OBJECT
public:
    enum Option {
        kUnderline = 0x1,
        kHoverColor = 0x2,
        kSizeToText = 0x4,
        kFollowOnPress = 0x8,
        kFocusOnClick = 0x10,
        kNoHandCursor = 0x20,
        kNoArmedColor = 0x40,
    };
    explicit CHyperLink(const QString& text = QString(), QWidget* parent = nullptr, int options = 0x15);

    void SetAddress(const QString& address);
    const QString& Address() const { return address_; }
    // Opens the address; a failure beeps and says why.
    void Follow();
    bool Visited() const { return visited_; }
    // The colour the link is drawn in now (0x00BBGGRR).
    uint32_t CurrentColor() const;

    // Text of a failed open, by the shell's error number.
    static QString ErrorText(int code);

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void Refresh();

    QString address_;
    int options_;
    bool armed_ = false, hover_ = false, visited_ = false;
};

} // namespace flickwell
