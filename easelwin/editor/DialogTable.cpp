/*
 * Lists how each dialog is made and shown, so the main form can handle them all through one table.
 * Creation functions run with the form as owner, and some also connect a dialog to a hook on the
 * form; run functions show the dialog later.
 */
#include "DialogTable.h"

#include <QCursor>

#include "ABrushForm1.h"
#include "BackForm1.h"
#include "About.h"
#include "BrushForm1.h"
#include "ChannelForm1.h"
#include "ContureForm1.h"
#include "GeneralParams1.h"
#include "GradientForm1.h"
#include "EnlargeForm1.h"
#include "GrayScaleForm1.h"
#include "NoiseKernel1.h"
#include "ResizeForm1.h"
#include "RestrictForm1.h"
#include "RotateForm1.h"
#include "SDIMain.h"
#include "Tutorial.h"
#include "ShadowForm1.h"
#include "TextForm1.h"
#include "TileForm1.h"
#include "ZoomForm1.h"

namespace {

// The dialog made with the main form's records, owned by the main form.
template <class D>
QDialog* MakeDialog(TEaselwinForm& form)
{
    // The form is passed twice: as the records to edit and as the Qt parent that deletes the
    // dialog.
    return new D(form, &form);
}

void ShowModal(TEaselwinForm&, QDialog& dialog)
{
    dialog.exec();
}

const DialogRow kDialogs[] = {
    {21, false, MakeDialog<TBrushForm>, ShowModal},
    {22, false,
     [](TEaselwinForm& form) -> QDialog* {
         auto* d = new TRestrictForm(form, &form);
         // The dialog's status text goes to panel 4 of the main form.
         d->ShowStatus = [&form](const QString& text) { form.SetPanelText(4, text); };
         return d;
     },
     ShowModal},
    {23, false, MakeDialog<TChannelForm>, ShowModal},
    {24, false, MakeDialog<TContureForm>, ShowModal},
    {0, false, [](TEaselwinForm& form) -> QDialog* { return new TNoiseKernel(&form); }, ShowModal},
    {25, false, [](TEaselwinForm& form) -> QDialog* { return new TABrushForm(&form); }, ShowModal},
    {7, false, MakeDialog<TGeneralParams>, ShowModal},
    {201, false, MakeDialog<TGradientForm>, ShowModal},
    {29, false, MakeDialog<TBackForm>, ShowModal},
    {41, false, [](TEaselwinForm& form) -> QDialog* { return new TAboutBox(&form); }, ShowModal},
    {42, false, [](TEaselwinForm& form) -> QDialog* { return new TTutorialBox(&form); },
     [](TEaselwinForm& form, QDialog& dialog) {
         auto& box = static_cast<TTutorialBox&>(dialog);
         // Set at each showing, so a changed folder setting takes effect without remaking the
         // dialog.
         box.SetLocalFolder(QString::fromStdString(form.Directories.TutorHtml));
         box.exec();
     }},
    {38, true, MakeDialog<TZoomForm>, ShowModal},
    {0, false, MakeDialog<TGrayScaleForm>, ShowModal},
    {0, false, MakeDialog<TResizeForm>, ShowModal},
    {0, false, MakeDialog<TEnlargeForm>, ShowModal},
    {0, false, MakeDialog<TRotateForm>, ShowModal},
    {0, false, MakeDialog<TTileForm>, ShowModal},
    {0, false,
     [](TEaselwinForm& form) -> QDialog* {
         auto* d = new TTextForm(form, &form);
         // The hook keeps a bare pointer to the dialog, so it must not be called once the dialog
         // is deleted. The click position is stored before exec, which blocks until the dialog
         // closes.
         form.OnOpenTextTool = [d](int x, int y) {
             d->ClickX = x;
             d->ClickY = y;
             d->move(QCursor::pos());
             d->exec();
         };
         return d;
     },
     ShowModal},
    {26, false,
     [](TEaselwinForm& form) -> QDialog* {
         auto* d = new TShadowForm(&form);
         // Settings are read through the dialog at each call, so its latest values apply.
         form.OnCompositeShadow = [&form, d] { CompositeShadow(form, d->Settings, form.DisplayImage.get()); };
         return d;
     },
     ShowModal},
};

} // namespace

std::span<const DialogRow> DialogTable()
{
    // The span points at a static array, so it stays valid for the program's run.
    return kDialogs;
}
