// Zoom to Window / Region during a take: a running take pauses for the
// selection and resumes after it, also when it is cancelled; a paused take
// stays paused.
#include "MainFrame.h"
#include "Registry.h"
#include "SelectRegion.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <filesystem>

using namespace flickwell;
namespace fs = std::filesystem;

namespace {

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

void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class ZoomSelect : public ::testing::Test {
protected:
    void SetUp() override
    {
        char t[] = "/tmp/fw-zoomsel-XXXXXX";
        dir_ = mkdtemp(t);
        frame_ = std::make_unique<CMainFrame>(std::make_shared<registry::Key>("Flickwell", dir_), "/opt/flickwell/",
                                              false);
        auto take = std::make_unique<ZoomingTake>();
        take_ = take.get();
        frame_->SetTakeControl(std::move(take));
        frame_->SetMessageSink([](const QString&) {});
    }
    void TearDown() override
    {
        frame_.reset();
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::unique_ptr<CMainFrame> frame_;
    ZoomingTake* take_ = nullptr;
};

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
    Send(band, QEvent::MouseButtonPress, QPoint(40, 30), Qt::LeftButton, Qt::LeftButton);
    Send(band, QEvent::MouseMove, QPoint(140, 90), Qt::NoButton, Qt::LeftButton);
    Send(band, QEvent::MouseButtonRelease, QPoint(140, 90), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(frame_->Selection());
    EXPECT_EQ(take_->calls, (Calls{"Pause", "HideBorder", "ZoomTo", "ShowBorder", "Record"}));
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
    take_->calls.clear();
    frame_->OnZoomSelect(2);
    if (frame_->Selection())
        frame_->OnSelectionCancelled();
    EXPECT_EQ(take_->calls, (Calls{"HideBorder", "ShowBorder"}));
    EXPECT_EQ(take_->state, TakeState::Paused);

    // No take: nothing happens.
    take_->state = TakeState::Idle;
    take_->calls.clear();
    frame_->OnZoomSelect(2);
    EXPECT_TRUE(take_->calls.empty());
    EXPECT_FALSE(frame_->Selection());
}
