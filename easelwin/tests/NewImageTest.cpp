// The new-picture dialog: ranges, defaults and what OK and Cancel hand back.
#include "NewImage1.h"

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Checks the new-picture dialog by setting its widgets directly and, for OK and Cancel, by running
// it modally with a queued click.
TEST(NewImageTest, SizesRunFromTwoTo9999AndStartAt400)
{
    TNewImage dialog;
    EXPECT_EQ(dialog.windowTitle(), "Create new image...");
    for (QSpinBox* edit : {dialog.EdWidth, dialog.EdHeight}) {
        EXPECT_EQ(edit->value(), 400);
        // setValue clamps to the spin box's range: 1 becomes 2, and 10000 becomes 9999.
        edit->setValue(1);
        EXPECT_EQ(edit->value(), 2);
        edit->setValue(10000);
        EXPECT_EQ(edit->value(), 9999);
    }
    ASSERT_EQ(dialog.ComboBack->count(), 4);
    EXPECT_EQ(dialog.ComboBack->itemText(2), "Foreground color");
}

TEST(NewImageTest, OkHandsBackTheBackgroundAndCancelLeavesItUnconfirmed)
{
    TNewImage dialog;
    dialog.BackgroundIndex = 3;
    // Queued first because exec blocks; it fires inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dialog.ComboBack->currentIndex(), 3) << "showing selects the remembered background";
        dialog.ComboBack->setCurrentIndex(1);
        dialog.ButOK->click();
    });
    dialog.exec();
    EXPECT_TRUE(dialog.OkPressed);
    EXPECT_EQ(dialog.BackgroundIndex, 1);

    QTimer::singleShot(0, [&] {
        dialog.ComboBack->setCurrentIndex(2);
        dialog.ButCancel->click();
    });
    dialog.exec();
    // OkPressed was true after the first run, so it must be reset. The index stays 1 because only
    // OK copies the selection.
    EXPECT_FALSE(dialog.OkPressed);
    EXPECT_EQ(dialog.BackgroundIndex, 1);
}

} // namespace
