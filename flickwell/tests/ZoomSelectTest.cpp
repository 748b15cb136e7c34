// Zoom to Window / Region during a take: a running take pauses for the
// selection and resumes after it, also when it is cancelled; a paused take
// stays paused.
#include "FrameTestSupport.h"
#include "SelectRegion.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <filesystem>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

// Drives the frame's zoom selection against a fake take that logs the calls it receives, so a test
// can compare the whole sequence in order. Record and Pause also change the state that State
// reports, so the frame sees the effect of its own calls. OnZoomSelect opens a selection, which
// ends by a mouse drag or by OnSelectionCancelled. Either way the border must come back before
// recording resumes.
class ZoomingTake : public ITakeControl {
public:
    TakeState state = TakeState::Recording;
    std::vector<std::string> calls;
    QRect zoomedTo;
    TakeState State() const override { return state; }
    void Record() override { calls.push_back("Record"), state = TakeState::Recording; }
    void Pause() override { calls.push_back("Pause"), state = TakeState::Paused; }
    void Stop() override {}
    void Delete() override {}
    bool CanRecord() const override { return true; }
    float ZoomTo(const QRect& r) override
    {
        calls.push_back("ZoomTo");
        zoomedTo = r;
        return 0.5f;
    }
    void ShowBorder(bool show) override { calls.push_back(show ? "ShowBorder" : "HideBorder"); }
};

using flicktest::SendMouse;

using ZoomSelect = flicktest::FrameWithTake<ZoomingTake>;

using Calls = std::vector<std::string>;

} // namespace

TEST_F(ZoomSelect, RunningTakePausesForTheRegionAndResumesAfterTheZoom)
{
    frame_->OnZoomSelect(2);
    EXPECT_EQ(take_->calls, (Calls{"Pause", "HideBorder"}));
    EXPECT_TRUE(frame_->PausedForSelection());
    CSelectionWnd* band = frame_->Selection();
    if (!band)
        GTEST_SKIP() << "no selection could be opened here";
    ASSERT_TRUE(dynamic_cast<CSelectRegion*>(band));
    const QPoint origin = band->VirtualScreen().topLeft();
    SendMouse(band, QEvent::MouseButtonPress, QPoint(40, 30), Qt::LeftButton, Qt::LeftButton);
    SendMouse(band, QEvent::MouseMove, QPoint(140, 90), Qt::NoButton, Qt::LeftButton);
    SendMouse(band, QEvent::MouseButtonRelease, QPoint(140, 90), Qt::LeftButton, Qt::NoButton);
    // Runs events still queued after the release, so the checks below see the finished selection.
    QApplication::processEvents();
    EXPECT_FALSE(frame_->Selection());
    EXPECT_EQ(take_->calls, (Calls{"Pause", "HideBorder", "ZoomTo", "ShowBorder", "Record"}));
    // The drag from (40, 30) to (140, 90) gives 100 by 60, the plain difference of the points.
    // Mouse positions are relative to the band, so its origin is added to get desktop coordinates.
    EXPECT_EQ(take_->zoomedTo, QRect(40, 30, 100, 60).translated(origin));
    EXPECT_FALSE(frame_->PausedForSelection());
}

TEST_F(ZoomSelect, CancelResumesOnlyWhatTheSelectionPaused)
{
    // Running: cancelled selection resumes (or, when none can be opened, the
    // take resumes at once).
    frame_->OnZoomSelect(1);
    if (frame_->Selection())
        frame_->OnSelectionCancelled();
    EXPECT_EQ(take_->calls, (Calls{"Pause", "HideBorder", "ShowBorder", "Record"}));
    EXPECT_EQ(take_->state, TakeState::Recording);

    // Paused by the user: it stays paused.
    take_->state = TakeState::Paused;
    // Drops the first round's calls, so the next comparison covers this selection alone.
    take_->calls.clear();
    frame_->OnZoomSelect(2);
    if (frame_->Selection())
        frame_->OnSelectionCancelled();
    // Neither Pause nor Record may appear: the take was already paused, yet its border is still
    // hidden and shown.
    EXPECT_EQ(take_->calls, (Calls{"HideBorder", "ShowBorder"}));
    EXPECT_EQ(take_->state, TakeState::Paused);

    // No take: nothing happens.
    take_->state = TakeState::Idle;
    take_->calls.clear();
    frame_->OnZoomSelect(2);
    EXPECT_TRUE(take_->calls.empty());
    EXPECT_FALSE(frame_->Selection());
}
