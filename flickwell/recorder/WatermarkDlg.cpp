#include "WatermarkDlg.h"

#include "ColorWnd.h"
#include "RecorderSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace flickwell {

CWatermarkDlg::CWatermarkDlg(CRecorderSettings& record, const OptionHost& host, QWidget* parent)
    : COptionPage("Watermark", record, host, parent)
{
    CWatermarkSpec& w = st_.Watermark;
    std::vector<QWidget*> controls;
    auto keep = [&controls](auto* widget) {
        controls.push_back(widget);
        return widget;
    };

    auto* pathGroup = new QGroupBox("Image Path", this);
    auto* pg = new QGridLayout(pathGroup);
    auto* path = keep(new QLineEdit(QString::fromStdString(w.WatermarkPath), pathGroup));
    path->setReadOnly(true);
    auto* browse = keep(new QToolButton(pathGroup));
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    pg->addWidget(path, 0, 0);
    pg->addWidget(browse, 0, 1);

    auto* effects = new QGroupBox("Display Effects", this);
    auto* eg = new QGridLayout(effects);
    auto* overlay = keep(new QRadioButton("Overlay", effects));
    auto* underlay = keep(new QRadioButton("Underlay", effects));
    (w.WatermarkOverlay ? overlay : underlay)->setChecked(true);
    auto* transparent = keep(new QCheckBox("Use Transparent Color", effects));
    transparent->setChecked(w.UseTransparentColor != 0);
    auto* change = keep(new QPushButton("&Change...", effects));
    auto* swatch = keep(new CColorWnd(effects));
    swatch->setFixedSize(32, 20);
    swatch->SetColor(uint32_t(w.TransparentColor));
    auto* emboss = keep(new QCheckBox("Emboss Image", effects));
    emboss->setChecked(w.WatermarkEmboss != 0);
    auto* direction = keep(new QComboBox(effects));
    direction->addItems({"North", "North-East", "East", "South-East", "South", "South-West", "West", "North-West"});
    direction->setCurrentIndex(w.WatermarkEmbossDirection >= 0 && w.WatermarkEmbossDirection < 8
                                   ? w.WatermarkEmbossDirection
                                   : 0);
    auto* depth = keep(new QSlider(Qt::Horizontal, effects));
    depth->setRange(0, 1000);
    depth->setValue(w.WatermarkEmbossDepth);
    eg->addWidget(overlay, 0, 0);
    eg->addWidget(transparent, 0, 1);
    eg->addWidget(change, 0, 2);
    eg->addWidget(swatch, 0, 3);
    eg->addWidget(underlay, 1, 0);
    eg->addWidget(emboss, 1, 1);
    eg->addWidget(new QLabel("Direction:", effects), 2, 1);
    eg->addWidget(direction, 2, 2, 1, 2);
    eg->addWidget(new QLabel("Depth:", effects), 3, 1);
    eg->addWidget(depth, 3, 2);
    eg->addWidget(new QLabel(QString::number(w.WatermarkEmbossDepth), effects), 3, 3);

    auto* positioning = new QGroupBox("Image Positioning", this);
    auto* gg = new QGridLayout(positioning);
    const int position = w.Position >= 0 && w.Position <= 8 ? w.Position : 0;
    for (int i = 0; i < 9; ++i) {
        auto* b = keep(new QPushButton(positioning));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setFixedSize(24, 20);
        b->setChecked(i == position);
        gg->addWidget(b, i / 3, i % 3);
    }

    auto* sizing = new QGroupBox("Image Size", this);
    auto* sg = new QGridLayout(sizing);
    struct Slider {
        const char* label;
        int value, min, max;
    };
    const Slider sliders[] = {{"Image Scale:", w.ImageScale, 1, 100},
                              {"Horizontal Offset:", w.HorizontalOffset, 0, 100},
                              {"Vertical Offset:", w.VerticalOffset, 0, 100}};
    int row = 0;
    for (const Slider& s : sliders) {
        auto* slider = keep(new QSlider(Qt::Horizontal, sizing));
        slider->setRange(s.min, s.max);
        slider->setValue(s.value);
        sg->addWidget(new QLabel(s.label, sizing), row, 0);
        sg->addWidget(slider, row, 1);
        sg->addWidget(new QLabel(QString("%1 %").arg(s.value), sizing), row, 2);
        ++row;
    }
    auto* aspect = keep(new QCheckBox("Keep aspect ratio when scaling", sizing));
    aspect->setChecked(w.WatermarkKeepAspectRatio != 0);
    auto* smooth = keep(new QCheckBox("Use smooth interpolated scaling", sizing));
    smooth->setChecked(w.WatermarkSmoothScale != 0);
    sg->addWidget(aspect, row++, 0, 1, 3);
    sg->addWidget(smooth, row, 0, 1, 3);
    auto* preview = keep(new QPushButton("Preview...", this));

    auto* layout = new QGridLayout(this);
    layout->addWidget(pathGroup, 0, 0, 1, 2);
    layout->addWidget(effects, 1, 0, 1, 2);
    layout->addWidget(positioning, 2, 0);
    layout->addWidget(sizing, 2, 1);
    layout->addWidget(preview, 3, 1, Qt::AlignRight);
    layout->setRowStretch(4, 1);

    // Takes carry no watermark yet: the page shows what is stored.
    for (QWidget* c : controls)
        NotBuilt({c});
}

bool CWatermarkDlg::OnKillActive()
{
    return true;
}

} // namespace flickwell
