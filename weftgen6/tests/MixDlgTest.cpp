/*
 * Drives the mix dialog through its real widgets and checks the record fields it leaves behind.
 * Since exec blocks until the dialog closes, each test queues its clicks and checks with a zero
 * timer beforehand; they run inside exec's event loop and must end by pressing a closing button,
 * or the test hangs.
 */
#include "MixDlg.h"
#include "TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {

// Controls carry their numeric ids as object names. A wrong name or type gives null, which the
// callers do not check.
template <typename T>
T* Child(QWidget& dlg, const char* name)
{
    return dlg.findChild<T*>(name);
}

// Compares the raw label, so the ampersand of a shortcut must be part of the text.
QPushButton* Button(QWidget& dlg, const QString& text)
{
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

TEST(MixDlg, EnablingByTypeAndRecordInOut)
{
    CMixDlg dlg;
    dlg.m_iMixType = 12;
    dlg.m_iPercentOrig = 30;
    dlg.m_uMixSharpness = 60;
    QTimer::singleShot(0, &dlg, [&] {
        EXPECT_FALSE(Child<QSlider>(dlg, "1099")->isEnabled());
        EXPECT_FALSE(Child<QSlider>(dlg, "1261")->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(dlg, "1134")->isEnabled());
        auto* types = Child<QComboBox>(dlg, "1392");
        types->setCurrentIndex(1);
        // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand.
        emit types->activated(1);
        EXPECT_TRUE(Child<QSlider>(dlg, "1099")->isEnabled());
        EXPECT_FALSE(Child<QSlider>(dlg, "1261")->isEnabled());
        EXPECT_FALSE(Child<QPushButton>(dlg, "1134")->isEnabled());
        Child<QSlider>(dlg, "1099")->setValue(70);
        EXPECT_EQ(Child<QLineEdit>(dlg, "1101")->text(), "70");
        Button(dlg, "Apply &Now")->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_iMixType, 1);
    EXPECT_EQ(dlg.m_iPercentOrig, 70);
    EXPECT_EQ(dlg.m_uMixSharpness, 60u);
    EXPECT_EQ(dlg.m_bApplyNow, 1);
}

TEST(MixDlg, SharpnessOutOfRangeIsRefusedOrClamped)
{
    CMixDlg dlg;
    dlg.m_iMixType = 2;
    dlg.m_uMixSharpness = 40;
    RecordedBoxes rec;
    QTimer::singleShot(0, &dlg, [&] {
        Child<QLineEdit>(dlg, "1265")->setText("150");
        // Queued before the click, because the click does not return until the box it opens is
        // closed.
        QTimer::singleShot(0, &dlg, [&] {
            // The range box is modal; close it, then leave the edit instead.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &dlg && w->isVisible() && w->inherits("QMessageBox"))
                    w->close();
        });
        Button(dlg, "Set")->click();
        EXPECT_TRUE(dlg.isVisible());
        emit Child<QLineEdit>(dlg, "1265")->editingFinished();
        EXPECT_EQ(Child<QLineEdit>(dlg, "1265")->text(), "99");
        Button(dlg, "Cancel")->click();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}
