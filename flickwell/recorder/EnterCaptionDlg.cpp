/*
 * Offers recent captions in an editable combo box and leaves the settings alone. The caller reads
 * Caption() after OK and passes it to ApplyEnteredCaption(), which updates the settings.
 */
#include "EnterCaptionDlg.h"

#include "RecorderSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace flickwell {

CEnterCaptionDlg::CEnterCaptionDlg(const std::vector<std::string>& recent, const std::string& current, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Enter Caption");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("&Caption:", this);
    layout->addWidget(label);
    combo_ = new QComboBox(this);
    label->setBuddy(combo_);
    combo_->setObjectName("caption");
    combo_->setEditable(true);
    // Without this, pressing Enter would add the typed text to the list; new entries are left to
    // ApplyEnteredCaption().
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMinimumWidth(320);
    for (const std::string& entry : recent)
        combo_->addItem(QString::fromStdString(entry));
    const QString now = QString::fromStdString(current);
    // The case has to match too: "intro" does not select "Intro" but goes into the edit field as
    // typed.
    const int at = combo_->findText(now, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0)
        combo_->setCurrentIndex(at);
    else
        combo_->setEditText(now);
    layout->addWidget(combo_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The caller opens "Caption Options" on the caption's look.
    options_ = buttons->addButton("O&ptions...", QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    combo_->setFocus();
}

std::string CEnterCaptionDlg::Caption() const
{
    // For an editable box this is the text in the edit field, whether typed or picked from the
    // list.
    return combo_->currentText().toStdString();
}

void ApplyEnteredCaption(CRecorderSettings& settings, const std::string& text)
{
    settings.Caption.String = text;
    settings.CaptionMru.Add(text);
}

} // namespace flickwell
