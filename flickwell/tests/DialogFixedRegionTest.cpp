// Fixed Region's checks, the selection handed to it, the progress window's
// time text and the Tip dialog's answer.
#include "AviProgressDlg.h"
#include "FixedRegionDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>
#include <gtest/gtest.h>

using namespace flickwell;

namespace {
// The origin is zero, so 1280 by 1024 is also the largest size a region may have.
const DesktopRect kDesktop{0, 0, 1280, 1024};
}

TEST(DialogFixedRegion, RefusesRegionsOffTheDesktop)
{
    // Text rather than numbers, so that input like abc can be entered too. The start and the size
    // are each held to the desktop on their own: start 100 with width 1280 passes though it ends
    // at 1380, while a start of 1300 or a width of 1281 fails.
    struct Case {
        const char *x, *y, *w, *h;
        bool ok;
    } cases[] = {
        {"0", "0", "320", "240", true},   {"100", "50", "1280", "1024", true}, {"0", "0", "0", "240", false},
        {"0", "0", "1281", "240", false}, {"1300", "0", "320", "240", false}, {"0", "0", "320", "abc", false},
        {"-1", "0", "320", "240", false},
    };
    for (const Case& c : cases) {
        CFixedRegionDlg dlg(FixedRegionRecord{}, kDesktop);
        QString said;
        dlg.SetMessageSink([&](const QString& t) { said = t; });
        dlg.StartPointBox()->setChecked(true);
        dlg.StartXBox()->setText(c.x);
        dlg.StartYBox()->setText(c.y);
        dlg.WidthBox()->setText(c.w);
        dlg.HeightBox()->setText(c.h);
        dlg.accept();
        // QDialog's result starts at 0, which is Rejected, so a refused accept() compares as not
        // accepted.
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.ok) << c.x << " " << c.y << " " << c.w << " " << c.h;
        if (c.ok) {
            EXPECT_EQ(dlg.Record().width, QString(c.w).toInt());
            EXPECT_TRUE(dlg.Record().useStartPoint);
        } else {
            EXPECT_EQ(said, "Dimensions must be greater than zero and within the desktop dimensions");
        }
    }
}

TEST(DialogFixedRegion, SelectionFillsTheBoxesTheStartPointAllows)
{
    CFixedRegionDlg dlg(FixedRegionRecord{7, 8, 320, 240, false}, kDesktop);
    EXPECT_FALSE(dlg.StartXBox()->isEnabled());
    // With the start point off only the size is taken, and x keeps its 7.
    dlg.SetSelectedRegion(QRect(30, 40, 200, 100));
    EXPECT_EQ(dlg.WidthBox()->text(), "200");
    EXPECT_EQ(dlg.HeightBox()->text(), "100");
    EXPECT_EQ(dlg.StartXBox()->text(), "7");
    dlg.StartPointBox()->click();
    EXPECT_TRUE(dlg.StartXBox()->isEnabled());
    dlg.SetSelectedRegion(QRect(30, 40, 200, 100));
    EXPECT_EQ(dlg.StartXBox()->text(), "30");
    EXPECT_EQ(dlg.StartYBox()->text(), "40");
}

TEST(DialogFixedRegion, KeysDoNotCloseItWhileSelecting)
{
    CFixedRegionDlg dlg(FixedRegionRecord{}, kDesktop);
    dlg.SetSelecting(true);
    dlg.reject();
    dlg.accept();
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_FALSE(dlg.isHidden() && dlg.result() != 0);
}

TEST(DialogProgress, RemainingTimeAndCancel)
{
    // 3725 is 3600 + 120 + 5 seconds; zero gives no text rather than 00:00:00.
    EXPECT_EQ(CAviProgressDlg::RemainingText(3725), "01:02:05");
    EXPECT_EQ(CAviProgressDlg::RemainingText(59), "00:00:59");
    EXPECT_EQ(CAviProgressDlg::RemainingText(0), "");
    CAviProgressDlg dlg;
    dlg.SetProgress(200, 50);
    EXPECT_EQ(dlg.Bar()->maximum(), 200);
    EXPECT_EQ(dlg.Bar()->value(), 50);
    // Shown first, because the last check needs a visible window that reject() could have hidden.
    dlg.show();
    dlg.reject();
    EXPECT_TRUE(dlg.Cancelled());
    EXPECT_TRUE(dlg.isVisible()); // the caller closes it
}

TEST(DialogTip, AnswersWhetherTheBoxWasTicked)
{
    for (bool tick : {true, false}) {
        CTipDlg dlg("A hint");
        // exec() blocks, so the tick and the Escape are queued beforehand and run once its event
        // loop starts.
        QTimer::singleShot(0, &dlg, [&] {
            dlg.DontShowBox()->setChecked(tick);
            dlg.reject(); // Escape
        });
        // The answer carries the tick, not the way the dialog was closed: reject() with the box
        // ticked still gives Accepted.
        EXPECT_EQ(dlg.exec(), tick ? QDialog::Accepted : QDialog::Rejected);
    }
}
