/*
 * Shows a modal box with three tutorial links, two on the web and one on the local disk. The web
 * links are fixed in the constructor, but the local one has no target until SetLocalFolder is
 * called, so that call belongs before the box is shown.
 */
#include "Tutorial.h"

#include "About.h"
#include "ProUrlLabel.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TTutorialBox::TTutorialBox(QWidget* parent) : QDialog(parent)
{
    setObjectName("TutorialBox");
    setWindowTitle("HTML Tutorial");
    // The flags are given in full because setWindowFlags replaces the earlier set; the result has
    // a title and a close button but no resizing frame on Windows.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    StaticText1 = new QLabel("Download tutorial:", this);
    StaticText2 = new QLabel("On-line tutorial:", this);
    StaticText3 = new QLabel("Tutorial on local disk:", this);
    ProUrlLabel1 = new TProUrlLabel(this);
    ProUrlLabel2 = new TProUrlLabel(this);
    ProUrlLabel3 = new TProUrlLabel(this);
    // Both web links are built on this base, and their visible text is the very address they open.
    const QString site = kMakerHomePage;
    ProUrlLabel1->SetLink(site + "/archive/qm24tutor.EXE", QUrl(site + "/archive/qm24tutor.EXE"));
    ProUrlLabel2->SetLink(site + "/htmtutor/index.htm", QUrl(site + "/htmtutor/index.htm"));
    // The object names count from 1, matching the member names; n is set back for the second loop.
    int n = 1;
    for (QLabel* l : {StaticText1, StaticText2, StaticText3})
        l->setObjectName(QString("StaticText%1").arg(n++));
    n = 1;
    for (TProUrlLabel* l : {ProUrlLabel1, ProUrlLabel2, ProUrlLabel3})
        l->setObjectName(QString("ProUrlLabel%1").arg(n++));

    OKButton = new QPushButton("OK", this);
    OKButton->setObjectName("OKButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TTutorialBox::OKButtonClick);

    auto* grid = new QGridLayout;
    grid->addWidget(StaticText1, 0, 0);
    grid->addWidget(ProUrlLabel1, 0, 1);
    grid->addWidget(StaticText2, 1, 0);
    grid->addWidget(ProUrlLabel2, 1, 1);
    grid->addWidget(StaticText3, 2, 0);
    grid->addWidget(ProUrlLabel3, 2, 1);
    // Spare width goes to the link column, so the captions stay next to their links.
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(12);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addSpacing(8);
    all->addWidget(OKButton, 0, Qt::AlignHCenter);
}

void TTutorialBox::SetLocalFolder(const QString& folder)
{
    // cleanPath removes doubled separators and ".." steps: "C:/a/../tutor" gives
    // "C:/tutor/index.htm". The label shows this path with the system's separators, while the link
    // uses the URL form.
    const QString page = QDir::cleanPath(QDir(folder).filePath("index.htm"));
    // fromLocalFile escapes spaces and '#' in the folder name, which a plain
    // "file://" + path would turn into a different address.
    ProUrlLabel3->SetLink(QDir::toNativeSeparators(page), QUrl::fromLocalFile(page));
}

void TTutorialBox::OKButtonClick()
{
    accept();
}

void TTutorialBox::showEvent(QShowEvent* e)
{
    CentreOnScreen(*this);
    QDialog::showEvent(e);
}
