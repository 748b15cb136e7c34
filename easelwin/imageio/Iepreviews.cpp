// The parameter dialog entry point; the dialog itself lives with the windows.
#include "Imageio.h"
#include "Ieutils.h"

namespace imageio {

// While this is empty, DoPreviews returns false without touching the picture.
TIEPreviewFormFactory gIEPreviewFormFactory;

bool TImageIO::DoPreviews(TPreviewParamsSet pages)
{
    if (!bitmap_ || !gIEPreviewFormFactory)
        return false;
    // This converts the object's own bitmap, so the change stays even when the dialog is
    // cancelled.
    IEMake24Or1(*bitmap_);
    TIEPreviewSetup setup;
    setup.LockPreview = (PreviewsParams & (1u << ioppDefaultLockPreview)) != 0;
    setup.Params = &Params;
    setup.Bitmap = *bitmap_;
    bool result = false;
    {
        // The form works on Params through a pointer; the inner scope destroys it before Update
        // runs.
        std::unique_ptr<TIEPreviewForm> form = gIEPreviewFormFactory(*this, std::move(setup));
        if (form && form->SetPreviewParams(pages)) {
            if (OnIOPreview)
                OnIOPreview(*this, *form);
            result = form->ShowModal();
        }
    }
    Update();
    return result;
}

} // namespace imageio
