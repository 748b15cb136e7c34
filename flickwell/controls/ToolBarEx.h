// CToolBarEx: the component set's flat tool bar. Buttons show no edge until
// the mouse is over them, a sunken edge while pressed or checked, and the
// embossed image of FlatDraw while disabled; separators are etched lines of
// a width of their own (room for embedded controls when wider than 8).
// Each button is an action whose data is its command identifier.
#pragma once

#include "FlatDraw.h"

#include <QToolBar>

#include <vector>

namespace controls {

// A separator drawn as an etched line across the middle of its width.
class CToolBarSeparator : public QWidget {
    Q_OBJECT
public:
    explicit CToolBarSeparator(QToolBar* bar, int width = 6);
    void SetSeparatorWidth(int width);
    int SeparatorWidth() const { return width_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolBar* bar_;
    int width_;
};

class CToolBarEx : public QToolBar {
    Q_OBJECT
public:
    explicit CToolBarEx(const QString& title = QString(), QWidget* parent = nullptr, unsigned id = 0);

    unsigned BarId() const { return id_; }
    void SetFlat(bool flat);
    bool IsFlat() const { return flat_; }

    // A button for a command with its image (the disabled image is the
    // image embossed), text and tooltip; checkable buttons stay down.
    QAction* AddButton(int command, const QPixmap& image, const QString& tip = QString(), bool checkable = false);
    QAction* AddSeparatorButton(int width = 6);
    // Buttons from a strip of images `imageWidth` wide, one per non-zero
    // command in order (0 is a separator); `mask` is transparent.
    bool LoadButtons(const QPixmap& strip, int imageWidth, const QColor& mask, const std::vector<int>& commands,
                     const std::vector<QString>& tips = {});
    QAction* FindButton(int command) const;
    static int CommandOf(const QAction* action);
    // The image of a strip's cell.
    QPixmap StripImage(int index) const;

protected:
    void changeEvent(QEvent* event) override;
    void actionEvent(QActionEvent* event) override;

    unsigned id_ = 0;
    bool flat_ = true;
    QPixmap strip_;
    int stripWidth_ = 16;
    QColor stripMask_;
};

} // namespace controls
