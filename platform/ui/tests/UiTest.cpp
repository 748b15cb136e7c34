// Range-validated data exchange, the slider/edit tie and message boxes.
#include "DataExchange.h"
#include "MessageBoxes.h"
#include "SliderTie.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Closes the next message box and keeps its caption and text, and whether
// the text is shown as plain text.
void CloseNextBox(QString& caption, QString& text, bool* plain = nullptr, int triesLeft = 200)
{
    // A modal box holds up the test inside exec(), so this must be called before the box opens;
    // the timer then fires from the box's own event loop. The two strings are captured by
    // reference and must outlive the wait.
    QTimer::singleShot(5, [&caption, &text, plain, triesLeft] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // With no box up yet the wait starts again, 5 ms at a time: 200 more tries make about
            // a second. After that it gives up and leaves the strings as they were.
            if (triesLeft > 0)
                CloseNextBox(caption, text, plain, triesLeft - 1);
            return;
        }
        caption = box->windowTitle();
        text = box->text();
        if (plain) {
            // The text label is found by the object name Qt gives it. If that name is not found,
            // `plain` becomes false and the test fails instead of passing unchecked.
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            *plain = box->textFormat() == Qt::PlainText && label && label->textFormat() == Qt::PlainText;
        }
        box->accept();
    });
}

} // namespace

TEST(DataExchange, RangesAndNumbers)
{
    // Blanks around the number are dropped and both ends of the range belong to it, so 0 and 100
    // pass while 101 and -1 do not.
    EXPECT_EQ(ui::IntInRange(" 12 ", 0, 100), 12);
    EXPECT_EQ(ui::IntInRange("0", 0, 100), 0);
    EXPECT_EQ(ui::IntInRange("100", 0, 100), 100);
    EXPECT_EQ(ui::IntInRange("101", 0, 100), std::nullopt);
    EXPECT_EQ(ui::IntInRange("-1", 0, 100), std::nullopt);
    EXPECT_EQ(ui::IntInRange("4x", 0, 100), std::nullopt);
    EXPECT_EQ(ui::IntInRange("", 0, 100), std::nullopt);
    EXPECT_EQ(ui::FloatInRange("2.5", 0, 4), 2.5);
    EXPECT_EQ(ui::FloatInRange("4.01", 0, 4), std::nullopt);
    EXPECT_EQ(ui::FloatInRange("nan", 0, 4), std::nullopt);
}

TEST(DataExchange, RefusalKeepsTheValueAndTellsTheRange)
{
    QLineEdit edit;
    int value = 7;
    const ui::RangeMessage message{"Mutagram 7", "Please enter a number from %1 to %2."};
    ASSERT_TRUE(ui::ExchangeInt(&edit, value, false, 2, 9999, message));
    EXPECT_EQ(edit.text(), "7");

    edit.setText("12000");
    QString caption, text;
    // Armed before the refusal, whose box would otherwise wait for a user.
    CloseNextBox(caption, text);
    EXPECT_FALSE(ui::ExchangeInt(&edit, value, true, 2, 9999, message));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(caption, "Mutagram 7");
    EXPECT_EQ(text, "Please enter a number from 2 to 9999.");

    edit.setText("640");
    EXPECT_TRUE(ui::ExchangeInt(&edit, value, true, 2, 9999, message));
    EXPECT_EQ(value, 640);

    double f = 1.0;
    edit.setText("0.25");
    EXPECT_TRUE(ui::ExchangeFloat(&edit, f, true, 0, 4, message));
    EXPECT_EQ(f, 0.25);
}

TEST(MessageBoxes, NamesInTheTextAreNeverReadAsMarkup)
{
    for (const QString& sent : {QStringLiteral("The picture could not be saved to <b>x</b>.jpg."),
                               QStringLiteral("Cache image for doc <p> does not exist:\n<p.bmp>")}) {
        ASSERT_TRUE(Qt::mightBeRichText(sent)); // what Qt would guess
        QString caption, text;
        bool plain = false;
        CloseNextBox(caption, text, &plain);
        ui::ShowMessage(nullptr, "Mutagram 7", sent);
        EXPECT_EQ(text, sent);
        EXPECT_TRUE(plain) << sent.toStdString();
    }
}

TEST(SliderTie, EachSideFollowsTheOtherOnce)
{
    QSlider slider;
    slider.setRange(0, 255);
    // Set before the tie exists, so the constructor has to carry both range and value over to the
    // edit.
    slider.setValue(40);
    QSpinBox edit;
    ui::SliderTie tie(&slider, &edit);
    EXPECT_EQ(edit.maximum(), 255);
    EXPECT_EQ(edit.value(), 40);

    std::vector<int> changes;
    QObject::connect(&tie, &ui::SliderTie::Changed, [&](int v) { changes.push_back(v); });
    // Each change enters through a different control, so both handlers are exercised.
    slider.setValue(100);
    EXPECT_EQ(edit.value(), 100);
    edit.setValue(7);
    EXPECT_EQ(slider.value(), 7);
    EXPECT_EQ(changes, (std::vector<int>{100, 7})); // no echo from the other side

    tie.SetValue(300); // clamped by the slider, and no change reported
    EXPECT_EQ(slider.value(), 255);
    EXPECT_EQ(edit.value(), 255);
    EXPECT_EQ(changes.size(), 2u);
}
