// The settings dialogs of Banya, Clouds, Ethnic, Haaisi, Liquid Energy,
// Vessaline Gostrel, Mist, Warp Print, Web Fade and Wood: what each shows,
// how "Wizard chooses" holds the inputs, how sliders and edits follow each
// other and what OK gives back.
#include "BanyaDlg.h"
#include "CloudsDlg.h"
#include "EthnicDlg.h"
#include "FilSpec.h"
#include "HaaisiDlg.h"
#include "LiquidEnergyDlg.h"
#include "MistDlg.h"
#include "TestSupport.h"
#include "VessalineGostrelDlg.h"
#include "WarpPrintDlg.h"
#include "WebFadeDlg.h"
#include "WoodDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <functional>

namespace {

// The inputs a user changes: every slider, edit, list and button but the
// dialog's own OK and Cancel and the wizard box.
std::vector<QWidget*> Inputs(CXformDlg& dlg)
{
    std::vector<QWidget*> out;
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        const QString id = w->objectName();
        if (id.isEmpty() || id == "1142" || id.startsWith("qt_"))
            continue;
        if (qobject_cast<QSlider*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QPushButton*>(w))
            out.push_back(w);
    }
    return out;
}

// Opens the dialog as the program does, checks the wizard's hold on it, lets
// `user` work it with the wizard off and presses OK.
template <typename Dlg>
void WizardHoldsTheInputs(Dlg& dlg, const char* title, size_t inputs)
{
    EXPECT_EQ(dlg.windowTitle(), title);
    dlg.OnInitDialog();
    ASSERT_TRUE(dlg.WizardBox()->isChecked()) << title;
    const auto all = Inputs(dlg);
    EXPECT_EQ(all.size(), inputs) << title;
    for (QWidget* w : all)
        EXPECT_FALSE(w->isEnabled()) << title << " " << w->objectName().toStdString();
    dlg.WizardBox()->click();
    for (QWidget* w : all)
        EXPECT_TRUE(w->isEnabled()) << title << " " << w->objectName().toStdString();
}

// Runs `answer` on the next modal dialog of type D once it shows.
template <typename D>
void AnswerNext(std::function<void(D*)> answer, int triesLeft = 400)
{
    QTimer::singleShot(5, [answer, triesLeft] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget()))
            answer(d);
        else if (triesLeft > 0)
            AnswerNext<D>(answer, triesLeft - 1);
    });
}

// Answers the colour dialog that opens next with `colour`.
void AnswerColourDialog(QColor colour)
{
    AnswerNext<QColorDialog>([colour](QColorDialog* d) {
        d->setCurrentColor(colour);
        d->accept();
    });
}

// Closes the range message that OK shows next, keeping its text.
void CloseRangeMessage(QString& text)
{
    AnswerNext<QMessageBox>([&text](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
}

QAbstractButton* Button(QWidget& dlg, const char* id)
{
    return dlg.findChild<QAbstractButton*>(id);
}

// Leaves `edit` with `text` typed in it.
void Type(QLineEdit* edit, const char* text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

} // namespace

TEST(EffectsIIDialogs, Banya)
{
    CBanyaDlg dlg;
    WizardHoldsTheInputs(dlg, "Banya Settings", 6);
    dlg.Squares()->slider->setValue(40);
    EXPECT_EQ(dlg.Squares()->edit->text(), "40");
    Type(dlg.Squares()->edit, "150");
    EXPECT_EQ(dlg.Squares()->slider->value(), 100);
    EXPECT_EQ(dlg.Squares()->edit->text(), "100");
    AnswerColourDialog(QColor(1, 2, 3));
    Button(dlg, "1119")->click();
    EXPECT_EQ(dlg.m_Banya.m_crBackground, RGB(1, 2, 3));
    // Typed and not left: the count stays as last exchanged, but the text
    // still has to pass the check.
    dlg.Squares()->edit->setText("60");
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Banya.m_iSquaresAcross, 100);
    EXPECT_EQ(dlg.m_Banya.m_iWizardChooses, 0);
    CBanyaDlg refused;
    refused.OnInitDialog();
    refused.Squares()->edit->setText("300");
    refused.setResult(0);
    QString message;
    CloseRangeMessage(message);
    refused.OnOK();
    EXPECT_EQ(refused.result(), 0);
    EXPECT_EQ(message, "Please enter an integer between 2 and 200.");
}

TEST(EffectsIIDialogs, Clouds)
{
    CCloudsDlg dlg;
    WizardHoldsTheInputs(dlg, "Cloud Formation Settings", 11);
    EXPECT_EQ(dlg.HorizonEdit()->text().trimmed(), "0.50");
    Type(dlg.HorizonEdit(), "0.99");
    EXPECT_EQ(dlg.m_Clouds.m_dHorizonEffect, 0.95);
    EXPECT_EQ(dlg.HorizonSlider()->value(), 10000);
    dlg.Coverage()->slider->setValue(20);
    EXPECT_EQ(dlg.m_Clouds.m_iCoverage, 20);
    Type(dlg.Detail()->edit, "9");
    EXPECT_EQ(dlg.m_Clouds.m_iDetail, 7);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Clouds.m_iWizardChooses, 0);
}

TEST(EffectsIIDialogs, Ethnic)
{
    CEthnicDlg dlg;
    WizardHoldsTheInputs(dlg, "Ethnic Settings", 7);
    // The wizard's colours: a double click on the palette only explains.
    CEthnicDlg held;
    held.OnInitDialog();
    {
        RecordedBoxes boxes;
        held.OnPaletteDoubleClick(3);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Uncheck the \"Wizard chooses\" box if\nyou want to choose colors."});
    }
    EXPECT_EQ(dlg.Palette()->CellAt(QPoint(dlg.Palette()->width() / 5 + 1, 1)), 1);
    EXPECT_EQ(dlg.Palette()->CellAt(QPoint(1, dlg.Palette()->height() - 2)), 20);
    EXPECT_EQ(dlg.Palette()->CellAt(QPoint(0, 5)), -1);
    AnswerColourDialog(QColor(9, 8, 7));
    dlg.OnPaletteDoubleClick(7);
    EXPECT_EQ(dlg.m_Ethnic.m_crColours[7], RGB(9, 8, 7));
    ASSERT_EQ(dlg.Patterns()->count(), 3);
    dlg.Patterns()->setCurrentIndex(2);
    EXPECT_EQ(dlg.m_Ethnic.m_iPattern, ETHNIC_ELLIPSE);
    Type(dlg.Across()->edit, "25");
    EXPECT_EQ(dlg.Across()->slider->value(), 10);
    dlg.Down()->slider->setValue(3);
    dlg.Power()->slider->setValue(70);
    EXPECT_EQ(dlg.m_Ethnic.m_uHorizontalRepeats, 5u); // the record takes them at OK
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_Ethnic.m_uHorizontalRepeats, 10u);
    EXPECT_EQ(dlg.m_Ethnic.m_uVerticalRepeats, 3u);
    EXPECT_EQ(dlg.m_Ethnic.m_uPatternPower, 70u);
}

TEST(EffectsIIDialogs, HaaisiAndMist)
{
    CHaaisiDlg haaisi;
    WizardHoldsTheInputs(haaisi, "Haaisi Parameters", 4);
    EXPECT_EQ(haaisi.Detail()->value(), 27);
    haaisi.Detail()->setValue(40);
    EXPECT_EQ(haaisi.m_Haaisi.m_iRings, 40);
    AnswerColourDialog(QColor(200, 100, 50));
    Button(haaisi, "1214")->click(); // the background's colour, not the designer
    EXPECT_EQ(haaisi.m_Haaisi.m_crBackground, RGB(200, 100, 50));
    haaisi.OnOK();
    EXPECT_EQ(haaisi.m_Haaisi.m_iWizardChooses, 0);

    CMistDlg mist;
    WizardHoldsTheInputs(mist, "Mist Formation Settings", 2);
    AnswerColourDialog(QColor(10, 20, 30));
    Button(mist, "1130")->click();
    EXPECT_EQ(mist.m_Mist.m_crB, RGB(10, 20, 30));
    mist.OnOK();
    EXPECT_EQ(mist.result(), QDialog::Accepted);
    EXPECT_EQ(mist.m_Mist.m_iWizardChooses, 0);
}

TEST(EffectsIIDialogs, LiquidEnergyAndWood)
{
    CLiquidEnergyDlg liquid;
    WizardHoldsTheInputs(liquid, "Liquid Energy Settings", 4);
    EXPECT_EQ(liquid.Ripple()->edit->text(), "64");
    Type(liquid.Ripple()->edit, "5");
    EXPECT_EQ(liquid.m_LiquidEnergy.m_iRippleWidth, 10);
    liquid.OnOK();
    EXPECT_EQ(liquid.m_LiquidEnergy.m_iRippleWidth, 10);

    CWoodDlg wood;
    WizardHoldsTheInputs(wood, "Wood Settings", 3);
    ASSERT_EQ(wood.Woods()->count(), 7);
    EXPECT_EQ(wood.Woods()->itemText(3), "Mahogany");
    wood.Woods()->setCurrentIndex(4);
    Type(wood.Grain()->edit, "3");
    EXPECT_EQ(wood.Grain()->slider->value(), 8);
    wood.OnOK();
    EXPECT_EQ(wood.result(), QDialog::Accepted);
    EXPECT_EQ(wood.m_Wood.m_iWoodType, 4);
    EXPECT_EQ(wood.m_Wood.m_iGrainWidth, 8);
    EXPECT_EQ(wood.m_Wood.m_iStrokes, 660); // not the dialog's to set
}

TEST(EffectsIIDialogs, VessalineGostrel)
{
    CVessalineGostrelDlg dlg;
    WizardHoldsTheInputs(dlg, "Vessalyne Gostrel Settings", 9);
    dlg.Across()->slider->setValue(2);
    EXPECT_EQ(dlg.m_VessalineGostrel.m_iCopiesAcross, 2);
    dlg.Steadiness()->setValue(9);
    Type(dlg.Inks()->edit, "9");
    EXPECT_EQ(dlg.m_VessalineGostrel.m_iInks, 6);
    // OK reads every edit as it stands, within its check of 0 to 100.
    dlg.Splodge()->edit->setText("50");
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_VessalineGostrel.m_iSplodge, 50);
    EXPECT_EQ(dlg.m_VessalineGostrel.m_iSteadiness, 9);
    EXPECT_EQ(dlg.m_VessalineGostrel.m_iWizardChooses, 0);
    CVessalineGostrelDlg refused;
    refused.OnInitDialog();
    refused.Down()->edit->setText("150");
    refused.setResult(0);
    QString message;
    CloseRangeMessage(message);
    refused.OnOK();
    EXPECT_EQ(message, "Please enter an integer between 0 and 100.");
    EXPECT_EQ(refused.result(), 0);
    EXPECT_EQ(refused.m_VessalineGostrel.m_iCopiesDown, 5);
}

TEST(EffectsIIDialogs, WarpPrint)
{
    CWarpPrintDlg dlg;
    WizardHoldsTheInputs(dlg, "Warp Print Settings", 4);
    EXPECT_EQ(dlg.Lines()->edit->text(), "10500");
    Type(dlg.Lines()->edit, "500");
    EXPECT_EQ(dlg.m_WarpPrint.m_iWarpLines, 1000);
    Type(dlg.LengthEdit(), "3");
    EXPECT_EQ(dlg.m_WarpPrint.m_dLineLength, 2.0);
    AnswerColourDialog(QColor(4, 5, 6));
    dlg.OnPaletteDoubleClick(15);
    EXPECT_EQ(dlg.m_WarpPrint.m_crPalette[15], RGB(4, 5, 6));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_WarpPrint.m_iWizardChooses, 0);
    // While the wizard chooses, a double click changes no colour.
    CWarpPrintDlg held;
    held.OnInitDialog();
    const COLORREF before = held.m_WarpPrint.m_crPalette[2];
    held.OnPaletteDoubleClick(2);
    EXPECT_EQ(held.m_WarpPrint.m_crPalette[2], before);
}

TEST(EffectsIIDialogs, WebFadeThroughTheSpecification)
{
    CWebFadeDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "WEB Fading Settings");
    EXPECT_EQ(dlg.WizardBox(), nullptr);
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.Radio(9)->isChecked());
    EXPECT_EQ(dlg.ColourEdit()->text(), "FFFFFF");
    dlg.Radio(3)->click();
    EXPECT_EQ(dlg.m_WebFade.m_Mix.m_iMixType, 3);
    EXPECT_FALSE(dlg.Radio(9)->isChecked());
    Type(dlg.ColourEdit(), " #ff8000");
    EXPECT_EQ(dlg.m_WebFade.m_crFade, RGB(255, 128, 0));
    EXPECT_EQ(dlg.ColourEdit()->text(), "FF8000");
    dlg.Percent()->slider->setValue(80);
    EXPECT_EQ(dlg.m_WebFade.m_Mix.m_iPercentOrig, 80);

    // Through the specification: Web Fade leaves wizard-all alone.
    CFilSpec spec;
    spec.SetType(48);
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<CWebFadeDlg*>(QApplication::activeModalWidget())) {
            d->Radio(6)->click();
            d->OnOK();
        }
    });
    EXPECT_TRUE(OpenChooseParams(spec));
    EXPECT_EQ(RecordOf<48>(spec).m_Mix.m_iMixType, 6);
    EXPECT_EQ(spec.m_bWizardChoosesAll, 1);
    // Wood's dialog with the wizard off clears it.
    spec.SetType(49);
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<CWoodDlg*>(QApplication::activeModalWidget())) {
            d->WizardBox()->click();
            d->Woods()->setCurrentIndex(6);
            d->OnOK();
        }
    });
    EXPECT_TRUE(OpenChooseParams(spec));
    EXPECT_EQ(RecordOf<49>(spec).m_iWoodType, 6);
    EXPECT_EQ(spec.m_bWizardChoosesAll, 0);
}
