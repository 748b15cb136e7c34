/*
 * Builds the About box from the values in ProductInfo and paints the recorder's name itself, above
 * the widgets. The constructor lays out the grid below a reserved strip, and paintEvent writes the
 * name into that strip, lined up with the version label, so the layout's top margin and the
 * painted text depend on each other.
 */
#include "AboutDlg.h"

#include "Art.h"
#include "MessageBoxes.h"
#include "ProductInfo.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace flickwell {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    const CProductInfo& info = ProductInfo();
    setWindowTitle("About " + info.productName);
    auto* icon = new QLabel(this);
    icon->setPixmap(RecorderIcon(false).pixmap(32, 32));
    version_ = new QLabel("Version " + info.version + " - " + info.buildDate, this);
    version_->setObjectName("version");
    auto* copyright = new QLabel("Copyright \u00A9 " + info.companyName, this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // ActionRole keeps this button from accepting the dialog, so the About box stays open behind
    // the credits message.
    QPushButton* credits = buttons->addButton("&Credits...", QDialogButtonBox::ActionRole);
    connect(credits, &QPushButton::clicked, this,
            [this] { ui::ShowMessage(this, ProductInfo().recorderName, CreditsText(), QMessageBox::Information); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 40, 12, 12); // room for the painted name
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(version_, 0, 1);
    grid->addWidget(copyright, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    setMinimumWidth(320);
}

QString CAboutDlg::CreditsText()
{
    return "This program uses the Qt toolkit, FFmpeg's codec libraries, libpng, libjpeg and ALSA. Thanks to everyone "
           "who works on them.";
}

void CAboutDlg::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    QFont f("Liberation Sans");
    f.setPixelSize(20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::black);
    // The point is the text's baseline; adding the ascent puts its top 7 pixels down, so the
    // 20-pixel font fits in the 40-pixel margin.
    p.drawText(QPoint(version_->x() - 3, 7 + QFontMetrics(f).ascent()), ProductInfo().recorderName);
}

} // namespace flickwell
