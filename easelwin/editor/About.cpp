/*
 * Builds the program's modal about box and puts it in the middle of the screen whenever it is
 * shown. The constructor makes a framed panel with icon, name, version, notice and two links, and
 * below it the OK button that closes the box. showEvent hands the dialog to CentreOnScreen, which
 * depends only on the widget it is given and so serves other windows too.
 */
#include "About.h"

#include "ProUrlLabel.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

// The size must be settled first, because the position is the screen's centre less half the
// window. With an available area of 1920 x 1040 at the origin and a window of 300 x 200, the
// centres are (959, 519) and (149, 99), so the window goes to (810, 420). Without a primary screen
// it is sized but not moved.
void CentreOnScreen(QWidget& w)
{
    w.adjustSize();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.move(screen->availableGeometry().center() - w.rect().center());
}

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName("AboutBox");
    setWindowTitle("About");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::StyledPanel);

    ProgramIcon = new QLabel(panel);
    ProgramIcon->setObjectName("ProgramIcon");
    ProgramIcon->setFixedSize(48, 48);
    // The picture is stretched to the fixed 48 x 48 label, whatever its own size.
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setPixmap(QPixmap(":/easelwin/tools/adraw.png"));

    ProductName = new QLabel("Quillomat 24", panel);
    ProductName->setObjectName("ProductName");
    QFont bold = ProductName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    ProductName->setFont(bold);
    Version = new QLabel("Version:  0.54 beta", panel);
    Version->setObjectName("Version");
    Notice = new QLabel("A paint program with brushes, masks and image filters.\n"
                        "Free to use and to pass on unchanged.",
                        panel);
    Notice->setObjectName("Copyright");
    Notice->setWordWrap(true);

    ProUrlLabel1 = new TProUrlLabel(panel);
    ProUrlLabel1->setObjectName("ProUrlLabel1");
    ProUrlLabel1->SetLink(kMakerHomePage, QUrl(kMakerHomePage));
    ProUrlLabel2 = new TProUrlLabel(panel);
    ProUrlLabel2->setObjectName("ProUrlLabel2");
    // The label shows the bare address, while the link itself needs the mailto scheme to open a
    // mail program.
    ProUrlLabel2->SetLink(kMakerMail, QUrl(QString("mailto:") + kMakerMail));

    auto* names = new QVBoxLayout;
    names->addWidget(ProductName);
    names->addWidget(Version);
    auto* head = new QHBoxLayout;
    head->addWidget(ProgramIcon, 0, Qt::AlignTop);
    head->addSpacing(10);
    head->addLayout(names, 1);
    auto* links = new QGridLayout;
    links->addWidget(new QLabel("Home: ", panel), 0, 0);
    links->addWidget(ProUrlLabel1, 0, 1);
    links->addWidget(new QLabel("E-mail:", panel), 1, 0);
    links->addWidget(ProUrlLabel2, 1, 1);
    links->setColumnStretch(1, 1);
    auto* inPanel = new QVBoxLayout(panel);
    inPanel->addLayout(head);
    inPanel->addSpacing(8);
    inPanel->addWidget(Notice);
    inPanel->addSpacing(8);
    inPanel->addLayout(links);

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* all = new QVBoxLayout(this);
    all->addWidget(panel);
    all->addWidget(OKButton, 0, Qt::AlignHCenter);
}

void TAboutBox::showEvent(QShowEvent* e)
{
    CentreOnScreen(*this);
    QDialog::showEvent(e);
}
