#include "DialogTable.h"

#include "ABrushForm1.h"
#include "BrushForm1.h"
#include "ChannelForm1.h"
#include "ContureForm1.h"
#include "NoiseKernel1.h"
#include "RestrictForm1.h"
#include "SDIMain.h"

namespace {

// The dialog made with the main form's records, owned by the main form.
template <class D>
QDialog* MakeDialog(TEaselwinForm& form)
{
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
         d->ShowStatus = [&form](const QString& text) { form.SetPanelText(4, text); };
         return d;
     },
     ShowModal},
    {23, false, MakeDialog<TChannelForm>, ShowModal},
    {24, false, MakeDialog<TContureForm>, ShowModal},
    {0, false, [](TEaselwinForm& form) -> QDialog* { return new TNoiseKernel(&form); }, ShowModal},
    {25, false, [](TEaselwinForm& form) -> QDialog* { return new TABrushForm(&form); }, ShowModal},
};

} // namespace

std::span<const DialogRow> DialogTable()
{
    return kDialogs;
}
