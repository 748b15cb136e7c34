/*
 * Edits a 7x7 convolution kernel and installs it as the page's filter. The numbers live in two
 * places: the tool form's filter block and the edit boxes. ShowBlock copies the block to the boxes
 * after a preset, a user filter or a clear, and ReadPage copies the boxes back before the filter
 * is prepared or saved. Typing alone changes the displayed sum but not the block.
 */
#include "ConvolvePage.h"

#include "SDIMain.h"
#include "ToolForm1.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

TConvolvePage::TConvolvePage(TEaselwinForm& form) : TIplPage(form, 22), tool_(TToolForm::Of(form)) {}

void TConvolvePage::Build(QWidget* page)
{
    auto* pan = new QWidget(page);
    pan->setObjectName("ConvPan1");
    auto* grid = new QGridLayout(pan);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(0);
    // Boxes run row by row, so box k sits at row k / 7 and column k % 7 and matches word k of the
    // filter block. Box 24 lands at row 3, column 3, the middle.
    for (int k = 0; k < 49; ++k) {
        auto* box = new QLineEdit("0", pan);
        box->setObjectName(QString("Conv_el%1").arg(k));
        box->setFixedSize(33, 21);
        box->setAlignment(Qt::AlignRight);
        if (k == 24)
            box->setStyleSheet("background: #dcdcdc;"); // the centre
        grid->addWidget(box, k / 7, k % 7);
        Elements[size_t(k)] = box;
        // Connected after the box got its first text, so the sum handler does not run while later
        // boxes are still null.
        QObject::connect(box, &QLineEdit::textChanged, [this] { ConvEdChange(); });
    }
    page->layout()->addWidget(pan);

    auto* values = new QWidget(page);
    auto* g = new QGridLayout(values);
    g->setContentsMargins(0, 0, 0, 0);
    Conv_ed1 = new QLineEdit("0", values);
    Conv_ed1->setObjectName("Conv_ed1");
    Conv_ed2 = new QLineEdit("1", values);
    Conv_ed2->setObjectName("Conv_ed2");
    Conv_ed3 = new QSpinBox(values);
    Conv_ed3->setObjectName("Conv_ed3");
    Conv_ed4 = new QSpinBox(values);
    Conv_ed4->setObjectName("Conv_ed4");
    // The centre is a zero-based column and row in the kernel, hence 0 to 6 with 3 as the middle.
    for (QSpinBox* s : {Conv_ed3, Conv_ed4}) {
        s->setRange(0, 6);
        s->setValue(3);
    }
    g->addWidget(new QLabel("Bias", values), 0, 0);
    g->addWidget(Conv_ed1, 0, 1);
    g->addWidget(new QLabel("Divisor", values), 0, 2);
    g->addWidget(Conv_ed2, 0, 3);
    g->addWidget(new QLabel("X centre", values), 1, 0);
    g->addWidget(Conv_ed3, 1, 1);
    g->addWidget(new QLabel("Y centre", values), 1, 2);
    g->addWidget(Conv_ed4, 1, 3);
    Conv_chk1 = new QCheckBox("Wrap", values);
    Conv_chk1->setObjectName("Conv_chk1");
    g->addWidget(Conv_chk1, 2, 0, 1, 2);
    auto* sumLabel = new QLabel("Sum:", values);
    sumLabel->setObjectName("Conv_txt2");
    g->addWidget(sumLabel, 2, 2);
    Conv_btn4 = new QPushButton("0", values);
    Conv_btn4->setObjectName("Conv_btn4");
    Conv_btn4->setToolTip("Clears the kernel");
    g->addWidget(Conv_btn4, 2, 3);
    page->layout()->addWidget(values);
    QObject::connect(Conv_btn4, &QPushButton::clicked, [this] { Conv_btn4Click(); });

    Lists.AddButtons(page, "Conv", "Filters", "User", true);
    // Both buttons share one handler, since Lists.Switch works out which list is shown.
    QObject::connect(Lists.PresetsButton, &QPushButton::clicked, [this] { Flt7ChangeClick(); });
    QObject::connect(Lists.UserButton, &QPushButton::clicked, [this] { Flt7ChangeClick(); });
    QObject::connect(Lists.SaveButton, &QPushButton::clicked, [this] { Flt7SaveClick(); });
    Lists.Presets = Conv_LB1 = AddList(page, "Conv_LB1", ItemNames(kConvolvePresets));
    Lists.User = Conv_LB2 = AddList(page, "Conv_LB2", {});
    Conv_LB2->setVisible(false);
    // Naming the user list as context makes Qt drop this connection when the list is destroyed, so
    // a later change signal cannot fill a deleted widget.
    QObject::connect(&tool_, &TToolForm::ListsChanged, Conv_LB2,
                     [this] { tool_.FillUserList(Conv_LB2, UserFilterKind::Convolve7); });
}

// Puts the first preset into the block and the boxes, so the page does not open on the placeholder
// zeros from Build.
void TConvolvePage::StartUp()
{
    LoadConvolvePreset(0);
    ConvEdChange();
    tool_.StartUp();
}

// Calls the global function of the same name, which fills the block, and then shows it. Without
// the leading colons the method would look itself up instead.
void TConvolvePage::LoadConvolvePreset(int index)
{
    ::LoadConvolvePreset(tool_.Block, index);
    ShowBlock();
}

// Carries words 0 to 48 and the bias, divisor and centre to the controls. The spin boxes clamp a
// centre outside 0 to 6, and a later ReadPage would store the clamped value.
void TConvolvePage::ShowBlock()
{
    const FilterBlock& b = tool_.Block;
    // One sum after the 49 boxes, not one per box.
    for (size_t k = 0; k < Elements.size(); ++k) {
        // Silences textChanged for this box until the end of the loop body; the sum is computed
        // once at the end.
        const QSignalBlocker quiet(Elements[k]);
        Elements[k]->setText(QString::number(b[k]));
    }
    Conv_ed1->setText(QString::number(b[filterword::Bias]));
    Conv_ed2->setText(QString::number(b[filterword::Divisor]));
    Conv_ed3->setValue(b[filterword::CentreX]);
    Conv_ed4->setValue(b[filterword::CentreY]);
    ConvEdChange();
}

void TConvolvePage::ConvEdChange()
{
    // Typed values may be any int: the sum is kept in 64 bits.
    int64_t sum = 0;
    for (QLineEdit* box : Elements)
        sum += TEaselwinForm::StrToIntDef(box->text(), 0);
    Conv_btn4->setText(QString::number(sum));
}

// Zeroes the 49 kernel words and leaves the words after them, such as bias and divisor, as they
// are in the block.
void TConvolvePage::Conv_btn4Click()
{
    std::fill(tool_.Block.begin(), tool_.Block.begin() + 49, 0);
    ShowBlock();
}

// Kernel and bias boxes fall back to 0 and the divisor to 1, so an empty divisor box means no
// scaling.
void TConvolvePage::ReadPage()
{
    FilterBlock& b = tool_.Block;
    for (size_t k = 0; k < Elements.size(); ++k)
        b[k] = TEaselwinForm::StrToIntDef(Elements[k]->text(), 0);
    b[filterword::Bias] = TEaselwinForm::StrToIntDef(Conv_ed1->text(), 0);
    b[filterword::Divisor] = TEaselwinForm::StrToIntDef(Conv_ed2->text(), 1);
    b[filterword::CentreX] = Conv_ed3->value();
    b[filterword::CentreY] = Conv_ed4->value();
    // Replaces the low byte of the word and keeps the upper bits: 0x1200 becomes 0x1201 with the
    // box checked.
    b[filterword::Wrap] = (b[filterword::Wrap] & ~0xFF) | (Conv_chk1->isChecked() ? 1 : 0);
}

bool TConvolvePage::Prepare()
{
    ReadPage();
    Form.ReadChannelSettings();
    // The callback captures the page and reads the tool form's block each time it runs, not a copy
    // taken now. ReadPage must therefore have stored the typed values first.
    Frame.Install([this](const IplImage* s, IplImage* d) { Convolve7(tool_.Block, s, d); });
    return false;
}

void TConvolvePage::ApplyToImage()
{
    if (Form.HasDocument())
        ApplyFrame(Conv_chk1->isChecked());
}

// The range check also covers an index of -1. If a user filter cannot be loaded, the boxes keep
// their contents.
void TConvolvePage::ListClicked(QListWidget* list, int index)
{
    if (index < 0 || index >= list->count())
        return;
    if (list == Conv_LB1) {
        LoadConvolvePreset(index);
    } else if (list == Conv_LB2) {
        if (tool_.LoadUserFilter(UserFilterKind::Convolve7, index, tool_.Block))
            ShowBlock();
    }
}

// Switching lists also loads the entry selected in the list that is now shown, as if it had been
// clicked.
void TConvolvePage::Flt7ChangeClick()
{
    QListWidget* shown = Lists.Switch();
    ListClicked(shown, ListTag(shown));
}

void TConvolvePage::Flt7SaveClick()
{
    // Saving takes the block, so typed values have to be read into it first.
    ReadPage();
    tool_.SaveUserFilter(UserFilterKind::Convolve7, "Save 7x7 user defined convolution...", tool_.Block);
}
