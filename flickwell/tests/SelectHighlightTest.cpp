// The highlight frame and region border: a hollow shaped window that does not
// move when asked for the same place, blinks, and takes requests from other threads.
#include "VideoFocusWnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <thread>

using namespace flickwell;

TEST(SelectHighlight, FrameIsHollow)
{
    // A QRect of 20 by 10 at the origin covers x 0 to 19 and y 0 to 9, so a frame 3 thick leaves a
    // hole from (3, 3) to (16, 6), both inclusive. The points below sit on those edges to catch an
    // error of one pixel.
    const QRegion r = CVideoFocusWnd::HollowRegion(QRect(0, 0, 20, 10), 3);
    EXPECT_TRUE(r.contains(QPoint(0, 0)));
    EXPECT_TRUE(r.contains(QPoint(2, 5)));
    EXPECT_TRUE(r.contains(QPoint(19, 9)));
    EXPECT_FALSE(r.contains(QPoint(3, 3)));
    EXPECT_FALSE(r.contains(QPoint(16, 6)));
    // 20×10 minus the 14×4 middle.
    int area = 0;
    // The rectangles of a QRegion never overlap, so adding up their areas counts each pixel once.
    for (const QRect& part : r)
        area += part.width() * part.height();
    EXPECT_EQ(area, 200 - 56);
}

TEST(SelectHighlight, ShowsAroundTheRectangleAndIgnoresTheSamePlace)
{
    CVideoFocusWnd frame(0x0000FF);
    EXPECT_TRUE(frame.HighlightRect(QRect(100, 50, 40, 30), 8));
    EXPECT_TRUE(frame.isVisible());
    // The frame lies outside the rectangle: 100 - 8 = 92, 50 - 8 = 42, 40 + 16 = 56 and 30 + 16 =
    // 46.
    EXPECT_EQ(frame.geometry(), QRect(92, 42, 56, 46));
    // The mask is in the window's own coordinates; (28, 23) is the middle of 56 by 46.
    EXPECT_FALSE(frame.mask().contains(QPoint(28, 23)));
    EXPECT_FALSE(frame.HighlightRect(QRect(100, 50, 40, 30), 8));
    // Only the thickness changes; the rectangle is remembered from the last highlight.
    frame.Redraw(2);
    EXPECT_EQ(frame.geometry(), QRect(98, 48, 44, 34));
    frame.hide();
    // Rectangle and thickness match what is already set, so being hidden is the sole reason for
    // true.
    EXPECT_TRUE(frame.HighlightRect(QRect(100, 50, 40, 30), 2)); // hidden: shown again
}

TEST(SelectHighlight, BorderBlinksBlackOnlyWhenOffInItsDarkPhase)
{
    CVideoFocusWnd border(0x00FF00, CVideoFocusWnd::DragSink{});
    EXPECT_FALSE(border.PaintsBlack());
    border.OnBlink(false); // phase flips to 0
    EXPECT_TRUE(border.PaintsBlack());
    border.OnBlink(false);
    EXPECT_FALSE(border.PaintsBlack());
    border.OnBlink(true);
    EXPECT_FALSE(border.PaintsBlack());
}

TEST(SelectHighlight, OtherThreadsAskByQueuedCalls)
{
    CVideoFocusWnd frame(0x0000FF);
    std::thread capture([&] {
        frame.PostHighlight(QRect(10, 10, 20, 20), 4);
        frame.PostBlink(true);
    });
    // Joining first ensures both requests are queued before the checks.
    capture.join();
    EXPECT_FALSE(frame.isVisible()); // nothing happens off the window thread
    QApplication::processEvents();
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.Highlighted(), QRect(10, 10, 20, 20));
    std::thread([&] { frame.PostShow(false); }).join();
    QApplication::processEvents();
    EXPECT_FALSE(frame.isVisible());
}

TEST(SelectHighlight, DraggingTheBorderTellsTheRecorder)
{
    std::vector<std::string> calls;
    CVideoFocusWnd border(0x00FF00, CVideoFocusWnd::DragSink{[&](QPoint) { calls.push_back("begin"); },
                                                            [&](QPoint) { calls.push_back("move"); },
                                                            [&](QPoint) { calls.push_back("end"); }});
    // The window starts at (46, 46), and the points sent below fall within its 4 pixel band.
    border.HighlightRect(QRect(50, 50, 100, 100), 4);
    auto send = [&](QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), border.mapToGlobal(QPointF(p)), b, held, Qt::NoModifier);
        // sendEvent delivers before it returns, so the calls are recorded without running the
        // event loop.
        QApplication::sendEvent(&border, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(1, 1), Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(2, 30), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(2, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "move", "end"}));
}
