/*
 * Shows the time/date, caption and highlight settings in controls and writes them back when the
 * page is left. The constructor fills the controls from st_; OnKillActive checks the numbers first
 * and stores the controls only if they pass. The two options dialogs and the colour chooser work
 * differently: their results go into st_ as soon as they are accepted, followed by Modified.
 */
#include "AnnotationDlg.h"

#include "CaptionOptionsDlg.h"
#include "ColorWnd.h"
#include "RecorderSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace flickwell {

CAnnotationDlg::CAnnotationDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : COptionPage("Annotation", record, host, parent)
{
    auto* timeGroup = new QGroupBox("Time/Date", this);
    auto* tg = new QGridLayout(timeGroup);
    showTimeDate_ = new QCheckBox("Show &Time/Date for", timeGroup);
    showTimeDate_->setObjectName("AutoTimeDate");
    showTimeDate_->setChecked(st_.AutoTimeDate != 0);
    duration_ = new QLineEdit(QString::number(st_.TimeDateDuration), timeGroup);
    duration_->setObjectName("TimeDateDuration");
    duration_->setMaximumWidth(60);
    auto* seconds = new QLabel("seconds", timeGroup);
    timeDateOptions_ = new QPushButton("&Options...", timeGroup);
    tg->addWidget(showTimeDate_, 0, 0);
    tg->addWidget(duration_, 0, 1);
    tg->addWidget(seconds, 0, 2);
    tg->addWidget(timeDateOptions_, 0, 3);

    auto* captionGroup = new QGroupBox("Caption", this);
    auto* cg = new QGridLayout(captionGroup);
    caption_ = new QComboBox(captionGroup);
    caption_->setObjectName("CaptionString");
    caption_->setEditable(true);
    caption_->setInsertPolicy(QComboBox::NoInsert);
    caption_->setMinimumWidth(220);
    // Added before the list is filled, so that the current caption is among the entries; selecting
    // index 0 below relies on Add putting it in front.
    st_.CaptionMru.Add(st_.Caption.String);
    for (const std::string& entry : st_.CaptionMru.Entries())
        caption_->addItem(QString::fromStdString(entry));
    // An editable combo box shows its first item once items are added, so an empty caption needs
    // its edit text cleared explicitly.
    if (!st_.Caption.String.empty())
        caption_->setCurrentIndex(0);
    else
        caption_->setEditText(QString());
    captionOptions_ = new QPushButton("O&ptions...", captionGroup);
    cg->addWidget(caption_, 0, 0);
    cg->addWidget(captionOptions_, 0, 1);

    auto* highlightGroup = new QGroupBox("Highlight", this);
    auto* hg = new QGridLayout(highlightGroup);
    width_ = new QLineEdit(QString::number(st_.HighlightObjectWidth), highlightGroup);
    width_->setObjectName("HighlightObjectWidth");
    width_->setMaximumWidth(60);
    auto* widthLabel = new QLabel("&Width:", highlightGroup);
    widthLabel->setBuddy(width_);
    color_ = new QPushButton("&Color...", highlightGroup);
    swatch_ = new CColorWnd(highlightGroup);
    swatch_->setFixedSize(32, 20);
    swatch_->SetColor(uint32_t(st_.HighlightObjectColor));
    hg->addWidget(widthLabel, 0, 0);
    hg->addWidget(width_, 0, 1);
    hg->addWidget(new QLabel("pixels", highlightGroup), 0, 2);
    hg->addWidget(color_, 0, 3);
    hg->addWidget(swatch_, 0, 4);
    hg->setColumnStretch(2, 1);

    prompt_ = new QCheckBox("P&rompt before capture", this);
    prompt_->setObjectName("CaptionPrompt");
    prompt_->setChecked(st_.CaptionPrompt != 0);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(timeGroup);
    layout->addWidget(captionGroup);
    layout->addWidget(highlightGroup);
    layout->addWidget(prompt_);
    layout->addStretch(1);

    // The member pointer lets one handler edit either overlay spec. The dialog's spec is copied
    // back only on Accepted, so cancelling leaves the setting as it was.
    auto runOptions = [this](CTextOverlaySpec CRecorderSettings::*which) {
        CCaptionOptionsDlg dialog(st_.*which, this);
        if (dialog.exec() == QDialog::Accepted) {
            st_.*which = dialog.Spec();
            emit Modified();
        }
    };
    // runOptions is captured by value because the local is gone once the constructor returns; the
    // copy holds only the page pointer.
    connect(timeDateOptions_, &QPushButton::clicked, this, [runOptions] { runOptions(&CRecorderSettings::TimeDate); });
    connect(captionOptions_, &QPushButton::clicked, this, [runOptions] { runOptions(&CRecorderSettings::Caption); });
    connect(color_, &QPushButton::clicked, this, [this] {
        if (ChooseColor(this, st_.HighlightObjectColor)) {
            swatch_->SetColor(uint32_t(st_.HighlightObjectColor));
            emit Modified();
        }
    });
    WatchControls();
}

// Both numbers are checked before anything is stored, so a refused page leaves st_ as it was. A
// control that is disabled keeps its old setting; the width is the exception, being checked and
// stored in either case.
bool CAnnotationDlg::OnKillActive()
{
    const int duration = WholeNumber(duration_->text());
    // A disabled duration box is not checked, since its value is not stored below either. With the
    // box enabled, 0 is refused and 1 is the smallest duration accepted.
    if (duration_->isEnabled() && duration <= 0)
        return Refuse(duration_, "Time/Date duration must be greater than 0");
    const int width = WholeNumber(width_->text());
    if (width <= 0)
        return Refuse(width_, "Highlight width must be greater than 0");
    if (caption_->isEnabled()) {
        st_.Caption.String = caption_->currentText().toStdString();
        // The caption also joins the recent list, which fills the combo box the next time the page
        // is built.
        st_.CaptionMru.Add(st_.Caption.String);
    }
    if (showTimeDate_->isEnabled())
        st_.AutoTimeDate = showTimeDate_->isChecked() ? 1 : 0;
    if (duration_->isEnabled())
        st_.TimeDateDuration = duration;
    if (prompt_->isEnabled())
        st_.CaptionPrompt = prompt_->isChecked() ? 1 : 0;
    st_.HighlightObjectWidth = width;
    // The callback is optional. It gets the colour and width just stored, so the host's highlight
    // frame can follow them.
    if (host_.highlightFrame)
        host_.highlightFrame(st_.HighlightObjectColor, width);
    return true;
}

} // namespace flickwell
