// Record on a window, region or fixed-region input first lets the user point;
// the take starts on the chosen rectangle, or not at all when cancelled.
#include "FrameTestSupport.h"
#include "SelectRegion.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <filesystem>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// Stands in for a real take. Record only counts itself and switches the state, and the other
// controls do nothing, so `records` tells exactly how often the frame started a take. CanRecord
// answers true throughout, so the take never holds a start back.
class CountingTake : public ITakeControl {
public:
    int records = 0;
    TakeState state = TakeState::Idle;
    TakeState State() const override { return state; }
    void Record() override { ++records, state = TakeState::Recording; }
    void Pause() override {}
    void Stop() override {}
    void Delete() override {}
    bool CanRecord() const override { return true; }
};

using flicktest::SendMouse;

using SelectRecordPath = flicktest::FrameWithTake<CountingTake>;

} // namespace

TEST_F(SelectRecordPath, RegionInputStartsTheTakeOnTheDraggedRectangle)
{
    frame_->Settings().VideoInput = 2;
    frame_->OnRecord();
    CSelectionWnd* band = frame_->Selection();
    ASSERT_TRUE(band);
    EXPECT_TRUE(dynamic_cast<CSelectRegion*>(band));
    // OnRecord has so far only opened the selection window; the count may rise only once the drag
    // ends.
    EXPECT_EQ(take_->records, 0);
    const QPoint origin = band->VirtualScreen().topLeft();
    SendMouse(band, QEvent::MouseButtonPress, QPoint(40, 30), Qt::LeftButton, Qt::LeftButton);
    SendMouse(band, QEvent::MouseMove, QPoint(140, 90), Qt::NoButton, Qt::LeftButton);
    SendMouse(band, QEvent::MouseButtonRelease, QPoint(140, 90), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(frame_->Selection());
    EXPECT_EQ(take_->records, 1);
    const CRecorderSettings& st = frame_->Settings();
    // The capture edges on the right and bottom are exclusive while QRect corners are inclusive,
    // hence the 1 taken off. With the origin at 0,0 the drag from 40,30 to 140,90 gives columns 40
    // to 139, which is 100 wide, and rows 30 to 89, which is 60 high.
    EXPECT_EQ(QRect(QPoint(st.captureLeft, st.captureTop), QPoint(st.captureRight - 1, st.captureBottom - 1)),
              QRect(40, 30, 100, 60).translated(origin));
}

TEST_F(SelectRecordPath, CancelledSelectionStartsNothing)
{
    frame_->Settings().VideoInput = 1;
    frame_->OnRecord();
    CSelectionWnd* picker = frame_->Selection();
    ASSERT_TRUE(picker);
    SendMouse(picker, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton, Qt::RightButton);
    QApplication::processEvents();
    EXPECT_FALSE(frame_->Selection());
    EXPECT_EQ(take_->records, 0);
}

TEST_F(SelectRecordPath, InputsThatNeedNoPointingRecordAtOnce)
{
    struct Case {
        int input, useStart;
        bool points;
    } cases[] = {{0, 0, false}, {1, 0, true}, {2, 0, true}, {3, 0, true}, {3, 1, false}};
    for (const Case& c : cases) {
        frame_->Settings().VideoInput = c.input;
        frame_->Settings().VideoUseStartPt = c.useStart;
        EXPECT_EQ(frame_->InputNeedsSelection(), c.points) << c.input << "/" << c.useStart;
    }
    // The loop leaves its last case in the settings, input 3 with a start point, so this record
    // needs no selection.
    frame_->OnRecord();
    EXPECT_EQ(take_->records, 1);
    EXPECT_FALSE(frame_->Selection());
}
