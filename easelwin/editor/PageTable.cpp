/*
 * Lists the notebook's pages as constant rows and hands them out as a span. Each row pairs the
 * texts, action kind and popup of a page with a MakePage instance, so a caller can create the page
 * object without knowing its class.
 */
#include "PageTable.h"

#include "AdjustPage.h"
#include "ColorsPage.h"
#include "ConvolvePage.h"
#include "CtrlPage.h"
#include "DrawPage.h"
#include "FilterAPage.h"
#include "FilterBPage.h"
#include "HistoPage.h"
#include "NoisePage.h"
#include "OrnamentPage.h"
#include "RetouchPage.h"
#include "ShiftPage.h"
#include "TwistPage.h"
#include "WarpPage.h"

namespace {

// Row index and action kind are separate numberings: Draw is row 0 with kind 8, Noise is row 12
// with kind 25. Inserting a row shifts the index of the rows after it, but not their kinds.
const PageRow kPages[] = {
    {"PageDraw", "Draw", 8, "Drawing ...", PagePopup::Shapes, true, MakePage<TDrawPage>},
    {"PageAdjust", "Adjust", 0, "Adjust RGB colors ...", PagePopup::Shapes, true, MakePage<TAdjustPage>},
    {"PageColors", "Colors", 1, "Color manipulation ...", PagePopup::Shapes, true, MakePage<TColorsPage>},
    {"PageCtrl", "Ctrl", 2, "Image Control actions ...", PagePopup::Shapes, true, MakePage<TCtrlPage>},
    {"PageWarp", "Warp", 3, "Image warping ...", PagePopup::Keep, false, MakePage<TWarpPage>},
    {"PageShift", "Shift", 4, "Shift combining ...", PagePopup::Shapes, true, MakePage<TShiftPage>},
    {"PageFilterA", "3x3", 5, "Apply 3x3 filters ...", PagePopup::Shapes, true, MakePage<TFilterAPage>},
    {"PageRtch", "Retouch", 7, "Retouch tools ...", PagePopup::Retouch, true, MakePage<TRetouchPage>},
    {"PageFilterB", "IPL", 21, "IPL Filters ...", PagePopup::Shapes, true, MakePage<TFilterBPage>},
    {"PageConvolve", "7x7", 22, "Convolve 7x7 ...", PagePopup::Shapes, false, MakePage<TConvolvePage>},
    {"PageTwist", "Twist", 23, "Color Twist ...", PagePopup::Shapes, false, MakePage<TTwistPage>},
    {"PageHisto", "Histo", 24, "Histogram & stretching...", PagePopup::Shapes, false, MakePage<THistoPage>},
    {"PageNoise", "Noise", 25, "Noise ...", PagePopup::Shapes, true, MakePage<TNoisePage>},
    {"PageOrnament", "Orna", 26, "Ornaments ...", PagePopup::Ornaments, true, MakePage<TOrnamentPage>},
};

} // namespace

// The array has static storage, so the span stays valid while the program runs.
std::span<const PageRow> PageTable()
{
    return kPages;
}
