// The about and tutorial boxes: their texts, their links handed to the
// desktop's handler, and the local tutorial link following the preferences.
#include "About.h"
#include "CommandsFixture.h"
#include "ProUrlLabel.h"
#include "Tutorial.h"

#include <QDesktopServices>
#include <QMouseEvent>

namespace {

// Stands in for the desktop: records every address it is asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // The handler is given by method name, so Open must stay a slot of that name, and the class
    // needs Q_OBJECT and the moc include at the end.
    UrlCatcher()
    {
        // Qt keeps one handler per scheme, so each has to be set; a scheme left out would go to
        // the real desktop and start a browser or mail program.
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~UrlCatcher() override
    {
        // Same list as in the constructor: a scheme set there but not released here would stay
        // diverted for later tests.
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(scheme);
    }
    QList<QUrl> opened;
public slots:
    void Open(const QUrl& url) { opened.append(url); }
};

void Click(QWidget* w)
{
    // A point just inside the top left corner, so the size of the label hardly matters.
    const QPointF at(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    // On release the left button is the cause but is no longer held, hence NoButton for the held
    // buttons.
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    // sendEvent delivers before it returns, so an address opened by the click is already recorded
    // when Click ends.
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

TEST_F(CommandsTest, AboutBoxShowsTheProgramAndOpensItsLinksThroughTheDesktop)
{
    UrlCatcher desktop;
    bool seen = false;
    AnswerNextDialog<TAboutBox>([&](TAboutBox* about) {
        seen = true;
        EXPECT_EQ(about->windowTitle(), "About");
        EXPECT_EQ(about->ProductName->text(), "Quillomat 24");
        EXPECT_TRUE(about->ProductName->font().bold());
        EXPECT_EQ(about->Version->text(), "Version:  0.54 beta");
        Click(about->ProUrlLabel1);
        Click(about->ProUrlLabel2);
        about->OKButton->click();
    });
    form->findChild<QAction*>("About1")->trigger();
    ASSERT_TRUE(seen);
    // The count is asserted before the entries are read by index. They come in click order: home
    // page, then mail.
    ASSERT_EQ(desktop.opened.size(), 2);
    EXPECT_EQ(desktop.opened[0], QUrl(kMakerHomePage));
    EXPECT_EQ(desktop.opened[1].scheme(), "mailto");
    // For a mailto address the path is the bare mail address, without the scheme.
    EXPECT_EQ(desktop.opened[1].path(), kMakerMail);
}

TEST_F(CommandsTest, TutorialBoxLinksTheTutorialFolderOfThePreferences)
{
    UrlCatcher desktop;
    // A folder name with characters that mean something in an address.
    form->Directories.TutorHtml = (config.path() + "/my tutor #2").toStdString();
    QString local;
    // Filled inside the callback and compared after the box has closed.
    QStringList captions;
    AnswerNextDialog<TTutorialBox>([&](TTutorialBox* box) {
        EXPECT_EQ(box->windowTitle(), "HTML Tutorial");
        for (QLabel* l : {box->StaticText1, box->StaticText2, box->StaticText3})
            captions << l->text();
        // Only the end of the path is checked for the two remote links, and neither is clicked;
        // the one address recorded below is from the local link.
        EXPECT_TRUE(box->ProUrlLabel1->Url().path().endsWith("/archive/qm24tutor.EXE"));
        EXPECT_TRUE(box->ProUrlLabel2->Url().path().endsWith("/htmtutor/index.htm"));
        local = box->ProUrlLabel3->text();
        Click(box->ProUrlLabel3);
        box->OKButton->click();
    });
    form->findChild<QAction*>("Tutorial1")->trigger();
    EXPECT_EQ(captions, QStringList({"Download tutorial:", "On-line tutorial:", "Tutorial on local disk:"}));
    // The label shows the plain path, with the space and # unescaped.
    EXPECT_EQ(local, config.path() + "/my tutor #2/index.htm");
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_TRUE(desktop.opened[0].isLocalFile());
    // Read as a plain address, the # would start a fragment and cut the path after "my tutor ".
    // Getting the whole path back shows that it was built as a local file address.
    EXPECT_EQ(desktop.opened[0].toLocalFile(), config.path() + "/my tutor #2/index.htm");

    // The next showing follows a changed folder, whatever the box showed.
    form->Directories.TutorHtml = "/srv/tutor";
    // An answer serves one showing, so the second needs its own. The box is left by reject,
    // without OK.
    AnswerNextDialog<TTutorialBox>([&](TTutorialBox* box) {
        local = box->ProUrlLabel3->text();
        box->reject();
    });
    form->findChild<QAction*>("Tutorial1")->trigger();
    EXPECT_EQ(local, "/srv/tutor/index.htm");
}

} // namespace

#include "BoxesTest.moc"
