// The window side of a take's region border: a CVideoFocusWnd in the
// border colour, driven through IRegionBorder. Every call is queued to the
// window thread, so the capture thread may make them; the window goes with
// this object (window thread).
#pragma once

#include "RegionBorder.h"
#include "VideoFocusWnd.h"

#include <QPointer>

namespace flickwell {

class CRegionBorderWnd : public IRegionBorder {
public:
    // Window thread. `drag` receives the user's drags of the border.
    explicit CRegionBorderWnd(CVideoFocusWnd::DragSink drag);
    ~CRegionBorderWnd() override;
    CRegionBorderWnd(const CRegionBorderWnd&) = delete;
    CRegionBorderWnd& operator=(const CRegionBorderWnd&) = delete;

    void Place(int left, int top, int width, int height, const BorderPiece* pieces, int count) override;
    void Show(bool show) override;
    void Signal(bool borderOn) override;
    void MoveBy(int dx, int dy, bool show) override;

    CVideoFocusWnd* Window() const { return wnd_; }
    // The window's shape from the pieces, combined by exclusive-or.
    static QRegion ShapeOf(const BorderPiece* pieces, int count);

private:
    QPointer<CVideoFocusWnd> wnd_;
};

} // namespace flickwell
