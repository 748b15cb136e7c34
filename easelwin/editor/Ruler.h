// A ruler along one edge of the picture view, marked in picture pixels at
// the view's zoom and origin.
#pragma once

#include <QWidget>

class TImageView;

class TRuler : public QWidget {
    Q_OBJECT
public:
    TRuler(Qt::Orientation orientation, TImageView* view, QWidget* parent = nullptr);

    int Min = 0, Max = 0, Position = 0;
    void SetRange(int minimum, int maximum, int position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
    TImageView* view_;
};
