/*
 * Keeps the thumbnails of a sequence in the order they were added and shows five at a time, with
 * the current one in the middle and its number and name below. Buttons, arrow keys, double clicks
 * and newly added pictures all move m_iCurrent, then call Changed, which refreshes the labels and
 * queues a repaint. The drawing area has no state of its own: it hands painting and double clicks
 * back to the dialog. Slots below m_nCount are filled and those above are empty, and the painting
 * and label code rely on that count.
 */
#include "OvDlg.h"

#include "Log.h"
#include "QtPicture.h"
#include "Utils.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace {

// The drawing area: paints through the dialog and reports double clicks.
class OverviewArea : public QFrame {
public:
    explicit OverviewArea(COvDlg* dlg) : QFrame(dlg), m_dlg(dlg)
    {
        setObjectName(QStringLiteral("1150"));
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setMinimumSize(560, 130);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The frame is drawn first; PaintCells stays two pixels inside it.
        QFrame::paintEvent(event);
        QPainter p(this);
        m_dlg->PaintCells(p, rect());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        QFrame::mouseDoubleClickEvent(event);
        m_dlg->OnAreaDoubleClick(event->position().toPoint());
    }

private:
    COvDlg* m_dlg;
};

} // namespace

COvDlg::COvDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Sequence Overview"));
    auto* layout = new QVBoxLayout(this);
    m_area = new OverviewArea(this);
    layout->addWidget(m_area, 1);

    auto* labels = new QGridLayout;
    for (int i = 0; i < 5; ++i) {
        m_numbers[size_t(i)] = new QLabel(this);
        m_numbers[size_t(i)]->setObjectName(QString::number(1159 + i));
        m_labels[size_t(i)] = new QLabel(this);
        m_labels[size_t(i)]->setObjectName(QString::number(1164 + i));
        for (QLabel* l : {m_numbers[size_t(i)], m_labels[size_t(i)]})
            l->setAlignment(Qt::AlignHCenter);
        labels->addWidget(m_numbers[size_t(i)], 0, i);
        labels->addWidget(m_labels[size_t(i)], 1, i);
        // Equal stretch keeps the five label columns about as wide as the cells above them.
        labels->setColumnStretch(i, 1);
    }
    layout->addLayout(labels);

    auto* buttons = new QHBoxLayout;
    const struct {
        int id;
        const char* text;
        void (COvDlg::*slot)();
    } moves[] = {{32803, "|<<", &COvDlg::OnFirst}, {32773, "<<", &COvDlg::OnPrevious},
                 {32774, ">>", &COvDlg::OnNext},   {32801, ">>|", &COvDlg::OnLast}};
    for (const auto& m : moves) {
        auto* b = new QPushButton(QString::fromLatin1(m.text), this);
        b->setObjectName(QString::number(m.id));
        // Otherwise Enter would press the focused move button instead of OK.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, m.slot);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    buttons->addWidget(new QLabel(tr("F1 for help on this dialog"), this));
    buttons->addStretch(1);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The buttons would take the arrow keys to move the focus among
    // themselves; in this dialog the arrows move through the sequence.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->installEventFilter(this);
    resize(640, 260);
}

// Watches the dialog's buttons. Returning true keeps the arrow key from the button, so it moves
// the sequence once and leaves the focus alone.
bool COvDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

COvDlg::~COvDlg()
{
    // Checks the rule that exactly the first m_nCount slots are filled, and logs each slot that
    // breaks it at level 0 before releasing it.
    TheLog().Log(2, "Overview destructor for %d thumbnails...", m_nCount);
    for (int i = 0; i < MAX_SEQUENCE; ++i) {
        const bool held = m_thumbs[size_t(i)] != nullptr;
        if (i < m_nCount && !held)
            TheLog().Log(0, "Overview, ptr = NULL at %d", i);
        else if (i >= m_nCount && held)
            TheLog().Log(0, "Overview, ptr not NULL(%d) at %d", m_nCount, i);
        else if (held)
            TheLog().Log(2, " %d = %d", i, i);
        m_thumbs[size_t(i)].reset();
    }
    TheLog().Log(2, "...overview destructor finished\n");
}

// Appends a reduced copy and makes it current. The result is its index, or 0 when nothing was
// added, which is also the index of the first thumbnail.
int COvDlg::AddToThumbnails(const CDADC& picture, const std::string& name)
{
    if (m_nCount >= MAX_SEQUENCE) {
        TheLog().Log(0, "COvDlg::AddToThumbnails,\nImage overflow ");
        return 0;
    }
    const int w = picture.Width(), h = picture.Height();
    if (w < 1 || h <= 0) {
        TheLog().Log(0, "COvDlg::AddToThumbnails,\nBad size parameters (%d %d)", w, h);
        return 0;
    }
    // One source size serves all cells: PaintCells shapes each thumbnail by the picture added
    // last.
    m_srcWidth = w;
    m_srcHeight = h;
    // Scales the longer side to 256: a picture of 1024 x 512 gets the factor 0.25, one of 64 x 32
    // the factor 4.
    std::unique_ptr<CDADC> thumb = MakeThumbnail(256.0 / std::max(w, h), picture);
    if (!thumb) {
        AlertBox("COvDlg::AddToThumbnails,\nNULL image");
        return 0;
    }
    m_thumbs[size_t(m_nCount)] = std::move(thumb);
    m_names[size_t(m_nCount)] = name.substr(0, 8);
    // With three thumbnails held, the new one gets index 3 and the count becomes 4. The count
    // rises only after the slot is filled.
    m_iCurrent = m_nCount++;
    Changed();
    return m_iCurrent;
}

void COvDlg::SetCurrent(int index)
{
    if (index >= 0 && index < m_nCount) {
        m_iCurrent = index;
        Changed();
    }
}

// The dialog keeps ownership; an index outside the sequence gives null.
const CDADC* COvDlg::Thumbnail(int i) const
{
    return i >= 0 && i < m_nCount ? m_thumbs[size_t(i)].get() : nullptr;
}

void COvDlg::OnFirst()
{
    if (m_nCount > 0)
        m_iCurrent = 0;
    Changed();
}

void COvDlg::OnPrevious()
{
    // The moves stop at either end and do not wrap round.
    if (m_iCurrent > 0)
        --m_iCurrent;
    Changed();
}

void COvDlg::OnNext()
{
    if (m_iCurrent < m_nCount - 1)
        ++m_iCurrent;
    Changed();
}

void COvDlg::OnLast()
{
    if (m_nCount > 0)
        m_iCurrent = m_nCount - 1;
    Changed();
}

void COvDlg::Changed()
{
    UpdateLabels();
    m_area->update();
}

void COvDlg::UpdateLabels()
{
    for (int i = 0; i < 5; ++i) {
        // Cell 2 is the current entry. With entry 0 current, the cells stand for -2, -1, 0, 1 and
        // 2, so the first two labels stay blank.
        const int e = m_iCurrent + i - 2;
        const bool shown = m_nCount > 0 && m_iCurrent >= 0 && m_iCurrent < m_nCount && e >= 0 && e < m_nCount;
        m_numbers[size_t(i)]->setText(shown ? QString::number(e) : QString());
        m_labels[size_t(i)]->setText(shown ? QString::fromStdString(m_names[size_t(e)]) : QString());
    }
}

// The cell must be 0 to 4; it is not checked here.
QString COvDlg::NumberLabel(int cell) const
{
    return m_numbers[size_t(cell)]->text();
}

QString COvDlg::NameLabel(int cell) const
{
    return m_labels[size_t(cell)]->text();
}

void COvDlg::PaintCells(QPainter& p, const QRect& areaRect)
{
    if (m_nCount <= 0 || m_iCurrent < 0 || m_iCurrent >= m_nCount)
        return;
    const QRect r = areaRect.adjusted(2, 2, -2, -2);
    // Whole pixels only: an area 560 wide leaves 556 inside the border and cells of 111, with one
    // pixel over at the right.
    const int cw = r.width() / 5, ch = r.height();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int i = 0; i < 5; ++i) {
        const QRect cell(r.left() + i * cw, r.top(), cw, ch);
        const int e = m_iCurrent + i - 2;
        // Places before the start or past the end of the sequence are black.
        if (e < 0 || e >= m_nCount || !m_thumbs[size_t(e)]) {
            p.fillRect(cell, Qt::black);
            continue;
        }
        p.fillRect(cell, i == 2 ? QColor(200, 240, 200) : QColor(10, 100, 10));
        QRect target;
        // The longer side fills the cell less 8 pixels at each edge, and the other is scaled from
        // the cell's matching dimension and centred. In a cell 126 high, a 600 x 300 source gives
        // a height of 110 * 300 / 600 = 55.
        if (m_srcWidth < m_srcHeight) {
            const int w = (cw - 16) * m_srcWidth / m_srcHeight;
            target = QRect(cell.left() + (cw - w) / 2, cell.top() + 8, w, ch - 16);
        } else {
            const int h = (ch - 16) * m_srcHeight / m_srcWidth;
            target = QRect(cell.left() + 8, cell.top() + (ch - h) / 2, cw - 16, h);
        }
        // In a very small cell the margins leave nothing to draw into.
        if (target.width() > 0 && target.height() > 0)
            p.drawImage(target, ImageFromDib(m_thumbs[size_t(e)]->Dib()));
    }
}

void COvDlg::OnAreaDoubleClick(const QPoint& point)
{
    const QRect inside = m_area->rect();
    // The outermost pixels belong to the frame and do not count. This also keeps x below the
    // width, so the cell is at most 4.
    if (point.x() <= inside.left() || point.y() <= inside.top() || point.x() >= inside.right() ||
        point.y() >= inside.bottom() || inside.width() <= 0)
        return;
    // In an area 560 wide, x = 300 gives 1500 / 560 = 2, the middle cell.
    const int cell = point.x() * 5 / inside.width();
    const int e = m_iCurrent + cell - 2;
    // A double click on a black cell changes nothing and leaves the dialog open.
    if (e < 0 || e >= m_nCount)
        return;
    m_iCurrent = e;
    Changed();
    accept();
}

void COvDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left) {
        OnPrevious();
        return;
    }
    if (event->key() == Qt::Key_Right) {
        OnNext();
        return;
    }
    // Other keys keep their usual meaning in a dialog, such as Escape to cancel.
    QDialog::keyPressEvent(event);
}
