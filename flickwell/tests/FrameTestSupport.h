// A main window over a fake take, in a settings folder of its own, for the
// tests that drive the window's selection paths with the mouse.
#pragma once

#include "MainFrame.h"
#include "Registry.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace flicktest {

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// `Take` is the test's ITakeControl; the window owns it, `take_` watches it.
template <class Take>
class FrameWithTake : public ::testing::Test {
protected:
    void SetUp() override
    {
        char t[] = "/tmp/fw-frame-XXXXXX";
        dir_ = ::mkdtemp(t);
        frame_ = std::make_unique<flickwell::CMainFrame>(std::make_shared<registry::Key>("Flickwell", dir_),
                                                         "/opt/flickwell/", false);
        auto take = std::make_unique<Take>();
        take_ = take.get();
        frame_->SetTakeControl(std::move(take));
        frame_->SetMessageSink([](const QString&) {});
    }
    void TearDown() override
    {
        frame_.reset();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
    std::unique_ptr<flickwell::CMainFrame> frame_;
    Take* take_ = nullptr;
};

} // namespace flicktest
