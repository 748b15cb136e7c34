/*
 * Turns sixteen text boxes and three radio buttons into a colour matrix and a scaling, and has the
 * page frame apply them. The controls are the only store of these values: a preset just fills
 * them, and Matrix and Scaling read them afresh. Build must come before the other methods, since
 * it creates the controls they use.
 */
#include "TwistPage.h"

#include "SDIMain.h"
#include "ToolForm1.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

void TTwistPage::Build(QWidget* page)
{
    auto* pan = new QWidget(page);
    pan->setObjectName("TwistPan1");
    auto* grid = new QGridLayout(pan);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setSpacing(1);
    for (int k = 0; k < 16; ++k) {
        auto* box = new QLineEdit("0", pan);
        box->setObjectName(QString("Twist_el%1").arg(k));
        box->setFixedSize(56, 23);
        // Box k sits in row k / 4 and column k % 4, so box 7 is the last of the second row. The
        // same k indexes the matrix.
        grid->addWidget(box, k / 4, k % 4);
        Boxes[size_t(k)] = box;
    }
    // The fourth row belongs to a channel the picture does not have; only
    // its last box stays open.
    for (int k = 12; k < 15; ++k) {
        Boxes[size_t(k)]->setStyleSheet("background: red;");
        Boxes[size_t(k)]->setEnabled(false);
    }
    page->layout()->addWidget(pan);

    auto* radios = new QWidget(page);
    auto* line = new QHBoxLayout(radios);
    line->setContentsMargins(0, 0, 0, 0);
    // Pointers to the members let one loop create all three; position m is also the scaling number
    // that Scaling returns.
    QRadioButton** const radio[3] = {&Twist_rbt1, &Twist_rbt2, &Twist_rbt3};
    for (int m = 0; m < 3; ++m) {
        *radio[m] = new QRadioButton(Latin1(kTwistScalings[size_t(m)].radio), radios);
        (*radio[m])->setObjectName(QString("Twist_rbt%1").arg(m + 1));
        line->addWidget(*radio[m]);
    }
    Twist_rbt1->setChecked(true);
    page->layout()->addWidget(radios);

    Twist_LB1 = AddList(page, "Twist_LB1", ItemNames(kTwistPresets));
}

void TTwistPage::StartUp()
{
    LoadTwistPreset(0);
}

void TTwistPage::LoadTwistPreset(int index)
{
    const std::array<std::string, 16> texts = TwistPresetTexts(index);
    for (size_t k = 0; k < Boxes.size(); ++k)
    {
        Boxes[k]->setText(QString::fromStdString(texts[k]));
        Boxes[k]->setCursorPosition(0); // long numbers show their start
    }
    // An index outside the table, such as -1, changes the boxes but leaves the checked scaling
    // alone.
    if (index >= 0 && index < int(kTwistPresets.size())) {
        QRadioButton* const radios[3] = {Twist_rbt1, Twist_rbt2, Twist_rbt3};
        radios[kTwistPresets[size_t(index)].scaling]->setChecked(true);
    }
}

TwistMatrix TTwistPage::Matrix() const
{
    TwistMatrix m{};
    // The three disabled boxes are read as well, so whatever a preset wrote there is part of the
    // matrix.
    for (size_t k = 0; k < Boxes.size(); ++k)
        m[k] = TEaselwinForm::StrToFloatDef(Boxes[k]->text(), 0.0);
    return m;
}

int TTwistPage::Scaling() const
{
    return Twist_rbt2->isChecked() ? 1 : Twist_rbt3->isChecked() ? 2 : 0;
}

bool TTwistPage::Prepare()
{
    Form.ReadChannelSettings();
    // Matrix and scaling are captured by value, so typing in the boxes has no effect on the
    // installed painter until Prepare runs again.
    Frame.Install([m = Matrix(), s = Scaling()](const IplImage* src, IplImage* dst) {
        ApplyColorTwist(m, s, src, dst);
    });
    return false;
}

void TTwistPage::ApplyToImage()
{
    if (Form.HasDocument())
        ApplyFrame(false);
}

void TTwistPage::ListClicked(QListWidget*, int index)
{
    // With nothing selected the index equals the item count; the boxes then keep their contents.
    if (index >= 0 && index < Twist_LB1->count())
        LoadTwistPreset(index);
}
