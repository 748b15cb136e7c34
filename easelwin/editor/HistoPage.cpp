/*
 * Shows the work picture's histograms and changes its tones by a predefined operation or a user
 * curve. ShowHistogram measures the picture into Last and the chart; Prepare turns the chosen
 * mode, the grouping interval, Last and the editor's curve into a plan that the page frame then
 * applies. After a stroke or a whole-picture change the histograms are measured again, so the next
 * plan starts from current counts. The user list here and the one in the LUT editor mirror each
 * other, with signals blocked while one sets the other.
 */
#include "HistoPage.h"

#include "HistoForm1.h"
#include "LUTForm1.h"
#include "SDIMain.h"
#include "ToolForm1.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// Runs a call on a double click of the watched widget.
class DoubleClick : public QObject {
public:
    // The filter is a child of the widget it watches, so it is deleted along with it and the
    // caller need not keep the pointer.
    DoubleClick(QObject* watched, std::function<void()> call) : QObject(watched), call_(std::move(call))
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            call_();
            // Consuming the event stops the button from treating the double click as another
            // press.
            return true;
        }
        return false;
    }

private:
    std::function<void()> call_;
};

} // namespace

THistoPage::THistoPage(TEaselwinForm& form) : TIplPage(form, 24), tool_(TToolForm::Of(form)) {}

void THistoPage::Build(QWidget* page)
{
    auto* pan = new QWidget(page);
    pan->setObjectName("HistoPan1");
    auto* panLayout = new QVBoxLayout(pan);
    panLayout->setContentsMargins(0, 0, 0, 0);
    HistoForm = new THistoForm(pan);
    HistoForm->setMinimumHeight(190);
    panLayout->addWidget(HistoForm);
    page->layout()->addWidget(pan);

    auto* checks = new QWidget(page);
    auto* row = new QHBoxLayout(checks);
    row->setContentsMargins(0, 0, 0, 0);
    const char* const texts[4] = {"R", "G", "B", "Luminance"};
    for (int i = 0; i < 4; ++i) {
        Histo_chk[size_t(i)] = new QCheckBox(texts[i], checks);
        Histo_chk[size_t(i)]->setObjectName(QString("Histo_chk%1").arg(i + 1));
        Histo_chk[size_t(i)]->setChecked(true);
        row->addWidget(Histo_chk[size_t(i)]);
        // Connected after the box is ticked: HistoRCClick reads all four boxes, and the later ones
        // do not exist yet at this point.
        QObject::connect(Histo_chk[size_t(i)], &QCheckBox::toggled, [this] { HistoRCClick(); });
    }
    page->layout()->addWidget(checks);

    Lists.AddButtons(page, "Histo", "Predefined", "User defined", false);
    Lists.UserButton->setToolTip("Double-click to draw the curve");
    QObject::connect(Lists.PresetsButton, &QPushButton::clicked, [this] { Histo_btnClick(); });
    QObject::connect(Lists.UserButton, &QPushButton::clicked, [this] { Histo_btnClick(); });
    new DoubleClick(Lists.UserButton, [this] { HistoStrUserClick(); });
    Lists.Presets = Histo_LB1 = AddList(page, "Histo_LB1", ItemNames(kHistoOperations));
    Lists.User = Histo_LB2 = AddList(page, "Histo_LB2", {});
    // The predefined list shows first; Lists.Switch changes over when one of the two buttons is
    // clicked.
    Histo_LB2->setVisible(false);

    auto* group = new QWidget(page);
    auto* g = new QHBoxLayout(group);
    g->setContentsMargins(0, 0, 0, 0);
    Histo_ed1 = new QSpinBox(group);
    Histo_ed1->setObjectName("Histo_ed1");
    Histo_ed1->setRange(0, 128);
    Histo_ed1->setValue(2);
    g->addWidget(new QLabel("Grouping interval", group));
    g->addWidget(Histo_ed1);
    page->layout()->addWidget(group);

    LUTForm = new TLUTForm(Form, &Form);
    // Called with the index of a user curve in the editor, to select the same row here. The list
    // is blocked so that this selection is not sent back to the editor.
    LUTForm->OnUserCurve = [this](int index) {
        const QSignalBlocker quiet(Histo_LB2);
        Histo_LB2->setCurrentRow(index);
        Histo_LB2->setProperty("Tag", index);
    };
    // With the list as the context object, the connection ends when the list is destroyed.
    QObject::connect(&tool_, &TToolForm::ListsChanged, Histo_LB2,
                     [this] { tool_.FillUserList(Histo_LB2, UserFilterKind::Lut); });
}

void THistoPage::StartUp()
{
    LUTForm->ResetLut();
    tool_.StartUp();
}

void THistoPage::Enter()
{
    ShowHistogram();
}

// Only the chart is emptied; Last keeps its counts until ShowHistogram runs again.
void THistoPage::Leave()
{
    TIplPage::Leave();
    HistoForm->Clear();
}

void THistoPage::ShowHistogram()
{
    // Without a picture Last is zeroed as well, so a later plan does not use counts from the
    // previous one.
    if (!Form.HasDocument() || !Form.WorkImage) {
        Last = {};
        HistoForm->Clear();
        return;
    }
    Last = ComputeHistograms(Form.WorkImage.get());
    HistoForm->SetHistograms(Last);
}

// The plan is a snapshot: moving a control afterwards has no effect on it until Prepare runs
// again. It is held by a shared pointer, so copies of the installed function share one plan and
// keep it alive after this method returns.
bool THistoPage::Prepare()
{
    Form.ReadChannelSettings();
    const int mode = Lists.UserButton->isChecked() ? kHistoUserMode : ListTag(Histo_LB1);
    auto plan = std::make_shared<HistoPlan>(PrepareHisto(mode, Histo_ed1->value(), Last, LUTForm->Lut));
    Frame.Install([plan](const IplImage* s, IplImage* d) { EqualizeStretch(*plan, s, d); });
    return false;
}

void THistoPage::StrokeEnded()
{
    // The base class finishes the stroke first, so the chart is measured after that work is done.
    TIplPage::StrokeEnded();
    ShowHistogram();
}

void THistoPage::ApplyToImage()
{
    if (!Form.HasDocument())
        return;
    ApplyFrame(false);
    ShowHistogram();
}

// The row already selected in the list that comes into view is treated as clicked, which loads a
// user curve into the editor without a further click.
void THistoPage::Histo_btnClick()
{
    QListWidget* shown = Lists.Switch();
    ListClicked(shown, ListTag(shown));
}

// Checking the button from code emits no clicked signal, so the switch is made by hand. It comes
// before exec so that the editor opens with the selected curve.
void THistoPage::HistoStrUserClick()
{
    Lists.UserButton->setChecked(true);
    Histo_btnClick();
    LUTForm->exec();
}

void THistoPage::HistoRCClick()
{
    for (int i = 0; i < 4; ++i)
        HistoForm->SetSeriesVisible(i, Histo_chk[size_t(i)]->isChecked());
}

// Only the user list needs action, since Prepare reads the predefined list itself. An index of -1,
// meaning no selection, is ignored too.
void THistoPage::ListClicked(QListWidget* list, int index)
{
    if (list != Histo_LB2 || index < 0 || index >= list->count())
        return;
    {
        // Blocked so that the curve is loaded by the single explicit call below and not also by
        // the change of row.
        const QSignalBlocker quiet(LUTForm->UserList);
        LUTForm->UserList->setCurrentRow(index);
    }
    LUTForm->UserListClick();
}
