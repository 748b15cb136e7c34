/*
 * Edits the watermark settings and shows their effect on a sample picture. The constructor fills
 * the controls from st_.Watermark and connects each one only after its value is set, so filling
 * them writes nothing back. From then on a change goes straight into st_.Watermark and then to
 * Refresh(), which has the preview window render the watermark again if it is visible. OnPreview()
 * creates that window on first use, and it opens and hides as the page becomes active or is left.
 */
#include "WatermarkDlg.h"

#include "ColorWnd.h"
#include "RecorderSettings.h"
#include "Watermark.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace flickwell {

namespace {

constexpr int kPreviewWidth = 320, kPreviewHeight = 240;

// The kit's two-colour background: black at the top to light grey at the
// bottom.
dib::Dib Background()
{
    dib::Dib d;
    d.Create(kPreviewWidth, kPreviewHeight, 24);
    // Multiplying before dividing matters in integers, since y / 239 alone is 0 for all rows but
    // the last. Row 0 gets 0, row 120 gets 192 * 120 / 239 = 96 and row 239 gets 192; the same
    // value in all three bytes makes grey.
    for (int y = 0; y < kPreviewHeight; ++y)
        std::fill_n(d.ViewRow(y), size_t(kPreviewWidth) * 3, uint8_t(0xC0 * y / (kPreviewHeight - 1)));
    return d;
}

QImage ToImage(const dib::Dib& d)
{
    QImage image(d.Width(), d.Height(), QImage::Format_RGB888);
    for (int y = 0; y < d.Height(); ++y) {
        const uint8_t* s = d.ViewRow(y);
        // Asked for row by row, because QImage may pad its rows and one running pointer would then
        // drift.
        uchar* t = image.scanLine(y);
        // The source pixels are blue, green, red and Format_RGB888 wants red, green, blue, so the
        // outer two bytes change places.
        for (int x = 0; x < d.Width(); ++x, s += 3, t += 3)
            t[0] = s[2], t[1] = s[1], t[2] = s[0];
    }
    return image;
}

} // namespace

CWatermarkPreviewDlg::CWatermarkPreviewDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Watermark Preview");
    // The extra 16 pixels are the 8-pixel margin on each side that paintEvent() takes off again,
    // so the picture is drawn at its own size.
    setFixedSize(kPreviewWidth + 16, kPreviewHeight + 16);
    picture_ = ToImage(Background());
}

bool CWatermarkPreviewDlg::Render(const CWatermarkSpec& spec)
{
    // Each render starts from a fresh background, as marks from earlier settings would otherwise
    // pile up in the frame.
    dib::Dib frame = Background();
    const auto renderer = MakeWatermark(spec);
    // The image must be loaded before Apply(). If that fails, the plain background is shown and
    // false lets the caller report it.
    const bool ok = renderer->LoadImage(kPreviewWidth, kPreviewHeight);
    if (ok)
        renderer->Apply(dib::ViewOf(frame));
    picture_ = ToImage(frame);
    // Paints at once, not at the next event, so the new picture is up before Refresh() opens a
    // message.
    repaint();
    return ok;
}

void CWatermarkPreviewDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(rect().adjusted(8, 8, -8, -8), picture_);
}

CWatermarkDlg::CWatermarkDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : COptionPage("Watermark", record, host, parent)
{
    CWatermarkSpec& w = st_.Watermark;
    // The position picks one of nine buttons and the direction one of eight entries. A value
    // outside these ranges would leave no button checked or no entry selected, so it becomes 0.
    if (w.Position < 0 || w.Position > 8)
        w.Position = 0;
    if (w.WatermarkEmbossDirection < 0 || w.WatermarkEmbossDirection > 7)
        w.WatermarkEmbossDirection = 0;

    auto* pathGroup = new QGroupBox("Image Path", this);
    auto* pg = new QGridLayout(pathGroup);
    path_ = new QLineEdit(QString::fromStdString(w.WatermarkPath), pathGroup);
    path_->setReadOnly(true);
    auto* browse = new QToolButton(pathGroup);
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip("Browse");
    pg->addWidget(path_, 0, 0);
    pg->addWidget(browse, 0, 1);

    auto* effects = new QGroupBox("Display Effects", this);
    auto* eg = new QGridLayout(effects);
    overlay_ = new QRadioButton("Overlay", effects);
    underlay_ = new QRadioButton("Underlay", effects);
    (w.WatermarkOverlay ? overlay_ : underlay_)->setChecked(true);
    transparent_ = new QCheckBox("Use Transparent Color", effects);
    transparent_->setChecked(w.UseTransparentColor != 0);
    change_ = new QPushButton("&Change...", effects);
    swatch_ = new CColorWnd(effects);
    swatch_->setFixedSize(32, 20);
    swatch_->SetColor(uint32_t(w.TransparentColor));
    emboss_ = new QCheckBox("Emboss Image", effects);
    emboss_->setChecked(w.WatermarkEmboss != 0);
    direction_ = new QComboBox(effects);
    direction_->addItems({"North", "North-East", "East", "South-East", "South", "South-West", "West", "North-West"});
    direction_->setCurrentIndex(w.WatermarkEmbossDirection);
    depth_ = new QSlider(Qt::Horizontal, effects);
    depth_->setRange(0, 1000);
    depth_->setValue(w.WatermarkEmbossDepth);
    depthValue_ = new QLabel(QString::number(w.WatermarkEmbossDepth), effects);
    eg->addWidget(overlay_, 0, 0);
    eg->addWidget(transparent_, 0, 1);
    eg->addWidget(change_, 0, 2);
    eg->addWidget(swatch_, 0, 3);
    eg->addWidget(underlay_, 1, 0);
    eg->addWidget(emboss_, 1, 1);
    eg->addWidget(new QLabel("Direction:", effects), 2, 1);
    eg->addWidget(direction_, 2, 2, 1, 2);
    eg->addWidget(new QLabel("Depth:", effects), 3, 1);
    eg->addWidget(depth_, 3, 2);
    eg->addWidget(depthValue_, 3, 3);

    auto* positioning = new QGroupBox("Image Positioning", this);
    auto* gg = new QGridLayout(positioning);
    for (int i = 0; i < 9; ++i) {
        auto* b = new QPushButton(positioning);
        b->setCheckable(true);
        // Buttons of the same parent now exclude each other like radio buttons, so just one
        // position stays checked.
        b->setAutoExclusive(true);
        b->setFixedSize(24, 20);
        b->setChecked(i == w.Position);
        // Positions count row by row: 5 lands in row 1, column 2, the right end of the middle row.
        gg->addWidget(b, i / 3, i % 3);
        positions_[size_t(i)] = b;
        connect(b, &QPushButton::clicked, this, [this, i] {
            st_.Watermark.Position = i;
            Refresh();
        });
    }

    auto* sizing = new QGroupBox("Image Size", this);
    auto* sg = new QGridLayout(sizing);
    // Describes one slider row. The member pointer lets a single loop, and a single handler, serve
    // three different fields of the record.
    struct Slider {
        const char* label;
        int32_t CWatermarkSpec::*field;
        int min, max;
    };
    static constexpr Slider kSliders[] = {{"Image Scale:", &CWatermarkSpec::ImageScale, 1, 100},
                                          {"Horizontal Offset:", &CWatermarkSpec::HorizontalOffset, 0, 100},
                                          {"Vertical Offset:", &CWatermarkSpec::VerticalOffset, 0, 100}};
    for (int row = 0; row < 3; ++row) {
        const Slider& s = kSliders[row];
        auto* slider = new QSlider(Qt::Horizontal, sizing);
        slider->setRange(s.min, s.max);
        slider->setValue(w.*s.field);
        // Shows the slider's value, not the record's, because setValue() clamps: a stored scale of
        // 0 shows as 1.
        auto* value = new QLabel(QString::number(slider->value()), sizing);
        sg->addWidget(new QLabel(s.label, sizing), row, 0);
        sg->addWidget(slider, row, 1);
        sg->addWidget(value, row, 2);
        sg->addWidget(new QLabel("%", sizing), row, 3);
        sliders_[size_t(row)] = slider;
        values_[size_t(row)] = value;
        // The handler copies the label pointer and the member pointer, since the loop's variables
        // are gone when it runs.
        connect(slider, &QSlider::valueChanged, this, [this, value, field = s.field](int v) {
            st_.Watermark.*field = v;
            value->setText(QString::number(v));
            Refresh();
        });
    }
    auto* aspect = new QCheckBox("Keep aspect ratio when scaling", sizing);
    aspect->setChecked(w.WatermarkKeepAspectRatio != 0);
    auto* smooth = new QCheckBox("Use smooth interpolated scaling", sizing);
    smooth->setChecked(w.WatermarkSmoothScale != 0);
    sg->addWidget(aspect, 3, 0, 1, 4);
    sg->addWidget(smooth, 4, 0, 1, 4);
    auto* preview = new QPushButton("Preview...", this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(pathGroup, 0, 0, 1, 2);
    layout->addWidget(effects, 1, 0, 1, 2);
    layout->addWidget(positioning, 2, 0);
    layout->addWidget(sizing, 2, 1);
    layout->addWidget(preview, 3, 1, Qt::AlignRight);
    layout->setRowStretch(4, 1);

    // Ties a check box to an integer field of the record, stored as 1 or 0.
    auto flag = [this](QAbstractButton* box, int32_t CWatermarkSpec::*field) {
        connect(box, &QAbstractButton::toggled, this, [this, field](bool on) {
            st_.Watermark.*field = on ? 1 : 0;
            Refresh();
        });
    };
    flag(transparent_, &CWatermarkSpec::UseTransparentColor);
    flag(emboss_, &CWatermarkSpec::WatermarkEmboss);
    flag(aspect, &CWatermarkSpec::WatermarkKeepAspectRatio);
    flag(smooth, &CWatermarkSpec::WatermarkSmoothScale);
    // One connection covers both radio buttons: they exclude each other, so choosing Underlay
    // switches this one off and the handler runs with false.
    connect(overlay_, &QRadioButton::toggled, this, [this](bool on) {
        st_.Watermark.WatermarkOverlay = on ? 1 : 0;
        EnableGroups();
        Refresh();
    });
    connect(direction_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The index is -1 when nothing is selected, which is stored as 0.
        st_.Watermark.WatermarkEmbossDirection = std::max(i, 0);
        Refresh();
    });
    connect(depth_, &QSlider::valueChanged, this, [this](int v) {
        st_.Watermark.WatermarkEmbossDepth = v;
        depthValue_->setText(QString::number(v));
        Refresh();
    });
    connect(change_, &QPushButton::clicked, this, [this] {
        // The dialog works on a copy, so cancelling leaves the record and the swatch as they were.
        int32_t color = st_.Watermark.TransparentColor;
        if (!ChooseColor(this, color))
            return;
        st_.Watermark.TransparentColor = color;
        swatch_->SetColor(uint32_t(color));
        Refresh();
    });
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString current = QString::fromStdString(st_.Watermark.WatermarkPath);
        // Opens in the folder of the current image. With no path the folder is left empty, since
        // absolutePath() of an empty name would be taken from the working directory.
        QFileDialog dialog(this, "Open", current.isEmpty() ? QString() : QFileInfo(current).absolutePath(),
                           "All graphic files (*.bmp *.gif *.jpg);;Windows Bitmap (*.bmp);;CompuServe GIF (*.gif);;"
                           "JPEG Image (*.jpg)");
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix("bmp");
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            SetPath(dialog.selectedFiles().front());
    });
    connect(preview, &QPushButton::clicked, this, &CWatermarkDlg::OnPreview);
    // The radio buttons were set before their handler was connected, so the first enabling has to
    // be done here.
    EnableGroups();
    WatchControls();
}

void CWatermarkDlg::SetPath(const QString& path)
{
    // The record keeps at most 259 characters of a path.
    st_.Watermark.WatermarkPath = path.left(259).toStdString();
    // Shows the path as stored, so a cut is visible in the field.
    path_->setText(QString::fromStdString(st_.Watermark.WatermarkPath));
    emit Modified();
    Refresh();
}

void CWatermarkDlg::EnableGroups()
{
    // The transparent colour can be set only for an overlay, and the emboss settings only for an
    // underlay.
    const bool over = overlay_->isChecked();
    for (QWidget* c : std::initializer_list<QWidget*>{transparent_, change_, swatch_})
        c->setEnabled(over);
    for (QWidget* c : std::initializer_list<QWidget*>{emboss_, direction_, depth_})
        c->setEnabled(!over);
}

void CWatermarkDlg::Refresh()
{
    // The order of the tests matters: nothing is rendered without a visible preview, and the
    // message appears only after a failed render.
    if (preview_ && preview_->isVisible() && !preview_->Render(st_.Watermark))
        Ask(QString("Unable to open watermark image:\n%1").arg(QString::fromStdString(st_.Watermark.WatermarkPath)),
            QMessageBox::Warning);
}

void CWatermarkDlg::OnPreview()
{
    if (!preview_)
        preview_ = new CWatermarkPreviewDlg(this);
    // Beside the sheet, on the side of the screen with more room.
    const QRect page(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->virtualGeometry().width() : 1024;
    // On a screen 1920 wide, a page starting at 1200 puts the preview at 820, to its left; a page
    // from 300 to 700 puts it at 760, to its right. The left case stops at 0.
    const int x = page.left() >= screenWidth / 2 ? std::max(page.left() - 380, 0) : page.right() + 60;
    preview_->move(x, page.center().y() - 120);
    // Must come before Refresh(), which renders only into a visible preview.
    preview_->show();
    Refresh();
}

void CWatermarkDlg::OnSetActive()
{
    OnPreview();
}

bool CWatermarkDlg::OnKillActive()
{
    // Both controls are read once more, because the slider clamps what it was given without
    // writing it back: a stored depth of 1500 becomes 1000 here even if nobody touched it.
    st_.Watermark.WatermarkEmbossDepth = depth_->value();
    st_.Watermark.WatermarkEmbossDirection = std::max(direction_->currentIndex(), 0);
    // Hidden, not deleted, so the next activation finds it again, and Refresh() does nothing in
    // the meantime.
    if (preview_)
        preview_->hide();
    return true;
}

} // namespace flickwell
