/*
 * Lets the user choose a video compressor with its quality, key-frame interval and data rate,
 * working on record_, the dialog's own copy of the record. The constructor tries each listed
 * compressor, keeps those that open and take the sample in compressors_, and stores each one's
 * index as its list entry's item data. A new selection runs OnSelected(), which enables controls
 * by the compressor's flags, then OnChecked(), which settles the two number fields. accept()
 * carries the controls into record_, which Record() hands out. The compressor's own settings go a
 * separate way, through key_, whenever OnConfigure() runs.
 */
#include "VideoCompressionDlg.h"

#include "CodecState.h"
#include "MessageBoxes.h"
#include "Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include <climits>

namespace flickwell {

namespace {

// Item data of the uncompressed entry. The other entries hold an index into compressors_, so a
// negative value cannot clash with one.
constexpr int kUncompressedEntry = -1;

// The compressor's own settings box, built from the settings it names.
bool RunOptionsBox(video::Compressor& c, QWidget* owner)
{
    // The box lives on the stack and owns the widgets made below, so the plain pointers in editors
    // are good only until this function returns.
    QDialog box(owner);
    box.setWindowTitle(QString::fromStdString(c.Info().description));
    auto* form = new QFormLayout(&box);
    std::vector<std::pair<std::string, QWidget*>> editors;
    for (const video::CompressorOption& o : c.Options()) {
        // An option for which the compressor reports no value starts at its default.
        const int64_t value = c.Option(o.name).value_or(o.defaultValue);
        QWidget* editor;
        if (o.isChoice) {
            auto* combo = new QComboBox(&box);
            for (const std::string& choice : o.choices)
                combo->addItem(QString::fromStdString(choice));
            // A choice is stored as its position in o.choices, which is also what currentIndex()
            // gives back after OK.
            combo->setCurrentIndex(int(value));
            editor = combo;
        } else {
            auto* spin = new QSpinBox(&box);
            // The limits are 64-bit but the spin box takes int, so they are clamped first: a
            // maximum of 5000000000 becomes 2147483647 instead of wrapping.
            spin->setRange(int(std::max<int64_t>(o.min, INT_MIN)), int(std::min<int64_t>(o.max, INT_MAX)));
            spin->setValue(int(value));
            editor = spin;
        }
        form->addRow(QString::fromStdString(o.label), editor);
        editors.emplace_back(o.name, editor);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    form->addRow(buttons);
    if (box.exec() != QDialog::Accepted)
        return false;
    // Reached only after OK, so Cancel changes no option. The widget's type tells whether a choice
    // index or a number is written.
    for (const auto& [name, editor] : editors) {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            c.SetOption(name, combo->currentIndex());
        else
            c.SetOption(name, static_cast<QSpinBox*>(editor)->value());
    }
    return true;
}

// Reads a number field for accept(). Empty text, other non-numbers, negatives and values too large
// for int all give 0, which the record takes as off: " 250 " gives 250, "" gives 0.
int Number(const QLineEdit* e)
{
    bool ok = false;
    const int v = e->text().trimmed().toInt(&ok);
    return ok && v > 0 ? v : 0;
}

} // namespace

CVideoCompressionDlg::CVideoCompressionDlg(const VideoCompressionRecord& record,
                                           std::optional<CompressionSample> sample, registry::Key& key,
                                           QWidget* parent)
    : QDialog(parent), record_(record), key_(key)
{
    setWindowTitle("Video Compression Setup");
    list_ = new QComboBox(this);
    qualityLabel_ = new QLabel("Compression &Quality:", this);
    qualityText_ = new QLabel(this);
    quality_ = new QScrollBar(Qt::Horizontal, this);
    quality_->setRange(0, 10000);
    quality_->setSingleStep(100);
    quality_->setPageStep(1000);
    qualityLabel_->setBuddy(quality_);
    keyCheck_ = new QCheckBox("&Key Frame Every", this);
    keyEdit_ = new QLineEdit(this);
    keyEdit_->setValidator(new QIntValidator(0, 1000000, keyEdit_));
    framesLabel_ = new QLabel("frames", this);
    rateCheck_ = new QCheckBox("&Data Rate", this);
    rateEdit_ = new QLineEdit(this);
    rateEdit_->setValidator(new QIntValidator(0, 10000000, rateEdit_));
    rateLabel_ = new QLabel("KB/Sec", this);
    configure_ = new QPushButton("Con&figure...", this);
    about_ = new QPushButton("&About...", this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout(this);
    auto* compressorLabel = new QLabel("&Compressor:", this);
    compressorLabel->setBuddy(list_);
    grid->addWidget(compressorLabel, 0, 0);
    grid->addWidget(list_, 0, 1, 1, 2);
    grid->addWidget(configure_, 0, 3);
    grid->addWidget(qualityLabel_, 1, 0);
    grid->addWidget(quality_, 1, 1);
    grid->addWidget(qualityText_, 1, 2);
    grid->addWidget(about_, 1, 3);
    grid->addWidget(keyCheck_, 2, 0);
    grid->addWidget(keyEdit_, 2, 1);
    grid->addWidget(framesLabel_, 2, 2);
    grid->addWidget(rateCheck_, 3, 0);
    grid->addWidget(rateEdit_, 3, 1);
    grid->addWidget(rateLabel_, 3, 2);
    grid->addWidget(buttons, 4, 0, 1, 4);

    // List index of the record's compressor. It stays -1 if that one did not open or refused the
    // sample, and the dialog then starts on entry 0.
    int remembered = -1;
    for (const video::CompressorInfo& info : video::ListCompressors()) {
        auto c = video::Compressor::Open(info.fourcc);
        // Without a sample, every compressor that opens is listed.
        if (!c || (sample && !c->Accepts(sample->width, sample->height, sample->bits)))
            continue;
        // count() is read before addItem(), so it is the index this entry is about to get. The
        // size of compressors_ below works the same way and must be read before push_back().
        if (info.fourcc == record_.handler)
            remembered = list_->count();
        list_->addItem(QString::fromStdString(info.description), int(compressors_.size()));
        compressors_.push_back(std::move(c));
    }
    if (record_.handler == video::kDib)
        remembered = list_->count();
    list_->addItem("Full Frames (Uncompressed)", kUncompressedEntry);

    // A stored 0 means off: the box is cleared and the field shows 0.
    keyCheck_->setChecked(record_.keyFrameEvery != 0);
    keyEdit_->setText(QString::number(record_.keyFrameEvery));
    rateCheck_->setChecked(record_.dataRate != 0);
    rateEdit_->setText(QString::number(record_.dataRate));

    // Connected only after the list is filled, because adding the first item to an empty combo box
    // already changes its current index and would run OnSelected() too early.
    connect(list_, &QComboBox::currentIndexChanged, this, &CVideoCompressionDlg::OnSelected);
    connect(quality_, &QScrollBar::valueChanged, this, &CVideoCompressionDlg::SetQuality);
    // clicked reports only the user's action, not setChecked(); the first state of the number
    // fields comes from the OnSelected() call below, which ends in OnChecked().
    connect(keyCheck_, &QCheckBox::clicked, this, &CVideoCompressionDlg::OnChecked);
    connect(rateCheck_, &QCheckBox::clicked, this, &CVideoCompressionDlg::OnChecked);
    connect(configure_, &QPushButton::clicked, this, &CVideoCompressionDlg::OnConfigure);
    connect(about_, &QPushButton::clicked, this, &CVideoCompressionDlg::OnAbout);
    connect(buttons, &QDialogButtonBox::accepted, this, &CVideoCompressionDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CVideoCompressionDlg::reject);

    list_->setCurrentIndex(remembered >= 0 ? remembered : 0);
    // setCurrentIndex() emits nothing when the index stays the same, as when entry 0 is wanted and
    // already current, so the controls are set up here in any case.
    OnSelected();
}

CVideoCompressionDlg::~CVideoCompressionDlg() = default;

video::Compressor* CVideoCompressionDlg::EntryCompressor(int index) const
{
    // With no selection the index is -1 and the empty item data converts to 0, which would name
    // the first compressor; the index < 0 test below prevents that.
    const int i = list_->itemData(index).toInt();
    return i == kUncompressedEntry || index < 0 ? nullptr : compressors_[size_t(i)].get();
}

void CVideoCompressionDlg::SetQuality(int position)
{
    // The scroll bar runs to 10000 and the text shows whole percent, cut and not rounded: 7550
    // shows 75.
    qualityText_->setText(QString::asprintf("%d", position / 100));
}

void CVideoCompressionDlg::OnSelected()
{
    video::Compressor* c = EntryCompressor(list_->currentIndex());
    // The uncompressed entry has no compressor, so its flags are 0 and every setting below is
    // disabled.
    const unsigned flags = c ? c->Info().flags : 0;
    const bool rate = flags & video::kCanDataRate, key = flags & video::kCanKeyFrames,
               quality = flags & video::kCanQuality;
    for (QWidget* w : {static_cast<QWidget*>(rateCheck_), static_cast<QWidget*>(rateLabel_)})
        w->setEnabled(rate);
    for (QWidget* w : {static_cast<QWidget*>(keyCheck_), static_cast<QWidget*>(framesLabel_)})
        w->setEnabled(key);
    for (QWidget* w : {static_cast<QWidget*>(qualityLabel_), static_cast<QWidget*>(qualityText_),
                       static_cast<QWidget*>(quality_)})
        w->setEnabled(quality);
    if (quality) {
        // A record quality of -1 follows the selected compressor's default. The clamp keeps either
        // source within the scroll bar's range.
        const int q = record_.quality == -1 ? c->Info().defaultQuality : record_.quality;
        quality_->setValue(std::clamp(q, 0, 10000));
        // Called directly because setValue() emits nothing for an unchanged position, and the text
        // may have been cleared by an entry without quality.
        SetQuality(quality_->value());
    } else {
        qualityText_->clear();
    }
    configure_->setEnabled(c && (flags & video::kCanConfigure));
    about_->setEnabled(c != nullptr);
    OnChecked();
}

void CVideoCompressionDlg::OnChecked()
{
    video::Compressor* c = EntryCompressor(list_->currentIndex());
    const unsigned flags = c ? c->Info().flags : 0;
    // A number field is open only if the compressor supports the setting and its box is checked.
    rateEdit_->setEnabled((flags & video::kCanDataRate) && rateCheck_->isChecked());
    keyEdit_->setEnabled((flags & video::kCanKeyFrames) && keyCheck_->isChecked());
}

bool CVideoCompressionDlg::KeepState()
{
    video::Compressor* c = EntryCompressor(list_->currentIndex());
    if (!c)
        return false;
    // An empty state is not written, so a block stored earlier under this compressor stays in the
    // key.
    const std::vector<uint8_t> block = c->State();
    return !block.empty() && SaveCodecState(key_, c->Info().fourcc, block);
}

void CVideoCompressionDlg::OnConfigure()
{
    video::Compressor* c = EntryCompressor(list_->currentIndex());
    if (!c)
        return;
    // The stored settings are loaded first so that the box opens with them; if there are none, the
    // compressor keeps its present state.
    if (auto block = GetCodecState(key_, c->Info().fourcc))
        c->SetState(*block);
    RunOptionsBox(*c, this);
    // Kept whether or not this dialog is accepted later.
    KeepState();
}

void CVideoCompressionDlg::OnAbout()
{
    video::Compressor* c = EntryCompressor(list_->currentIndex());
    if (!c)
        return;
    const video::CompressorInfo& info = c->Info();
    ui::ShowMessage(this, QString::fromStdString(info.name),
                    QString::fromStdString(info.description + "\n" + video::FourCCText(info.fourcc) + " (" +
                                           info.driver + ")"));
}

void CVideoCompressionDlg::accept()
{
    video::Compressor* c = EntryCompressor(list_->currentIndex());
    if (!c) {
        // Only the handler changes here. Quality, interval and data rate keep their old values for
        // the next time a compressor is chosen.
        record_.handler = video::kDib;
        QDialog::accept();
        return;
    }
    record_.handler = c->Info().fourcc;
    // The bar is disabled for a compressor without quality, and the record's value is then left
    // alone.
    if (quality_->isEnabled()) {
        const int position = quality_->value();
        // Keeps -1 while the bar still stands on the default, so the record goes on following it.
        // With a default of 7500, -1 stays -1 at position 7500 but becomes 8000 at position 8000.
        if (!(record_.quality == -1 && position == c->Info().defaultQuality))
            record_.quality = position;
    }
    // A checked box with an empty or zero field also ends as 0, off.
    record_.keyFrameEvery = keyCheck_->isChecked() ? Number(keyEdit_) : 0;
    record_.dataRate = rateCheck_->isChecked() ? Number(rateEdit_) : 0;
    QDialog::accept();
}

} // namespace flickwell
