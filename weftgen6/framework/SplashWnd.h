// The splash picture shown over the main frame at start for five seconds,
// or until a key or mouse button is pressed anywhere in the program (that
// press is consumed). When it goes, the tip of the day may follow.
#pragma once

#include <QPixmap>
#include <QWidget>

class CMainFrame;

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    static void EnableSplashScreen(bool enable);
    static void ShowSplashScreen(CMainFrame* frame);
    static void HideSplashScreen();
    static CSplashWnd* Current();

    ~CSplashWnd() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CSplashWnd(CMainFrame* frame, const QPixmap& picture);

    CMainFrame* m_frame;
    QPixmap m_picture;
};
