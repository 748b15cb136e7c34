/*
 * Lets the user pick a wave format in two steps, first a format tag and then one of that tag's
 * formats, and hands the pick back as bytes in the caller's vector. RunAudioSetup decodes the
 * stored bytes, runs the dialog and writes back only a choice that AcceptAudioFormatChoice passes.
 * AudioCodecDescription turns the same bytes into text and applies the same test before it names a
 * codec other than PCM.
 */
#include "AudioFormatDlg.h"

#include "AudioCodecs.h"
#include "HelpWindow.h"
#include "MessageBoxes.h"
#include "ProductInfo.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace flickwell {

using video::WaveFormat;

namespace {

// A codec that turns out unusable for writing movies, whatever it claims.
constexpr uint16_t kRefusedTag = 0x0042;

} // namespace

CAudioFormatDlg::CAudioFormatDlg(const WaveFormat& current, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Audio Format");
    tags_ = new QComboBox(this);
    attributes_ = new QComboBox(this);
    for (const auto& t : audio::FormatTags())
        tags_->addItem(QString::fromStdString(t.name), int(t.tag));
    int index = tags_->findData(int(current.formatTag));
    if (index < 0)
        index = 0;
    tags_->setCurrentIndex(index);
    // For a tag missing from the list findData gives -1 while index has become 0, so the two
    // differ and `current` is not put into another tag's list.
    FillAttributes(index == tags_->findData(int(current.formatTag)) ? &current : nullptr);
    // Connected after the first fill, because setCurrentIndex above could otherwise refill the
    // list without `current`. A tag change refills with no preselection, so a format that came
    // from outside the catalogue is gone after switching away and back.
    connect(tags_, &QComboBox::currentIndexChanged, this, [this] { FillAttributes(nullptr); });

    auto* form = new QFormLayout;
    form->addRow("&Format:", tags_);
    form->addRow("&Attributes:", attributes_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] { ShowHelp(this, "Audio Format"); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Rebuilds formats_ and the attribute box together. Entry i of the box must stay formats_[i],
// because Format() looks the choice up by index.
void CAudioFormatDlg::FillAttributes(const WaveFormat* select)
{
    attributes_->clear();
    formats_ = audio::FormatsOfTag(uint16_t(tags_->currentData().toInt()));
    int selected = 0;
    if (select) {
        const auto it = std::find(formats_.begin(), formats_.end(), *select);
        // An unlisted format goes to the front, which is why `selected` can stay 0.
        if (it == formats_.end())
            formats_.insert(formats_.begin(), *select);
        else
            selected = int(it - formats_.begin());
    }
    for (const WaveFormat& f : formats_)
        attributes_->addItem(QString::fromStdString(audio::FormatDetails(f)));
    attributes_->setCurrentIndex(formats_.empty() ? -1 : selected);
}

WaveFormat CAudioFormatDlg::Format() const
{
    // An empty list leaves the index at -1 and yields a default WaveFormat; RunAudioSetup takes
    // zero channels as no choice.
    const int i = attributes_->currentIndex();
    return i >= 0 && size_t(i) < formats_.size() ? formats_[size_t(i)] : WaveFormat{};
}

bool AcceptAudioFormatChoice(const WaveFormat& chosen)
{
    if (chosen.formatTag == audio::kTagPcm)
        return true;
    if (chosen.formatTag == kRefusedTag)
        return false;
    // Two conditions: a PCM form is suggested for this format, and exactly that form converts to
    // it.
    const auto pcm = audio::SuggestFormat(chosen, audio::kTagPcm);
    return pcm && audio::CanConvert(*pcm, chosen);
}

bool RunAudioSetup(QWidget* parent, std::vector<uint8_t>& aviAudioFmt)
{
    const auto current = WaveFormat::FromBytes(aviAudioFmt.data(), aviAudioFmt.size());
    // Bytes that do not decode start the chooser at 22050 Hz, mono, 16 bit.
    CAudioFormatDlg dlg(current ? *current : WaveFormat::Pcm(22050, 1, 16), parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const WaveFormat chosen = dlg.Format();
    if (chosen.channels == 0) {
        ui::ShowMessage(parent, ProductInfo().recorderName, "Unable to choose audio format", QMessageBox::Information);
        return false;
    }
    if (!AcceptAudioFormatChoice(chosen)) {
        ui::ShowMessage(parent, ProductInfo().recorderName,
                        "Unable to choose audio format.\r\nNote that some audio codecs may not allow this tool to use "
                        "them for compression.",
                        QMessageBox::Information);
        return false;
    }
    aviAudioFmt = chosen.Bytes();
    return true;
}

QString AudioCodecDescription(const std::vector<uint8_t>& aviAudioFmt)
{
    const auto f = WaveFormat::FromBytes(aviAudioFmt.data(), aviAudioFmt.size());
    if (!f)
        return "Audio Codec:\tUnknown\r\nAudio Format:\tUnknown";
    QString codec = "Unknown";
    if (f->formatTag == audio::kTagPcm)
        codec = "PCM (uncompressed audio)";
    else if (AcceptAudioFormatChoice(*f))
        codec = QString::fromStdString(audio::FormatTagName(f->formatTag));
    QString format = QString("%1Hz").arg(f->samplesPerSec);
    if (f->bitsPerSample != 0)
        format += QString(", %1 Bit").arg(f->bitsPerSample);
    // Counted in thousands of bytes and never shown as 0: 44100 bytes per second gives 44KB/s, 800
    // gives 1KB/s.
    format += QString(", %1, %2KB/s").arg(f->channels == 1 ? "mono" : "stereo").arg(std::max<uint32_t>(1, f->avgBytesPerSec / 1000));
    return "Audio Codec:\t" + codec + "\r\nAudio Format:\t" + format;
}

} // namespace flickwell
