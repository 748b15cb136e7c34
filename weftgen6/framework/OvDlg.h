// The "Sequence Overview" dialog: a small picture of every entry of a
// document's sequence, five side by side with the chosen one in the middle.
// The document keeps one for its whole life; thumbnails are added as the
// ideas are finished and the dialog is run to pick an entry.
#pragma once

#include "Dadc.h"
#include "SequenceDoc.h"

#include <QDialog>
#include <QLabel>
#include <array>
#include <memory>
#include <string>

class QKeyEvent;

class COvDlg : public QDialog {
    Q_OBJECT
public:
    explicit COvDlg(QWidget* parent = nullptr);
    ~COvDlg() override;

    // A thumbnail of `picture` as the next entry, made current; its index,
    // or 0 when it cannot be added.
    int AddToThumbnails(const CDADC& picture, const std::string& name);
    void SetCurrent(int index);
    int GetCurrent() const { return m_iCurrent; }
    int Count() const { return m_nCount; }
    const CDADC* Thumbnail(int i) const;

    void OnFirst();
    void OnPrevious();
    void OnNext();
    void OnLast();
    // The area's own coordinates; picks the entry under the point.
    void OnAreaDoubleClick(const QPoint& point);

    QWidget* Area() const { return m_area; }
    QString NumberLabel(int cell) const;
    QString NameLabel(int cell) const;
    // Draws the five cells into `p` over a rectangle of the area's size.
    void PaintCells(QPainter& p, const QRect& areaRect);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Changed();
    void UpdateLabels();

    std::array<std::unique_ptr<CDADC>, MAX_SEQUENCE> m_thumbs;
    int m_nCount = 0;
    int m_iCurrent = -1;
    int m_srcWidth = 256;
    int m_srcHeight = 256;
    std::array<std::string, MAX_SEQUENCE> m_names; // up to 8 characters each

    QWidget* m_area;
    std::array<QLabel*, 5> m_numbers{};
    std::array<QLabel*, 5> m_labels{};
};
