/*
 * Lets the user type a name and a size, and closes with OK only when all three are usable. The
 * boxes hold the text while the dialog is open. accept() checks them in the order name, width,
 * height and stops at the first bad one, where Refuse reports it and returns the user to that box.
 * The public fields change only after every check has passed, so after Cancel they still hold the
 * constructor's values.
 */
#include "NewObjectDlg.h"

#include "MessageBoxes.h"
#include "ProductInfo.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace flickwell {

namespace {

// A whole number without sign; 0 (refused) for anything else.
int UnsignedValue(const QLineEdit* box)
{
    const QString t = box->text().trimmed();
    bool ok = !t.isEmpty();
    // toUInt alone would take "+5", so each character is checked first; "-5" and "1.5" fail here
    // too.
    for (QChar c : t)
        ok = ok && c.isDigit();
    const uint v = ok ? t.toUInt(&ok) : 0;
    // 2147483648 fits a uint but not an int and gives 0; from 4294967296 on, toUInt itself clears
    // ok.
    return ok && v <= 0x7FFFFFFF ? int(v) : 0;
}

} // namespace

CNewObjectDlg::CNewObjectDlg(int w, int h, int number, QWidget* parent)
    : QDialog(parent), name(QString("Shape-%1").arg(number)), width(w), height(h)
{
    setWindowTitle("New Object");
    auto* grid = new QGridLayout;
    name_ = new QLineEdit(name, this);
    width_ = new QLineEdit(QString::number(w), this);
    height_ = new QLineEdit(QString::number(h), this);
    grid->addWidget(new QLabel("Name:", this), 0, 0);
    grid->addWidget(name_, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Width:", this), 1, 0);
    grid->addWidget(width_, 1, 1);
    grid->addWidget(new QLabel("pixels", this), 1, 2);
    grid->addWidget(new QLabel("Height:", this), 2, 0);
    grid->addWidget(height_, 2, 1);
    grid->addWidget(new QLabel("pixels", this), 2, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewObjectDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewObjectDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    name_->selectAll();
    name_->setFocus();
    say_ = [this](const QString& text) { ui::ShowMessage(this, ProductInfo().recorderName, text); };
}

bool CNewObjectDlg::Refuse(QLineEdit* box, const QString& text)
{
    // The message comes first: a message box takes the focus while it is open, so the box gets it
    // afterwards, with its text selected for retyping.
    say_(text);
    box->setFocus();
    box->selectAll();
    return false;
}

void CNewObjectDlg::accept()
{
    const QString n = name_->text();
    if (n.isEmpty()) {
        Refuse(name_, "Please enter a name");
        return;
    }
    for (QChar c : QStringLiteral("?*<>:/\\|\""))
        if (n.contains(c)) {
            Refuse(name_, "Invalid characters in name");
            return;
        }
    const int w = UnsignedValue(width_);
    if (w == 0) {
        Refuse(width_, "Invalid width entered");
        return;
    }
    const int h = UnsignedValue(height_);
    if (h == 0) {
        Refuse(height_, "Invalid height entered");
        return;
    }
    // Nothing below can fail, so the three fields change together or not at all.
    name = n;
    width = w;
    height = h;
    QDialog::accept();
}

} // namespace flickwell
