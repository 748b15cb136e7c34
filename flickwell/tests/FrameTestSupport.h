// A main window over a fake take, in a settings folder of its own, for the
// tests that drive the window's selection paths with the mouse.
#pragma once

#include "MainFrame.h"
#include "Registry.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace flicktest {

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Answers the next modal dialog while it lives (of class T, when given);
// `seen` counts the dialogs.
template <class T = QDialog>
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(T*)> answer) : answer_(std::move(answer))
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
                poll_.stop();
                ++seen;
                answer_(d);
            }
        });
        poll_.start(10);
    }
    int seen = 0;

private:
    std::function<void(T*)> answer_;
    QTimer poll_;
};

// System-wide hot keys that another client may hold.
class FakeHotKeys : public flickwell::IHotKeys {
public:
    std::map<int, std::pair<int, int>> registered;
    std::set<int> refusedKeys; // virtual keys another client holds
    bool Register(int id, int mods, int vk) override
    {
        if (refusedKeys.count(vk))
            return false;
        registered[id] = {mods, vk};
        return true;
    }
    void Unregister(int id) override { registered.erase(id); }
};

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
