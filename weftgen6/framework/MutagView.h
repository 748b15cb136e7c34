// The view of one document: its current picture at a zoom of 25 to 200 %,
// scrolled, printed on one page, copied to the clipboard, and copied into a
// new document (internal copy-paste).
#pragma once

#include "Dadc.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <memory>
#include <optional>
#include <string>

class CMutagFilterDoc;
class QMdiSubWindow;
class QPainter;
class QPrinter;

class CMutagView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CMutagView(CMutagFilterDoc* doc, QWidget* parent = nullptr);
    ~CMutagView() override;

    bool SetViewBitmap(const PackedDib& packed);
    // Takes a picture the document already holds.
    void SetPicture(std::unique_ptr<CDADC> picture);
    const CDADC* Picture() const { return m_pDrwDC.get(); }
    // The picture the mixer writes an idea into.
    CDADC* DrawingPicture() { return m_pDrwDC.get(); }
    CMutagFilterDoc* Document() const { return m_pDoc; }
    int GetWidth() const;
    int GetHeight() const;
    int Zoom() const { return m_zoom; }
    bool HasPicture() const { return m_pDrwDC && m_pDrwDC->Ok(); }
    // The picture's pixels changed (the worker draws into it).
    void PictureChanged();
    void SetFrameTitle(const QString& title);
    bool CanZoom() const;

    void SetZoom(int zoom);
    // Fits the child frame around a content of cw × ch pixels.
    void FitFrame(int cw, int ch);

public slots:
    void OnZoomIn();
    void OnZoomOut();
    void OnViewSize25() { SetZoom(25); }
    void OnViewSize50() { SetZoom(50); }
    void OnViewSize75() { SetZoom(75); }
    void OnViewSizeNormal() { SetZoom(100); }
    bool OnEditCopy();
    void OnInternalCopyPaste();
    void OnFilePrint();
    // Asks for a file and writes the picture; the path written, or none.
    std::optional<std::string> OnFileSave();

signals:
    void contextMenuWanted(const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMdiSubWindow* Frame() const;
    void UpdateScrollSizes();

    CMutagFilterDoc* m_pDoc;
    std::unique_ptr<CDADC> m_pDrwDC;
    // The part of the picture on the screen, as the screen takes it, and
    // where it lies within the zoomed picture.
    QImage ScreenPart(const QRect& part, const QSize& zoomed) const;
    QImage m_screen;
    QPoint m_screenAt;
    QSize m_screenZoomed;
    bool m_screenStale = true;
    int m_zoom = 100;
};
