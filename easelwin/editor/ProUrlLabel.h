// A link label: shows a caption and opens its address through the desktop's
// handler (browser, mail program, file viewer) when clicked.
#pragma once

#include <QLabel>
#include <QUrl>

class TProUrlLabel : public QLabel {
    Q_OBJECT
public:
    explicit TProUrlLabel(QWidget* parent = nullptr);

    void SetLink(const QString& caption, const QUrl& target);
    QUrl Url() const { return url_; }
    // Hands the address to the desktop; false when nothing took it.
    bool Open() const;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QUrl url_;
};
