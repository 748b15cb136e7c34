/*
 * Lets the user enter two rates, each as a number of frames per a number of seconds, minutes or
 * hours. The constructor builds both groups in one loop and fills them through Show, which turns a
 * rate into box texts and a unit choice. What the user does to the capture rate is copied to the
 * playback rate, but not the other way round. Typed values become rates only in accept, which
 * checks both groups before it stores either.
 */
#include "TimeLapseDlg.h"

#include "HelpWindow.h"
#include "MessageBoxes.h"
#include "OptionSheet.h"
#include "ProductInfo.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace flickwell {

namespace {
// Seconds in each unit, in the order of the radio buttons.
constexpr int32_t kUnits[3] = {1, 60, 3600};
}

CTimeLapseDlg::CTimeLapseDlg(const CRateTriple& capture, const CRateTriple& playback, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Time-lapse Capture Setup");
    auto* layout = new QVBoxLayout(this);
    const char* const titles[2] = {"AVI Capture Rate", "AVI Playback Rate"};
    for (size_t i = 0; i < 2; ++i) {
        Rate& r = rates_[i];
        auto* group = new QGroupBox(titles[i], this);
        auto* grid = new QGridLayout(group);
        r.frames = new QLineEdit(group);
        r.period = new QLineEdit(group);
        r.frames->setMaximumWidth(70);
        r.period->setMaximumWidth(70);
        grid->addWidget(r.frames, 0, 0);
        grid->addWidget(new QLabel("frames per", group), 0, 1);
        grid->addWidget(r.period, 0, 2);
        const char* const unitTexts[3] = {"&Seconds", "&Minutes", "&Hours"};
        for (size_t u = 0; u < 3; ++u) {
            r.units[u] = new QRadioButton(unitTexts[u], group);
            grid->addWidget(r.units[u], int(u), 3);
        }
        layout->addWidget(group);
        Show(r, i == 0 ? capture : playback);
    }
    // The playback rate follows what is typed for the capture rate.
    connect(rates_[0].frames, &QLineEdit::textEdited, rates_[1].frames, &QLineEdit::setText);
    // textEdited is sent only for the user's typing, not for setText, so filling the boxes from
    // Show sets off no copying. Playback can still be changed on its own afterwards.
    connect(rates_[0].period, &QLineEdit::textEdited, rates_[1].period, &QLineEdit::setText);
    for (size_t u = 0; u < 3; ++u)
        connect(rates_[0].units[u], &QRadioButton::clicked, rates_[1].units[u], [this, u] {
            // clicked likewise comes from the user's action and not from setChecked.
            rates_[1].units[u]->setChecked(true);
        });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* def = buttons->addButton("&Default", QDialogButtonBox::ResetRole);
    QPushButton* help = buttons->addButton("H&elp", QDialogButtonBox::HelpRole);
    connect(def, &QPushButton::clicked, this, &CTimeLapseDlg::OnDefault);
    connect(help, &QPushButton::clicked, this, [this] { ShowHelp(this, "Options"); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    say_ = [this](const QString& text) { ui::ShowMessage(this, ProductInfo().recorderName, text); };
}

// The unit comes from the rate's time; a value other than 60 or 3600 counts as seconds. Rate 2,
// scale 300 and time 60 show as 2 frames per 5 minutes.
void CTimeLapseDlg::Show(Rate& r, const CRateTriple& t)
{
    const int unit = t.time == 60 ? 1 : t.time == 3600 ? 2 : 0;
    r.rate = t;
    r.rate.time = kUnits[unit];
    r.units[size_t(unit)]->setChecked(true);
    r.frames->setText(QString::number(t.rate));
    r.period->setText(QString::number(t.scale / kUnits[unit]));
}

void CTimeLapseDlg::OnDefault()
{
    for (Rate& r : rates_)
        Show(r, CRateTriple());
}

void CTimeLapseDlg::accept()
{
    std::array<CRateTriple, 2> read;
    for (size_t i = 0; i < 2; ++i) {
        const Rate& r = rates_[i];
        int unit = 0;
        // Stops at the first checked button; when neither seconds nor minutes is checked it ends
        // at 2, hours.
        while (unit < 2 && !r.units[size_t(unit)]->isChecked())
            ++unit;
        const int frames = WholeNumber(r.frames->text());
        const int periods = WholeNumber(r.period->text());
        // The frames box is blamed first if both are bad. The division keeps the multiplication
        // below from overflowing: with hours, up to 596523 periods are accepted.
        QLineEdit* bad = frames <= 0 ? r.frames : (periods <= 0 || periods > INT32_MAX / kUnits[unit]) ? r.period : nullptr;
        if (bad) {
            say_("The frame and scale values must be whole numbers greater than zero");
            bad->setFocus();
            // The dialog stays open with the cursor in the bad box, and neither stored rate has
            // been touched.
            return;
        }
        // The scale is stored in seconds: 1 frame per 2 hours becomes rate 1, scale 7200, time
        // 3600.
        read[i].Set(frames, periods * kUnits[unit], kUnits[unit]);
    }
    // Reached only when both groups passed, so the two rates change together.
    rates_[0].rate = read[0];
    rates_[1].rate = read[1];
    QDialog::accept();
}

} // namespace flickwell
