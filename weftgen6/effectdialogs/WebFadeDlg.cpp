/*
 * Builds the dialog and keeps m_WebFade in step with its controls. The constructor creates and
 * connects them while the record still holds its initial values; exec then shows the caller's
 * record through OnInitDialog before the modal loop starts. Handlers write to the record as the
 * user edits, and the swatch paints from it. OnOK checks the percent and reads the colour once
 * more before accepting. RunParamsDialog takes the record back only after acceptance, so Cancel
 * has nothing to undo.
 */
#include "WebFadeDlg.h"

#include "DlgHelpers.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Radio button 1064 + type stands for mix type 2 to 9.
constexpr int kFirstRadio = 1064;

} // namespace

CWebFadeDlg::CWebFadeDlg(QWidget* parent) : CXformDlg(parent)
{
    setWindowTitle("WEB Fading Settings");
    auto* layout = new QVBoxLayout(this);
    AddHintRow(layout, this, "F1 for help on WEB fading");

    auto* types = new QButtonGroup(this);
    auto* directions = new QGridLayout;
    const char* const linear[] = {"&Left Right", "&Right Left", "&Top Bottom", "&Bottom Top"};
    // The group id is the mix type itself, so OnType receives it directly, while the object name
    // carries the offset. Type 4 takes linear[2], sits in row 1, column 0 and is named 1068.
    for (int t = 2; t <= 5; ++t) {
        QRadioButton* r = DlgRadioButton(this, linear[t - 2], kFirstRadio + t);
        types->addButton(r, t);
        directions->addWidget(r, (t - 2) / 2, (t - 2) % 2);
    }
    layout->addLayout(directions);
    auto* shapes = new QHBoxLayout;
    const struct {
        const char* title;
        int first;
        const char* texts[2];
    } groups[] = {{"Circular", 6, {"&Center Out", "O&uter In"}}, {"Elliptical", 8, {"Center Out", "Outer In"}}};
    for (const auto& g : groups) {
        auto* box = new QGroupBox(g.title, this);
        auto* boxLayout = new QVBoxLayout(box);
        for (int k = 0; k < 2; ++k) {
            QRadioButton* r = DlgRadioButton(box, g.texts[k], kFirstRadio + g.first + k);
            // These buttons have a group box as parent, and Qt's own exclusivity works only among
            // siblings. The shared group makes all eight types exclude each other.
            types->addButton(r, g.first + k);
            boxLayout->addWidget(r);
        }
        shapes->addWidget(box);
    }
    layout->addLayout(shapes);

    m_percent = new IntSliderEdit(this, "1101", "1099", 1, 99);
    auto* band = new QGridLayout;
    band->addWidget(m_percent->slider, 0, 0);
    band->addWidget(m_percent->edit, 0, 1);
    auto* label = new QLabel("Mix sharpness", this);
    label->setObjectName("1102");
    band->addWidget(label, 1, 0);
    layout->addLayout(band);

    auto* colourBox = new QGroupBox("WEB Fade color", this);
    auto* colourLayout = new QHBoxLayout(colourBox);
    m_colour = DlgEdit(colourBox, "1216", 8);
    colourLayout->addWidget(m_colour);
    QPushButton* choose = DlgPushButton(colourBox, "Choose...", "1034");
    colourLayout->addWidget(choose);
    // The lambda reads m_crFade at each paint, so the swatch keeps no colour of its own that could
    // fall behind the record.
    colourLayout->addWidget(new CPaintedFrame(colourBox, "1036", QSize(40, 22),
                                              [this](QWidget* w) { PaintColorRect(w, m_WebFade.m_crFade); }));
    layout->addWidget(colourBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(types, &QButtonGroup::idClicked, this, &CWebFadeDlg::OnType);
    connect(m_percent->slider, &QSlider::valueChanged, this,
            [this](int v) { m_WebFade.m_Mix.m_iPercentOrig = v; });
    connect(m_percent->edit, &QLineEdit::editingFinished, this,
            [this] { m_WebFade.m_Mix.m_iPercentOrig = m_percent->Value(); });
    connect(m_colour, &QLineEdit::editingFinished, this, &CWebFadeDlg::OnKillFocusColour);
    connect(choose, &QPushButton::clicked, this, &CWebFadeDlg::OnChooseColour);
    connect(buttons, &QDialogButtonBox::accepted, this, &CWebFadeDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Loading waits until here because the caller assigns m_WebFade after construction.
int CWebFadeDlg::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

// The search is recursive, so it also finds the buttons inside the group boxes. The result is null
// when no button has that name.
QAbstractButton* CWebFadeDlg::Radio(int type) const
{
    return findChild<QAbstractButton*>(QString::number(kFirstRadio + type));
}

void CWebFadeDlg::LoadControls()
{
    // The sum is made in 64 bits, so an extreme mix type in the record cannot overflow; a type
    // outside 2 to 9 leaves all eight buttons clear.
    CheckRadioButton(this, kFirstRadio + 2, kFirstRadio + 9, kFirstRadio + int64_t(m_WebFade.m_Mix.m_iMixType));
    m_colour->setText(QString::fromStdString(FormatColorText(m_WebFade.m_crFade)));
}

void CWebFadeDlg::OnInitDialog()
{
    m_percent->Set(m_WebFade.m_Mix.m_iPercentOrig);
    LoadControls();
}

void CWebFadeDlg::OnType(int type)
{
    m_WebFade.m_Mix.m_iMixType = type;
    LoadControls();
}

void CWebFadeDlg::OnKillFocusColour()
{
    // The parsed colour is formatted back into the edit, so the user sees the value that was
    // understood and not the raw text.
    m_WebFade.m_crFade = ParseColorText(m_colour->text().toStdString());
    m_colour->setText(QString::fromStdString(FormatColorText(m_WebFade.m_crFade)));
    update();
}

void CWebFadeDlg::OnChooseColour()
{
    if (!ChooseColorDlg(m_WebFade.m_crFade, this))
        return;
    LoadControls();
    update();
}

void CWebFadeDlg::OnOK()
{
    int percent = 0;
    // The accepted range is 0 to 100, one wider at each end than the 1 to 99 the control was built
    // with. On failure the dialog stays open.
    if (!m_percent->Validate(0, 100, &percent))
        return;
    m_WebFade.m_Mix.m_iPercentOrig = percent;
    // The colour is parsed from the current text, so OK does not depend on the edit having lost
    // focus first.
    m_WebFade.m_crFade = ParseColorText(m_colour->text().toStdString());
    accept();
}
