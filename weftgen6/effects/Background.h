// The designed background that seventeen effects draw their features over:
// one colour, or a shading between two colours from left to right, from top
// to bottom, in circles or in ellipses. A plain record inside the effects'
// parameter records; whether the effect shows the original instead is its
// use-original member, which drawing here ignores (DrawBackgroundOrImage
// honours it). A dialog's preview of it is the window library's
// (DrawBackgroundInDlgItem, BackgroundDlg.h).
//
// Threads: the record is a plain value, read and written by whichever thread
// holds it (the window thread while a dialog or the wizard edits it, the
// worker while it draws its copy of the specification). Draw and
// DrawOnPicture touch only the context or picture they are given and read
// the stop flag, so they run on the worker inside generators and on the
// window thread for previews (with no stop flag there). AutoChoose draws
// from the calling thread's random generator; the wizard calls it on the
// window thread, never while the worker draws the same record.
// ShadingRingColor is a pure function, for any thread.
#pragma once

#include "Dadc.h"
#include "DC.h"
#include "Utils.h"
#include "XformContext.h"

#include <atomic>
#include <cstdint>

enum BackgroundGeometry : int32_t {
    BG_SOLID = 0,
    BG_LEFT_RIGHT = 1,
    BG_TOP_BOTTOM = 2,
    BG_CIRCULAR = 3,
    BG_ELLIPTICAL = 4,
};

struct BackgroundParams {
    COLORREF m_crColor1 = 0x000000;
    COLORREF m_crColor2 = 0xFFFFFF;
    int32_t m_iGeometry = BG_SOLID; // any value outside 0 to 4 draws left-right
    uint8_t m_bUseOriginal = 0;

    // Draws into [left, right) × [top, bottom) of `dc`; the shading in
    // circles and ellipses gives up between rings once `stop` is raised.
    // The context keeps its pen and brush; its clip is removed.
    void Draw(gdi::DC& dc, const gdi::RECT& rect, const std::atomic<int>* stop = &AbortFlag()) const;
    void DrawOnPicture(CDADC& picture, const std::atomic<int>* stop = &AbortFlag()) const;
    // The wizard's choice: the original with `percentOriginal` percent, else
    // two colours scaled by `brightness`, shaded with `percentShaded`.
    void AutoChoose(double brightness, int percentOriginal, int percentShaded);
};

// The colour ring p of n of a circular or elliptical shading is drawn in.
COLORREF ShadingRingColor(const BackgroundParams& bg, int p, int n);
