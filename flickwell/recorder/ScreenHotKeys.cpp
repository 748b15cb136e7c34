#include "ScreenHotKeys.h"

#include "MainFrame.h"

#if defined(FLICKWELL_HAVE_SCREEN)
#include "HotKeys.h"
#endif

namespace flickwell {

#if defined(FLICKWELL_HAVE_SCREEN)

namespace {

class CScreenHotKeys : public IHotKeys {
public:
    explicit CScreenHotKeys(std::unique_ptr<screen::HotKeys> keys) : keys_(std::move(keys)) {}
    bool Register(int id, int modifiers, int virtualKey) override
    {
        return keys_->Register(id, unsigned(modifiers), virtualKey);
    }
    void Unregister(int id) override { keys_->Unregister(id); }

private:
    std::unique_ptr<screen::HotKeys> keys_;
};

} // namespace

std::unique_ptr<IHotKeys> MakeScreenHotKeys(CMainFrame* frame)
{
    // Called on the hot-key thread: the frame is only reached through its
    // event queue, and the event is dropped if the frame has gone.
    auto keys = screen::HotKeys::Start([frame](int id) {
        QMetaObject::invokeMethod(frame, [frame, id] { frame->OnHotKey(id); }, Qt::QueuedConnection);
    });
    if (!keys)
        return nullptr;
    return std::make_unique<CScreenHotKeys>(std::move(keys));
}

#else

std::unique_ptr<IHotKeys> MakeScreenHotKeys(CMainFrame*)
{
    return nullptr;
}

#endif

} // namespace flickwell
