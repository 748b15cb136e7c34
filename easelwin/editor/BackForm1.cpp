/*
 * Shows the tiles folder as thumbnails and installs the chosen picture as the grey tile that the
 * main form points to. Each showing runs FormActivate, which reads the folder again; a click only
 * records the row in SelectedTile and previews it. Closing by whatever way passes through done to
 * FormClose, which converts the pick and drops the pictures read. Clear takes effect at once.
 * form_.TileBits points into TileBitmap without owning it, so the two must change together.
 */
#include "BackForm1.h"

#include "SDIMain.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Converts a 24-bit picture whose pixels are stored blue, green, red. Any other depth, or a size
// for which no image can be made, gives an empty image of width and height 0.
QImage ToImage(const dib::Dib& d)
{
    QImage image(d.Width(), d.Height(), QImage::Format_RGB32);
    if (image.isNull() || d.Bits() != 24)
        return {};
    for (int y = 0; y < d.Height(); ++y) {
        // The row pointer is fetched anew for every line, so no assumption is made about padding
        // between rows.
        const uint8_t* src = d.ViewRow(y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < d.Width(); ++x, src += 3)
            dst[x] = qRgb(src[2], src[1], src[0]);
    }
    return image;
}

} // namespace

// The dialog keeps a reference to the form, which must therefore outlive it. ShowNone comes after
// the labels it writes to have been made.
TBackForm::TBackForm(TEaselwinForm& form, QWidget* parent) : QDialog(parent), form_(form)
{
    setObjectName("BackForm");
    setWindowTitle("Background Tiles...");

    MView1 = new QListWidget(this);
    MView1->setObjectName("MView1");
    MView1->setViewMode(QListView::IconMode);
    MView1->setIconSize(QSize(64, 64));
    MView1->setResizeMode(QListView::Adjust);
    MView1->setMovement(QListView::Static);
    MView1->setMinimumSize(300, 260);
    // Keyboard focus would make the first thumbnail current, a pick the
    // person never made.
    MView1->setFocusPolicy(Qt::ClickFocus);
    connect(MView1, &QListWidget::currentRowChanged, this, &TBackForm::MView1ImageSelect);

    View1 = new QLabel(this);
    View1->setObjectName("View1");
    View1->setFixedSize(180, 180);
    View1->setAlignment(Qt::AlignCenter);
    View1->setStyleSheet("background: black;");

    Width_lab = new QLabel(this);
    Width_lab->setObjectName("Width_lab");
    Height_lab = new QLabel(this);
    Height_lab->setObjectName("Height_lab");
    Index_lab = new QLabel(this);
    Index_lab->setObjectName("Index_lab");
    Notes_lab = new QLabel(this);
    Notes_lab->setObjectName("Notes_lab");
    Notes_lab->setWordWrap(true);
    Notes_lab->setTextFormat(Qt::PlainText); // file names, never markup
    Notes_lab->hide();

    OK_btn = new QPushButton("OK", this);
    OK_btn->setObjectName("OK_btn");
    OK_btn->setDefault(true);
    Clear_btn = new QPushButton("Clear", this);
    Clear_btn->setObjectName("Clear_btn");
    connect(OK_btn, &QPushButton::clicked, this, &TBackForm::OK_btnClick);
    connect(Clear_btn, &QPushButton::clicked, this, &TBackForm::Clear_btnClick);

    auto* sizes = new QGridLayout;
    const std::pair<const char*, QLabel*> rows[] = {{"Width:", Width_lab}, {"Height:", Height_lab}, {"Index:", Index_lab}};
    for (int i = 0; i < 3; ++i) {
        sizes->addWidget(new QLabel(rows[i].first, this), i, 0);
        sizes->addWidget(rows[i].second, i, 1);
    }
    auto* right = new QVBoxLayout;
    right->addWidget(View1);
    right->addLayout(sizes);
    right->addStretch(1);
    right->addWidget(Clear_btn);
    right->addWidget(OK_btn);
    auto* top = new QHBoxLayout;
    top->addWidget(MView1, 1);
    top->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top, 1);
    all->addWidget(Notes_lab);
    ShowNone();
    // Tiles are off at start: there is nothing to mask with.
    EnableMaskTile(false);
}

bool TBackForm::TilesOn() const
{
    return form_.TileBits != nullptr;
}

void TBackForm::EnableMaskTile(bool on)
{
    // The action is looked up by its object name at each call. Where the form has none of that
    // name, nothing happens.
    if (QAction* a = form_.findChild<QAction*>("MaskTile"))
        a->setEnabled(on);
}

void TBackForm::ShowNone()
{
    View1->clear();
    Width_lab->setText("0");
    Height_lab->setText("0");
    Index_lab->setText("-1");
}

void TBackForm::ShowTile(int index)
{
    // The index must be valid for tiles_; both callers test it. The size labels show the full
    // picture, not the scaled preview.
    const QImage image = ToImage(tiles_[size_t(index)].picture);
    View1->setPixmap(QPixmap::fromImage(image.scaled(View1->size(), Qt::KeepAspectRatio)));
    Width_lab->setText(QString::number(image.width()));
    Height_lab->setText(QString::number(image.height()));
    Index_lab->setText(QString::number(index));
}

void TBackForm::FormActivate()
{
    const int s = SelectedTile;
    // Signals stay blocked to the end of the method. Filling the list and setting the row
    // therefore cannot reach MView1ImageSelect and change SelectedTile, which is why ShowTile is
    // called directly below.
    const QSignalBlocker quiet(MView1);
    MView1->clear();
    TileListing listing = ListTiles(form_.Directories.Tiles, [this](const std::string& path, dib::Dib& picture,
                                                                    std::string& error) {
        return EnIO1.ReadPicture(path, picture, error);
    });
    tiles_ = std::move(listing.tiles);
    // Items are added in the order of tiles_, so a list row is also an index into tiles_ and can
    // be kept in SelectedTile.
    for (const TileCandidate& t : tiles_) {
        const QImage image = ToImage(t.picture);
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(image.scaled(64, 64, Qt::KeepAspectRatio))),
                                         QString::fromStdString(t.fileName), MView1);
        item->setToolTip(QString("%1 (%2 x %3)").arg(QString::fromStdString(t.fileName)).arg(image.width()).arg(image.height()));
    }
    QStringList notes;
    for (const std::string& n : listing.notes)
        notes << QString::fromStdString(n);
    Notes_lab->setText(notes.isEmpty() ? QString() : "Skipped, cannot be read:\n" + notes.join('\n'));
    Notes_lab->setVisible(!notes.isEmpty());
    SelectedTile = s;
    MView1->setCurrentRow(-1);
    if (TilesOn() && SelectedTile >= 0 && SelectedTile < int(tiles_.size())) {
        MView1->setCurrentRow(SelectedTile);
        ShowTile(SelectedTile);
    } else if (TilesOn() && SelectedTile >= 0) {
        // The folder changed under the tile: it is still on, but no longer listed.
        View1->clear();
    } else {
        ShowNone();
    }
}

void TBackForm::MView1ImageSelect(int index)
{
    // The list reports row -1 when it has no current item; that must not wipe out the pick.
    if (index < 0 || index >= int(tiles_.size()))
        return;
    SelectedTile = index;
    ShowTile(index);
}

void TBackForm::TilesOff()
{
    // The form's pointer is dropped before the buffer behind it is released, so that it never
    // points at freed memory.
    form_.TileBits = nullptr;
    form_.TileWidth = 0;
    form_.TileHeight = 0;
    TileBitmap.clear();
    TileBitmap.shrink_to_fit();
}

void TBackForm::Clear_btnClick()
{
    {
        const QSignalBlocker quiet(MView1);
        // With no current row left, a click on the same thumbnail counts as a change again and
        // picks it anew.
        MView1->setCurrentRow(-1);
    }
    SelectedTile = -1;
    TilesOff();
    EnableMaskTile(false);
    ShowNone();
}

void TBackForm::OK_btnClick()
{
    accept();
}

void TBackForm::FormClose()
{
    const bool listed = SelectedTile >= 0 && SelectedTile < int(tiles_.size());
    if (listed) {
        // The grey copy is made before the old tile is given up, and an empty result switches
        // tiles off.
        std::vector<uint8_t> grey = GreyTile(tiles_[size_t(SelectedTile)].picture);
        if (!grey.empty()) {
            TileBitmap = std::move(grey);
            form_.TileWidth = tiles_[size_t(SelectedTile)].picture.Width();
            form_.TileHeight = tiles_[size_t(SelectedTile)].picture.Height();
            // The address is taken after the move, since TileBitmap now holds another buffer than
            // the one TileBits pointed to.
            form_.TileBits = TileBitmap.data();
            EnableMaskTile(true);
        } else {
            TilesOff();
            SelectedTile = -1;
            ShowNone();
            EnableMaskTile(false);
        }
    } else if (SelectedTile < 0) {
        TilesOff();
        EnableMaskTile(false);
    }
    // A tile that is on but no longer in the folder stays as it is.
    const QSignalBlocker quiet(MView1);
    // The read pictures are needed only while the dialog is open. SelectedTile is kept for the
    // next showing, and the blocked signals prevent the emptied list from touching it.
    MView1->clear();
    tiles_.clear();
    View1->clear();
}

void TBackForm::showEvent(QShowEvent* e)
{
    FormActivate();
    QDialog::showEvent(e);
}

void TBackForm::done(int r)
{
    // The result code is not looked at, so Escape and the close button install the pick just as OK
    // does. tiles_ must still be filled at this point.
    FormClose();
    QDialog::done(r);
}
