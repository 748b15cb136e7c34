/*
 * Adds to Qt's file dialog a panel with a preview, four lines about the picture and a check box
 * that turns them on and off. Each change of selection empties the panel and fills it again only
 * if the file can be decoded. PreviewRect is used twice on that path, once to size the shrunken
 * copy and once to place it. GetOpenImage runs the dialog and carries choices over to the next
 * opening: the folder and the check box in variables of this file, the filter in the application
 * object.
 */
#include "BmpDialog.h"

#include "ImageLoad.h"
#include "QtPicture.h"
#include "Utils.h"
#include "ZaprinApp.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {
bool g_showPreview = true;   // remembered for the run
QString g_lastFolder;        // the folder of the last picture opened

// Quietly decodes a picture for the preview, as small as `area` shows it:
// a file that cannot be read just has no preview while browsing, and a
// large one is held once while it is shrunk.
QImage PreviewImage(const QString& path, const QSize& area)
{
    // The file information is read first, so a file that fails here is never decoded.
    const auto info = ReadImageFileInfo(path.toStdString());
    if (!info)
        return {};
    // Boxes raised while decoding are answered with IDOK instead of being shown, since merely
    // moving through a folder shouldn't bring up messages. The former notifier is put back right
    // after the load, before the result is tested, so a failed load doesn't leave the program
    // silent.
    Notifier quiet = SetNotifier([](const BoxRequest&) { return int(IDOK); });
    const std::unique_ptr<CDADC> picture = LoadImagePicture(path.toStdString());
    SetNotifier(quiet);
    if (!picture)
        return {};
    const QRect shown = CBmpDialog::PreviewRect(area, picture->Width(), picture->Height());
    // A very flat picture can shrink to nothing: 2000 × 1 in a 160 × 160 area gives a height of 0.
    // The lower bound of 1 keeps the copy a real picture.
    CDADC small(std::max(1, shown.width()), std::max(1, shown.height()));
    if (!StretchDADC(small, *picture))
        return {};
    return ImageFromDib(small.Dib());
}
} // namespace

CBmpDialog::CBmpDialog(QWidget* parent) : QFileDialog(parent, tr("Select image to open"))
{
    // The panel is added to the grid of Qt's own dialog further down, and a native dialog has no
    // such layout to extend.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ReadOnly);
    setFileMode(QFileDialog::ExistingFile);
    // The chosen filter is remembered as a position in this list, so reordering the list changes
    // what a remembered position means.
    setNameFilters({tr("Windows Bitmap (*.bmp *.BMP)"), tr("Targa (*.tga *.TGA)"),
                    tr("JPEG (*.jpg *.JPG *.jpeg *.JPEG)"), tr("PCX (*.pcx *.PCX)"), tr("PNG (*.png *.PNG)"),
                    tr("All files (*)")});

    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    column->addWidget(new QLabel(tr("Preview"), panel));
    m_preview = new QLabel(panel);
    m_preview->setObjectName(QStringLiteral("5001"));
    m_preview->setFixedSize(160, 160);
    m_preview->setFrameShape(QFrame::StyledPanel);
    column->addWidget(m_preview);
    for (int i = 0; i < 4; ++i) {
        m_lines[i] = new QLabel(panel);
        m_lines[i]->setObjectName(QString::number(5002 + i));
        column->addWidget(m_lines[i]);
    }
    m_show = new QCheckBox(tr("Show Preview"), panel);
    m_show->setObjectName(QStringLiteral("5006"));
    m_show->setChecked(g_showPreview);
    column->addWidget(m_show);
    column->addStretch();
    // columnCount() is the first free column, so the panel stands to the right of everything else
    // and spans all the rows.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);

    connect(this, &QFileDialog::currentChanged, this, &CBmpDialog::OnSelectionChanged);
    // Turning the preview on must fill the panel at once, because the selection hasn't changed and
    // so no currentChanged signal will come.
    connect(m_show, &QCheckBox::toggled, this, [this](bool on) {
        g_showPreview = on;
        const QStringList selected = selectedFiles();
        if (on && !selected.isEmpty())
            OnSelectionChanged(selected.front());
        else
            ClearPreview();
    });
}

// A depth that isn't listed, such as 32, gives an empty string, which leaves that line blank.
QString CBmpDialog::ColoursText(int bits)
{
    switch (bits) {
    case 1: return QStringLiteral("Colors: 2 (monocromatic)");
    case 4: return QStringLiteral("Colors: 16");
    case 8: return QStringLiteral("Colors: 256");
    case 16: return QStringLiteral("Colors: 65,536");
    case 24: return QStringLiteral("Colors: 16 millions");
    default: return QString();
    }
}

// The longer side of the picture fills the area and the other is centred; comparing w with h is
// enough because the preview label is square. In 160 × 160, a 320 × 200 picture gets height 160 *
// 200 / 320 = 100 and y 30. A square picture takes the second path and fills the area. The
// products are 64-bit, so large pictures don't overflow.
QRect CBmpDialog::PreviewRect(const QSize& area, int w, int h)
{
    if (w <= 0 || h <= 0)
        return {};
    if (w > h) {
        const int height = int(int64_t(area.width()) * h / w);
        return QRect(0, (area.height() - height) / 2, area.width(), height);
    }
    const int width = int(int64_t(area.height()) * w / h);
    return QRect((area.width() - width) / 2, 0, width, area.height());
}

void CBmpDialog::ClearPreview()
{
    m_preview->clear();
    for (QLabel* line : m_lines)
        line->clear();
}

void CBmpDialog::OnSelectionChanged(const QString& path)
{
    // Clearing comes before the tests, so each early return leaves an empty panel and not the
    // details of the picture selected before.
    ClearPreview();
    const QFileInfo file(path);
    if (!m_show->isChecked() || !file.exists() || file.isDir() || !IsImageExtension(path.toStdString()))
        return;
    const auto info = ReadImageFileInfo(path.toStdString());
    const QImage image = PreviewImage(path, m_preview->size());
    if (!info || image.isNull())
        return;
    QPixmap shown(m_preview->size());
    shown.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // label takes it.
        QPainter p(&shown);
        // The place is worked out from the size in the file, not from the shrunken image, so it
        // matches the rectangle that PreviewImage scaled to.
        p.drawImage(PreviewRect(shown.size(), info->width, info->height), image);
    }
    m_preview->setPixmap(shown);
    m_lines[0]->setText(QStringLiteral("Width: %1 pixels").arg(info->width));
    m_lines[1]->setText(QStringLiteral("Height: %1 pixels").arg(info->height));
    m_lines[2]->setText(ColoursText(info->bits));
    // Whole kilobytes, rounded down: 1500 bytes show as 1 and a file under 1024 bytes as 0.
    m_lines[3]->setText(QStringLiteral("Size: %1 Kb").arg(file.size() / 1024));
}

std::optional<std::string> CBmpDialog::GetOpenImage(QWidget* parent)
{
    CBmpDialog dialog(parent);
    if (!g_lastFolder.isEmpty())
        dialog.setDirectory(g_lastFolder);
    CZaprinApp* app = TheApp();
    const QStringList filters = dialog.nameFilters();
    if (app)
        dialog.selectNameFilter(filters.value(app->GetOpenFilterIndex()));
    // This return comes before the folder and the filter are stored, so a cancelled dialog leaves
    // both as they were.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    if (app)
        app->SetOpenFilterIndex(int(filters.indexOf(dialog.selectedNameFilter())) + 1);
    const QString chosen = dialog.selectedFiles().front();
    g_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen.toStdString();
}
