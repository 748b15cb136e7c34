#include "RetouchPage.h"

#include "SDIMain.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TRetouchPage::TRetouchPage(TEaselwinForm& form) : TToolPage(form), Engine(form) {}

void TRetouchPage::Build(QWidget* page)
{
    Rtch_LB1 = AddList(page, "Rtch_LB1", Texts(kRetouchNames, 17));
    auto* box = new QWidget(page);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    Rtch_btn1 = new QRadioButton("Start color", box);
    Rtch_btn1->setObjectName("Rtch_btn1");
    Rtch_btn1->setChecked(true);
    Rtch_btn2 = new QRadioButton("Move color", box);
    Rtch_btn2->setObjectName("Rtch_btn2");
    Rtch_chk2 = new QCheckBox("Pick jitterd", box);
    Rtch_chk2->setObjectName("Rtch_chk2");
    Rtch_chk2->setChecked(true);
    Rtch_chk2->setEnabled(false);
    Rtch_chk3 = new QCheckBox("Wrap FH", box);
    Rtch_chk3->setObjectName("Rtch_chk3");
    Rtch_chk4 = new QCheckBox("Update on demand", box);
    Rtch_chk4->setObjectName("Rtch_chk4");
    RtchUpdt_btn = new QPushButton("Update", box);
    RtchUpdt_btn->setObjectName("RtchUpdt_btn");
    RtchUpdt_btn->setEnabled(false);
    RtchClear = new QPushButton("Clear", box);
    RtchClear->setObjectName("RtchClear");
    RtchClear->setToolTip("Fill the shown picture with the background color");
    Rtch_chk1 = new QCheckBox("Abrush watch", box);
    Rtch_chk1->setObjectName("Rtch_chk1");
    grid->addWidget(Rtch_btn1, 0, 0);
    grid->addWidget(Rtch_btn2, 0, 1);
    grid->addWidget(Rtch_chk2, 1, 0);
    grid->addWidget(Rtch_chk3, 1, 1);
    grid->addWidget(Rtch_chk4, 2, 0, 1, 2);
    grid->addWidget(RtchUpdt_btn, 3, 0);
    grid->addWidget(RtchClear, 3, 1);
    grid->addWidget(Rtch_chk1, 4, 0, 1, 2);
    page->layout()->addWidget(box);
    QObject::connect(Rtch_btn1, &QRadioButton::toggled, [this] { Rtch_btn1Click(); });
    QObject::connect(Rtch_chk4, &QCheckBox::toggled, [this] { Rtch_chk4Click(); });
    QObject::connect(RtchUpdt_btn, &QPushButton::clicked, [this] { RtchUpdt_btnClick(); });
    QObject::connect(RtchClear, &QPushButton::clicked, [this] { RtchClearClick(); });
}

void TRetouchPage::StartUp()
{
    // The list starts on "SPREAD".
    const QSignalBlocker quiet(Rtch_LB1);
    Rtch_LB1->setCurrentRow(RetouchSpread);
    Rtch_LB1->setProperty("Tag", int(RetouchSpread));
}

void TRetouchPage::Rtch_btn1Click()
{
    Rtch_chk2->setEnabled(!Rtch_btn1->isChecked());
}

void TRetouchPage::Rtch_chk4Click()
{
    RtchUpdt_btn->setEnabled(Rtch_chk4->isChecked());
}

void TRetouchPage::RtchUpdt_btnClick()
{
    if (!Form.HasDocument())
        return;
    Form.CommitImage();
}

void TRetouchPage::RtchClearClick()
{
    if (!Form.HasDocument())
        return;
    const uint32_t c = Form.BackColor.Color;
    Form.DisplayBitmap->Fill(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    Form.RefreshView();
}

RetouchSettings TRetouchPage::ReadSettings() const
{
    RetouchSettings s;
    const int kind = ListTag(Rtch_LB1);
    s.Kind = kind < Rtch_LB1->count() ? kind : RetouchSpread;
    s.StartColor = Rtch_btn1->isChecked();
    s.PickJittered = Rtch_chk2->isEnabled() && Rtch_chk2->isChecked();
    s.UpdateOnDemand = Rtch_chk4->isChecked();
    s.Wrap = Rtch_chk3->isChecked();
    if (const QAction* jittered = Form.PMenu11->findChild<QAction*>("P11HandDisc"))
        s.JitteredHand = jittered->isChecked();
    return s;
}

void TRetouchPage::MouseDown(int x, int y, int, int)
{
    Form.ReadChannelSettings();
    Engine.Prepare(ReadSettings());
    Engine.MouseDown(x, y);
}

void TRetouchPage::MouseMove(int x, int y)
{
    Engine.MouseMove(x, y);
}

void TRetouchPage::MouseUp(int x, int y)
{
    Engine.MouseUp(x, y);
}
