// The LUT curve editor: a tone curve of 256 outputs, one per input, drawn
// as an area chart. Lines dragged with the right mouse button set stretches
// of the curve; buttons reset, clear or invert it; curves are saved to and
// loaded from the user's ".LUT" files. OK (or Save) makes the drawn curve
// the table the histogram page applies under "User defined".
#pragma once

#include "Iplhistogram.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class TEaselwinForm;
class TToolForm;

// The chart a person draws in; it reports presses, moves and releases in
// its own pixels.
class TLutChart : public QWidget {
    Q_OBJECT
public:
    explicit TLutChart(const LutSeries& series, QWidget* parent = nullptr);

    LutChartScale Scale() const;
    // The rubber line, shown until cleared.
    void ShowLine(QPoint from, QPoint to);
    void ClearLine();
    bool LineShown() const { return lineShown_; }

    std::function<void(Qt::MouseButton, int, int)> OnMouseDown;
    std::function<void(int, int)> OnMouseMove;
    std::function<void(Qt::MouseButton, int, int)> OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const LutSeries& series_;
    QPoint from_, to_;
    bool lineShown_ = false;
};

class TLUTForm : public QDialog {
    Q_OBJECT
public:
    TLUTForm(TEaselwinForm& form, QWidget* parent = nullptr);

    // Identity table and curve; no description.
    void ResetLut();
    void LUTChartMouseDown(Qt::MouseButton button, int x, int y);
    void LUTChartMouseMove(int x, int y);
    void LUTChartMouseUp(Qt::MouseButton button, int x, int y);
    // The five curve buttons by their Tag: 0 "Default", 1 "Clear all",
    // 2 "Clear left", 3 "Clear right", 4 "Invert".
    void Button1Click(int tag);
    void OK_btnClick();
    void Save_btnClick();
    // Loads the chosen user curve into the table and the chart.
    void UserListClick();

    // The table the histogram page applies (entry i is the output for input i).
    LutTable Lut = IdentityLut();
    // The curve being drawn.
    LutSeries Series{};

    TLutChart* LUTChart = nullptr;
    QListWidget* UserList = nullptr;
    QLabel* Label1 = nullptr; // "X = "
    QLabel* Label2 = nullptr; // "Y = "
    QLabel* Label3 = nullptr; // description of the loaded curve
    QPushButton* OK_btn = nullptr;
    QPushButton* Save_btn = nullptr;
    // Told the position of a curve loaded from the user list, so the
    // histogram page's list shows the same entry.
    std::function<void(int)> OnUserCurve;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SeriesFromLut();
    void LutFromSeries();

    TToolForm& tool_;
    bool drawing_ = false;
    int startX_ = 0, startY_ = 0, lastX_ = 0, lastY_ = 0;
};
