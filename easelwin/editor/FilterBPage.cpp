/*
 * Offers a list of fixed filters with window, anchor and iteration settings, and runs the chosen
 * one through the page frame. For strokes, Prepare installs a function that carries its own copy
 * of the settings; for the whole picture, ApplyToImage decides whether the work may be split into
 * bands and reports a refusal. Both first read the list into kind_, which Chosen then tests.
 */
#include "FilterBPage.h"

#include "SDIMain.h"
#include "ToolForm1.h"
#include "WngForm1.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <algorithm>

namespace {

QSpinBox* Spin(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    // The range comes first, because setValue clamps to the range in force.
    s->setRange(low, high);
    s->setValue(value);
    return s;
}

} // namespace

void TFilterBPage::Build(QWidget* page)
{
    FilterB_LB1 = AddList(page, "FilterB_LB1", ItemNames(kFixedFilterItems));
    auto* box = new QWidget(page);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    // Starts as a 3 x 3 window anchored at its centre. The anchor ranges of 0 to 2 fit that size
    // by hand, as the size handlers are connected only at the end.
    FilterB_ed1 = Spin(box, "FilterB_ed1", 3, 15, 3);
    FilterB_ed2 = Spin(box, "FilterB_ed2", 0, 15, 3);
    FilterB_ed3 = Spin(box, "FilterB_ed3", 0, 2, 1);
    FilterB_ed4 = Spin(box, "FilterB_ed4", 0, 2, 1);
    FilterB_ed5 = Spin(box, "FilterB_ed5", 0, 15, 1);
    const std::pair<const char*, QSpinBox*> cells[] = {
        {"X", FilterB_ed1}, {"Y", FilterB_ed2}, {"Xc", FilterB_ed3}, {"Yc", FilterB_ed4}};
    for (int i = 0; i < 4; ++i) {
        // Label and spin take two columns: i = 3 puts "Yc" in row 1, column 2 and its spin in
        // column 3.
        grid->addWidget(new QLabel(cells[i].first, box), i / 2, (i % 2) * 2);
        grid->addWidget(cells[i].second, i / 2, (i % 2) * 2 + 1);
    }
    grid->addWidget(new QLabel("Iterations", box), 2, 0, 1, 2);
    grid->addWidget(FilterB_ed5, 2, 3);
    FilterB_chk1 = new QCheckBox("Wrap", box);
    FilterB_chk1->setObjectName("FilterB_chk1");
    grid->addWidget(FilterB_chk1, 3, 0, 1, 4);
    page->layout()->addWidget(box);
    for (QSpinBox* size : {FilterB_ed1, FilterB_ed2})
        QObject::connect(size, &QSpinBox::valueChanged, [this, size] { FilterB_ed1Change(size); });
}

void TFilterBPage::FilterB_ed1Change(QSpinBox* size)
{
    QSpinBox* anchor = size == FilterB_ed1 ? FilterB_ed3 : FilterB_ed4;
    const AnchorRange r = AnchorFor(size->value());
    // A window without cells has no anchor to choose: the spin stays at 0.
    anchor->setRange(0, std::max(r.maximum, 0));
    anchor->setValue(r.value);
}

FixedFilterParams TFilterBPage::Params() const
{
    // Filled by position. All five are ints, so a changed order would compile and swap their
    // meaning.
    return {FilterB_ed1->value(), FilterB_ed2->value(), FilterB_ed3->value(), FilterB_ed4->value(),
            FilterB_ed5->value()};
}

bool TFilterBPage::Chosen() const
{
    // Tests kind_ and not the list, so the caller must refresh kind_ first. The upper bound
    // matters because kind_ indexes kFixedFilterItems.
    return kind_ >= 0 && kind_ < int(kFixedFilterItems.size());
}

bool TFilterBPage::Prepare()
{
    Form.ReadChannelSettings();
    kind_ = ListTag(FilterB_LB1);
    // With no filter chosen a stroke paints nothing (rather than the empty
    // result of an operation that did not run).
    if (!Chosen()) {
        Frame.Install(nullptr);
        return false;
    }
    // The copies keep a prepared filter fixed; later changes of the spins count only from the next
    // Prepare.
    Frame.Install([kind = kind_, params = Params()](const IplImage* s, IplImage* d) {
        RunIplFilter(kind, params, s, d);
    });
    return false;
}

void TFilterBPage::ApplyToImage()
{
    kind_ = ListTag(FilterB_LB1);
    if (!Form.HasDocument() || !Chosen())
        return;
    const bool wrap = FilterB_chk1->isChecked();
    // Opening and closing over wrapped borders need the whole picture in
    // their middle step; bands would each redo it.
    const FixedOp op = kFixedFilterItems[size_t(kind_)].op;
    // False only when wrapping meets Open or Close; with wrapping off, these two run in bands as
    // well.
    const bool banded = !(wrap && (op == FixedOp::Open || op == FixedOp::Close));
    // Only a refusal is reported, and only if the message window exists.
    if (ApplyFrame(wrap, banded) == TIplPageFrame::Outcome::Refused && WngForm) {
        const FixedFilterParams p = Params();
        WngForm->Tell("Error...", QString("The filter cannot run over a window of %1 x %2 cells with its anchor at "
                                         "%3, %4. Please choose another size.")
                                     .arg(p.X)
                                     .arg(p.Y)
                                     .arg(p.Xc)
                                     .arg(p.Yc));
    }
}
