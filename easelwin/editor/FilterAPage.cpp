/*
 * Edits a 3x3 filter through one block held by the tool form, and runs it on strokes or on the
 * whole picture. Choosing a preset or a user filter loads the block and ShowBlock copies it into
 * the controls; ReadPage goes the other way before the block is installed or saved. ApplyToImage
 * prepares the engine, takes an undo step and then filters, committing either band by band or all
 * at once.
 */
#include "FilterAPage.h"

#include "SDIMain.h"
#include "ToolForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

TFilterAPage::TFilterAPage(TEaselwinForm& form) : TToolPage(form), Engine(form), tool_(TToolForm::Of(form)) {}

void TFilterAPage::Build(QWidget* page)
{
    auto* top = new QWidget(page);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    auto* pan = new QWidget(top);
    pan->setObjectName("FilterAPan1");
    auto* grid = new QGridLayout(pan);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(1);
    // The index k is both the grid cell and the word of the block: element 5 sits in row 1, column
    // 2.
    for (int k = 0; k < 9; ++k) {
        auto* box = new QLineEdit("0", pan);
        box->setObjectName(QString("FilterA_el%1").arg(k));
        box->setFixedSize(36, 22);
        box->setAlignment(Qt::AlignRight);
        if (k == 4)
            box->setStyleSheet("background: #dcdcdc;"); // the centre
        grid->addWidget(box, k / 3, k % 3);
        Elements[size_t(k)] = box;
    }
    row->addWidget(pan);
    auto* values = new QWidget(top);
    auto* form = new QFormLayout(values);
    form->setContentsMargins(0, 0, 0, 0);
    FilterA_ed1 = new QLineEdit("0", values);
    FilterA_ed1->setObjectName("FilterA_ed1");
    FilterA_ed2 = new QLineEdit("1", values);
    FilterA_ed2->setObjectName("FilterA_ed2");
    for (QLineEdit* e : {FilterA_ed1, FilterA_ed2})
        e->setFixedWidth(50);
    form->addRow("Bias", FilterA_ed1);
    form->addRow("Divisor", FilterA_ed2);
    row->addWidget(values);
    page->layout()->addWidget(top);

    FilterA_LB3 = AddList(page, "FilterA_LB3", ItemNames(kFilter3RuleNames));
    // The list has to be filled before this, since the height is measured on its first row.
    FilterA_LB3->setMaximumHeight(FilterA_LB3->sizeHintForRow(0) * 5 + 6);
    FilterA_chk1 = new QCheckBox("Wrap", page);
    FilterA_chk1->setObjectName("FilterA_chk1");
    page->layout()->addWidget(FilterA_chk1);

    Lists.AddButtons(page, "FilterA", "Filters", "User", true);
    QObject::connect(Lists.PresetsButton, &QPushButton::clicked, [this] { Flt3ChangeClick(); });
    QObject::connect(Lists.UserButton, &QPushButton::clicked, [this] { Flt3ChangeClick(); });
    QObject::connect(Lists.SaveButton, &QPushButton::clicked, [this] { Flt3SaveClick(); });
    // The switch works on the same two widgets as the page's own fields. Only the presets are
    // visible at first.
    Lists.Presets = FilterA_LB1 = AddList(page, "FilterA_LB1", ItemNames(kFilter3Presets));
    Lists.User = FilterA_LB2 = AddList(page, "FilterA_LB2", {});
    FilterA_LB2->setVisible(false);
    // The list is the context object, so the connection ends with it and a later ListsChanged
    // cannot reach a deleted widget.
    QObject::connect(&tool_, &TToolForm::ListsChanged, FilterA_LB2,
                     [this] { tool_.FillUserList(FilterA_LB2, UserFilterKind::Filter3); });
}

void TFilterAPage::StartUp()
{
    LoadFilter3Preset(0);
    tool_.StartUp();
}

// The leading :: calls the free function; without it the name would find this one-argument method
// and not compile.
void TFilterAPage::LoadFilter3Preset(int index)
{
    ::LoadFilter3Preset(tool_.Block, index);
    ShowBlock();
}

void TFilterAPage::ShowBlock()
{
    const FilterBlock& b = tool_.Block;
    for (size_t k = 0; k < Elements.size(); ++k)
        Elements[k]->setText(QString::number(b[k]));
    FilterA_ed1->setText(QString::number(b[filterword::Bias]));
    FilterA_ed2->setText(QString::number(b[filterword::Divisor]));
    // The block counts rules from 1 and the list from 0, so a stored 3 selects row 2.
    const int rule = b[filterword::Rule] - 1;
    // Selecting a row here must not look like a choice by the user. The Tag is therefore set by
    // hand below, also when no row fits: a stored 0 leaves -1.
    const QSignalBlocker quiet(FilterA_LB3);
    if (rule >= 0 && rule < FilterA_LB3->count())
        FilterA_LB3->setCurrentRow(rule);
    else
        FilterA_LB3->clearSelection();
    FilterA_LB3->setProperty("Tag", rule);
}

void TFilterAPage::ReadPage()
{
    FilterBlock& b = tool_.Block;
    b[filterword::Count] = 9;
    for (size_t k = 0; k < Elements.size(); ++k)
        b[k] = TEaselwinForm::StrToIntDef(Elements[k]->text(), 0);
    b[filterword::Bias] = TEaselwinForm::StrToIntDef(FilterA_ed1->text(), 0);
    const int divisor = TEaselwinForm::StrToIntDef(FilterA_ed2->text(), 1);
    // A divisor of 0 goes into the block as 1, while the edit still shows what was typed.
    b[filterword::Divisor] = divisor == 0 ? 1 : divisor;
    b[filterword::Rule] = ListTag(FilterA_LB3) + 1;
    // Only the low byte belongs to the check box and the higher bits stay: 0x0300 becomes 0x0301
    // when it is ticked.
    b[filterword::Wrap] = (b[filterword::Wrap] & ~0xFF) | (FilterA_chk1->isChecked() ? 1 : 0);
}

// The controls are read before Install, so the engine gets what the page shows now and not the
// last filter loaded.
bool TFilterAPage::Prepare()
{
    ReadPage();
    Form.ReadChannelSettings();
    Engine.Install(tool_.Block);
    return false;
}

void TFilterAPage::ApplyToImage()
{
    if (!Form.HasDocument())
        return;
    Prepare();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The linear pass reads the picture through a header and the commit then
    // writes every pixel of the work copy, so the ring may keep the work
    // copy's block and the pass read the old picture from there.
    const uint8_t* before = nullptr;
    if (Engine.CanRunLinearPass())
        before = Form.PushUndoTakingWork();
    else
        Form.PushUndo();
    // Null means that the engine cannot run the linear pass or that no old block was handed over;
    // the result is then committed in one go.
    if (before) {
        // Each band goes into the work copy as soon as it is filtered, while
        // it is still in the cache; the rows a stop left go after.
        int32_t committed = 0;
        // The bands must come from the top down without gaps, because `committed` remembers only
        // the end of the last one. If a run over 600 rows stops after row 255, it is 256 and the
        // call below commits rows 256 to 599; after a full run that range is empty.
        Engine.Filter3Image(Form.NewestClone(), Form.DisplayImage.get(), [&](int32_t rowFrom, int32_t rowTo) {
            Form.CommitRows(before, rowFrom, rowTo);
            committed = rowTo;
        });
        Form.CommitRows(before, committed, Form.ImageHeight);
    } else {
        Engine.Filter3Image(Form.WorkImage.get(), Form.DisplayImage.get());
        Form.CommitImage();
    }
    // Override cursors stack, so a return added between the two calls would leave the wait cursor
    // on.
    QApplication::restoreOverrideCursor();
    Form.RefreshView();
}

void TFilterAPage::ListClicked(QListWidget* list, int index)
{
    // Also catches the switch to a list that is empty or has no choice. A click in the rule list
    // matches neither branch; its rule is picked up by ReadPage.
    if (index < 0 || index >= list->count())
        return;
    if (list == FilterA_LB1) {
        LoadFilter3Preset(index);
    } else if (list == FilterA_LB2) {
        if (tool_.LoadUserFilter(UserFilterKind::Filter3, index, tool_.Block))
            ShowBlock();
    }
}

void TFilterAPage::Flt3ChangeClick()
{
    QListWidget* shown = Lists.Switch();
    // Applies the chosen entry of the list that has just appeared, so that block and visible list
    // agree.
    ListClicked(shown, ListTag(shown));
}

void TFilterAPage::Flt3SaveClick()
{
    // Saves the values as typed, not as last loaded.
    ReadPage();
    tool_.SaveUserFilter(UserFilterKind::Filter3, "Save 3x3 user defined filter...", tool_.Block);
}
