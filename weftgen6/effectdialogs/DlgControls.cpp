/*
 * Provides the slider and edit pair, the colour button with its swatch, and the palette grid that
 * effect dialogs are put together from. In an IntSliderEdit, changes by the user end in Store(),
 * which records the number and calls `changed`, while Set() loads a number without that call. The
 * colour parts keep pointers to the caller's colours and read them at each paint, so those colours
 * must outlive the widgets.
 */
#include "DlgControls.h"

#include "DlgHelpers.h"
#include "XformDlg.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

#include "DataExchange.h"

QSlider* DlgSlider(QWidget* parent, const char* id, int min, int max)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(id);
    s->setTickPosition(QSlider::NoTicks);
    s->setRange(min, max);
    return s;
}

QLineEdit* DlgEdit(QWidget* parent, const char* id, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(id);
    e->setMaxLength(maxLength);
    e->setMaximumWidth(72);
    return e;
}

IntSliderEdit::IntSliderEdit(QWidget* parent, const char* editId, const char* sliderId, int min, int max)
    : QObject(parent), slider(DlgSlider(parent, sliderId, min, max)), edit(DlgEdit(parent, editId)), m_min(min),
      m_max(max), m_value(min)
{
    // setText() does not emit editingFinished(), so the two connections do not set each other off.
    connect(slider, &QSlider::valueChanged, this, [this](int v) {
        edit->setText(QString::number(v));
        Store(v);
    });
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int typed = edit->text().trimmed().toInt(&ok);
        // With a range of 1 to 50, a typed 80 becomes 50, and text that is not a number falls back
        // to the last value, clamped the same way.
        const int v = std::clamp(ok ? typed : m_value, m_min, m_max);
        // Without the blocker, setValue() would run the slider's handler as well and `changed`
        // could be called twice for one edit.
        const QSignalBlocker block(slider);
        slider->setValue(v);
        edit->setText(QString::number(v));
        Store(v);
    });
}

void IntSliderEdit::Set(int value)
{
    // Only the slider is clamped. With a range of 1 to 50, Set(80) puts the slider at 50 while the
    // edit shows 80 and Value() returns 80.
    const QSignalBlocker block(slider);
    slider->setValue(std::clamp(value, m_min, m_max));
    edit->setText(QString::number(value));
    m_value = value;
}

void IntSliderEdit::Store(int value)
{
    m_value = value;
    if (changed)
        changed(value);
}

bool IntSliderEdit::Validate(int checkMin, int checkMax, int* typed) const
{
    // The parsed number goes into this local and, if asked for, into `*typed`; m_value is not
    // touched.
    int v = m_value;
    static const ui::RangeMessage kRange{QString::fromUtf8(kProgramCaption),
                                         QObject::tr("Please enter an integer between %1 and %2.")};
    if (!ui::ExchangeInt(edit, v, true, checkMin, checkMax, kRange))
        return false;
    if (typed)
        *typed = v;
    return true;
}

QPushButton* AddColourButton(QBoxLayout* layout, QWidget* dialog, const char* text, const char* buttonId,
                             const char* swatchId, COLORREF* colour)
{
    auto* row = new QHBoxLayout;
    QPushButton* button = DlgPushButton(dialog, text, buttonId);
    row->addWidget(button);
    row->addWidget(new CPaintedFrame(dialog, swatchId, QSize(40, 22), [colour](QWidget* w) { PaintColorRect(w, *colour); }));
    layout->addLayout(row);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, colour] {
        if (ChooseColorDlg(*colour, dialog))
            dialog->update();
    });
    return button;
}

// The row count is rounded up: 10 colours in 4 columns give (10 + 3) / 4 = 3 rows. Columns below 1
// are raised to 1, which keeps the divisor from being zero.
CPaletteFrame::CPaletteFrame(QWidget* parent, const char* id, QSize size, const COLORREF* colours, int count,
                             int columns, std::function<void(int)> picked)
    : QFrame(parent), m_colours(colours), m_count(count), m_columns(std::max(1, columns)),
      m_rows((count + std::max(1, columns) - 1) / std::max(1, columns)), m_picked(std::move(picked))
{
    setObjectName(id);
    setFrameShape(QFrame::Box);
    setFixedSize(size);
}

int CPaletteFrame::CellAt(QPoint p) const
{
    // In a 100 by 50 frame with 5 columns and 2 rows the cells are 20 by 25, so (45, 30) gives 2 +
    // 1 * 5 = 7. The outermost pixel on each side belongs to no cell, and an unused cell in the
    // last row gives -1.
    const int cw = width() / m_columns, ch = height() / m_rows;
    if (cw <= 0 || ch <= 0 || p.x() <= 0 || p.y() <= 0 || p.x() >= width() - 1 || p.y() >= height() - 1)
        return -1;
    const int index = p.x() / cw + (p.y() / ch) * m_columns;
    return index >= 0 && index < m_count ? index : -1;
}

void CPaletteFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const int cw = width() / m_columns, ch = height() / m_rows;
    for (int i = 0; i < m_count; ++i) {
        const COLORREF c = m_colours[i];
        painter.fillRect(QRect((i % m_columns) * cw, (i / m_columns) * ch, cw, ch),
                         QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
}

void CPaletteFrame::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The callback also receives -1, for a double click on the edge or on an unused cell, so it
    // has to check the index.
    if (event->button() == Qt::LeftButton && m_picked)
        m_picked(CellAt(event->position().toPoint()));
    QFrame::mouseDoubleClickEvent(event);
}
