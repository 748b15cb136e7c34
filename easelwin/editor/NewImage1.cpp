/*
 * Asks for the size and background of a new picture and leaves the answer in public members. Each
 * exec() clears OkPressed and selects the remembered background before the dialog runs. OK commits
 * the typed sizes, stores the background and closes; Cancel only closes. The sizes are not reset
 * between showings.
 */
#include "NewImage1.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TNewImage* NewImage = nullptr;

namespace {

QSpinBox* SizeEdit(QWidget* parent, const char* name)
{
    auto* e = new QSpinBox(parent);
    e->setObjectName(name);
    e->setRange(2, 9999);
    e->setValue(400);
    return e;
}

} // namespace

TNewImage::TNewImage(QWidget* parent) : QDialog(parent)
{
    setObjectName("NewImage");
    setWindowTitle("Create new image...");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    EdWidth = SizeEdit(this, "EdWidth");
    EdHeight = SizeEdit(this, "EdHeight");
    ComboBack = new QComboBox(this);
    ComboBack->setObjectName("ComboBack");
    ComboBack->addItems({"White", "Black", "Foreground color", "Background color"});
    ButOK = new QPushButton("OK", this);
    ButOK->setObjectName("ButOK");
    ButOK->setDefault(true);
    ButCancel = new QPushButton("Cancel", this);
    ButCancel->setObjectName("ButCancel");
    connect(ButOK, &QPushButton::clicked, this, &TNewImage::ButOKClick);
    connect(ButCancel, &QPushButton::clicked, this, &TNewImage::ButCancelClick);

    auto* fields = new QFormLayout;
    fields->addRow("Width:", EdWidth);
    fields->addRow("Height:", EdHeight);
    fields->addRow("Background:", ComboBack);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButOK);
    buttons->addWidget(ButCancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(fields);
    all->addLayout(buttons);
}

// The reset must precede the base call, which returns only when the dialog has closed.
int TNewImage::exec()
{
    FormActivate();
    return QDialog::exec();
}

void TNewImage::FormActivate()
{
    OkPressed = false;
    // An index outside the four entries, such as -1 or 4, selects the first one, White.
    ComboBack->setCurrentIndex(BackgroundIndex >= 0 && BackgroundIndex < ComboBack->count() ? BackgroundIndex : 0);
}

void TNewImage::ButOKClick()
{
    // A value typed but not yet committed by the spin box still counts.
    EdWidth->interpretText();
    EdHeight->interpretText();
    OkPressed = true;
    // Remembered on OK only, so a background picked before a cancel is dropped at the next
    // showing.
    BackgroundIndex = ComboBack->currentIndex();
    accept();
}

void TNewImage::ButCancelClick()
{
    reject();
}
