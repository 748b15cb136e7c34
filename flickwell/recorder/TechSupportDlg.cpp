/*
 * Collects facts about the machine and the stored settings into one text report, and offers it for
 * reading, copying and saving. DiagnosticsSystem::Current queries the system, and
 * DiagnosticsReport turns that record and the settings store into text without querying the
 * machine itself, so a record filled by hand works as well. The dialog builds the report once, in
 * its constructor; the box, the clipboard and the file all show that same snapshot. Setting values
 * pass through ShownSettingValue unless they are printed as numbers, so that absolute paths
 * outside the user's folders are replaced.
 */
#include "TechSupportDlg.h"

#include "AudioCodecs.h"
#include "Compressors.h"
#include "HyperLink.h"
#include "MessageBoxes.h"
#include "ProductInfo.h"
#include "Registry.h"
#include "RecorderSettings.h"
#include "Shell.h"
#include "WaveInDevice.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QVBoxLayout>


namespace flickwell {

namespace {

// Common depths get their customary colour count; others, such as 32, read "32 bit".
QString ColoursText(int depth)
{
    switch (depth) {
    case 1: return "2";
    case 4: return "16";
    case 8: return "256";
    case 16: return "65K";
    case 24: return "16.7M";
    default: return QString("%1 bit").arg(depth);
    }
}

// The first character sits in the lowest byte: 0x47504A4D gives "MJPG".
QString FourCCText(uint32_t code)
{
    QString s;
    for (int i = 0; i < 4; ++i)
        s += QChar(char((code >> (8 * i)) & 0xFF));
    return s;
}

QString Hex(uint32_t v)
{
    // Zero is written without the prefix; 255 becomes 0xff.
    return v == 0 ? QString("0") : "0x" + QString::number(v, 16);
}

// True when the path is one of the folders or lies below one.
bool Inside(const QString& path, const QStringList& folders)
{
    // Cleaning resolves ".." in the text first, so "/data/u/../x" is judged as "/data/x".
    const QString clean = QDir::cleanPath(path);
    for (const QString& f : folders) {
        const QString root = QDir::cleanPath(f);
        // The added "/" keeps "/data/take2" from counting as inside "/data/take". An empty root
        // must be skipped, because its prefix would be "/" and match every absolute path.
        if (!root.isEmpty() && root != "/" && (clean == root || clean.startsWith(root + "/")))
            return true;
    }
    return false;
}

} // namespace

DiagnosticsSystem DiagnosticsSystem::Current()
{
    DiagnosticsSystem s;
    s.systemName = QSysInfo::prettyProductName() + ", " + QSysInfo::kernelType() + " " + QSysInfo::kernelVersion();
    s.displayDriver = QGuiApplication::platformName();
    // Without a screen the sizes stay 0, and so does the depth, which makes the report leave out
    // the colours line.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The area of all screens of the virtual desktop together, so the origin can be negative
        // when a screen lies left of or above the primary one.
        const QRect r = screen->virtualGeometry();
        s.originX = r.x(), s.originY = r.y(), s.width = r.width(), s.height = r.height();
        s.depth = screen->depth();
    }
    for (const std::string& d : audio::WaveOutDevices())
        s.waveOutDevices << QString::fromStdString(d);
    for (const std::string& d : audio::WaveInDevices())
        s.waveInDevices << QString::fromStdString(d);
    audio::CodecsVersion(s.codecsMajor, s.codecsMinor);
    // All four texts go into one arg() call, which fills the places in a single pass; with chained
    // calls a "%2" inside a compressor's name would be taken for a place.
    for (const video::CompressorInfo& c : video::ListCompressors())
        s.codecs << QString("vidc.%1 %2\t%3\t%4")
                        .arg(FourCCText(c.fourcc), QString::fromStdString(c.name),
                             QString::fromStdString(c.description), QString::fromStdString(c.driver));
    // The tag is decimal and padded to four digits: 85 is shown as audc.0085.
    for (const audio::FormatTagInfo& t : audio::FormatTags())
        s.codecs << QString("audc.%1 %2").arg(t.tag, 4, 10, QChar('0')).arg(QString::fromStdString(t.name));
    // The folders whose paths the report may print: home, configuration, user data and temporary
    // files. Adding one here makes the settings that point into it visible.
    s.ownFolders << QDir::homePath() << QString::fromStdString(registry::ConfigHome().string())
                 << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                 << QString::fromStdString(shell::UserTempFolder());
    return s;
}

QString ShownSettingValue(const QString& value, const QStringList& ownFolders)
{
    // Lists keep their entries between asterisks; each entry is judged alone.
    QStringList parts = value.split('*');
    for (QString& part : parts)
        if (part.startsWith('/') && !Inside(part, ownFolders))
            part = "<not shown>";
    // split() keeps empty entries, so the joined text has as many entries, in the same places, as
    // the stored one.
    return parts.join('*');
}

QString DiagnosticsReport(const registry::Key& key, const DiagnosticsSystem& sys)
{
    const QString n = ProductInfo().recorderName;
    QString r;
    // Each line of the report goes through here, which keeps the line ends uniform.
    auto line = [&r](const QString& text) { r += text + "\r\n"; };
    line("=== " + n + " " + ProductInfo().version + " Diagnostics ===");
    line("");
    line("System Information:");
    line(sys.systemName);
    if (!sys.displayDriver.isEmpty())
        line("Display Driver: " + sys.displayDriver);
    line(QString("Display Origin: %1,%2").arg(sys.originX).arg(sys.originY));
    line(QString("Display Width: %1").arg(sys.width));
    line(QString("Display Height: %1").arg(sys.height));
    if (sys.depth > 0)
        line("Display Colors: " + ColoursText(sys.depth));
    line(QString("WaveOut Devices: %1").arg(sys.waveOutDevices.size()));
    for (const QString& d : sys.waveOutDevices)
        line("WaveOut Driver: " + d);
    line(QString("WaveIn Devices: %1").arg(sys.waveInDevices.size()));
    for (const QString& d : sys.waveInDevices)
        line("WaveIn Driver: " + d);
    // The minor number takes two digits, so 4 and 7 read 4.07.
    line(QString("ACM version %1.%2").arg(sys.codecsMajor).arg(sys.codecsMinor, 2, 10, QChar('0')));
    line("Codecs:");
    for (const QString& c : sys.codecs)
        line(c);
    line("");
    line(n + " Settings:");
    const registry::IniFile& store = key.Store();
    // One line for each stored value, in the order the store lists the names.
    for (const std::string& name : store.ValueNames(kSettingsSection)) {
        const QString qname = QString::fromStdString(name);
        // The one setting read as binary; its fields are printed as six hex numbers.
        if (name == "AviAudioFmt") {
            const auto f = key.ReadBinary(kSettingsSection, name);
            // Checked before the fixed offsets below are read; a missing or short value gets a
            // line of its own and the loop goes on.
            if (!f || f->size() < 18) {
                line(qname + "=Bad Data Type");
                continue;
            }
            // The bytes are put together low byte first, whatever the machine's own order: 0x44
            // 0xAC gives 0xac44. The result is unsigned, so u32 can shift the upper half by 16
            // without touching a sign bit.
            auto u16 = [&](size_t at) { return uint32_t((*f)[at] | (*f)[at + 1] << 8); };
            auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
            line(qname + "=" + QStringList{Hex(u16(0)), Hex(u16(2)), Hex(u32(4)), Hex(u32(8)), Hex(u16(12)), Hex(u16(14))}.join(' '));
            continue;
        }
        const std::string raw = store.Read(kSettingsSection, name).value_or("");
        // Numbers that fit 32 bits, signed or unsigned, are printed in hex, negative ones as their
        // two's complement: -1 gives 0xffffffff. Anything beyond, such as 5000000000, is printed
        // as text.
        if (const auto number = registry::ParseDecimal(raw); number && *number >= INT32_MIN && *number <= UINT32_MAX)
            line(qname + "=" + Hex(uint32_t(*number)));
        else
            line(qname + "=" + ShownSettingValue(QString::fromStdString(raw), sys.ownFolders));
    }
    line("");
    line("=== End of " + n + " Diagnostics ===");
    return r;
}

// The key is used only while the constructor runs and isn't kept; settings changed later don't
// appear until the dialog is built anew.
CTechSupportDlg::CTechSupportDlg(const registry::Key& key, QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Technical Support");
    const CProductInfo& info = ProductInfo();
    auto* intro = new QLabel(QString("For help with %1, write to the support address below or visit the web site. "
                                     "Please include the diagnostic information: it tells the support team about "
                                     "your system and your settings.")
                                 .arg(info.recorderName),
                             this);
    intro->setWordWrap(true);
    mail_ = new CHyperLink(info.supportAddress, this);
    mail_->SetAddress("mailto:" + info.supportAddress);
    web_ = new CHyperLink(info.productWebAddress, this);
    web_->SetAddress(info.productWebAddress);

    // Listing devices and compressors can take a moment. Override cursors stack in Qt, so this
    // call needs its matching restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    report_ = DiagnosticsReport(key, DiagnosticsSystem::Current());
    QApplication::restoreOverrideCursor();

    auto* group = new QGroupBox("Diagnostic Information", this);
    auto* gl = new QVBoxLayout(group);
    text_ = new QPlainTextEdit(group);
    text_->setReadOnly(true);
    // Keeps each report line on one row; long codec lines scroll sideways instead.
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The box gets a copy with plain "\n"; report_ keeps "\r\n" for the clipboard and the file.
    text_->setPlainText(QString(report_).replace("\r\n", "\n"));
    text_->setMinimumSize(460, 240);
    auto* copy = new QPushButton("Copy To Clipboard", group);
    auto* save = new QPushButton("Save To File...", group);
    connect(copy, &QPushButton::clicked, this, &CTechSupportDlg::OnCopy);
    connect(save, &QPushButton::clicked, this, &CTechSupportDlg::OnSave);
    auto* row = new QHBoxLayout;
    row->addWidget(copy);
    row->addWidget(save);
    row->addStretch(1);
    gl->addWidget(text_);
    gl->addLayout(row);

    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(ok, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* links = new QHBoxLayout;
    links->addWidget(new QLabel("E-mail:", this));
    links->addWidget(mail_);
    links->addSpacing(16);
    links->addWidget(new QLabel("Web:", this));
    links->addWidget(web_);
    links->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(links);
    layout->addWidget(group);
    layout->addWidget(ok);
    // The default sink, a message box over this dialog; SetMessageSink replaces it.
    say_ = [this](const QString& text) { ui::ShowMessage(this, ProductInfo().recorderName, text); };
}

void CTechSupportDlg::OnCopy()
{
    // The selection only shows the user what was taken; the clipboard gets report_ itself, not the
    // text of the box.
    text_->selectAll();
    text_->ensureCursorVisible();
    QApplication::clipboard()->setText(report_);
}

bool CTechSupportDlg::SaveReport(const QString& path)
{
    QFile file(path);
    // Opened without the Text flag, so the "\r\n" line ends reach the file unchanged. A file
    // already there is emptied.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        say_(QString("Can't open file %1, error = %2\n").arg(path).arg(int(file.error())));
        return false;
    }
    const QByteArray bytes = report_.toUtf8();
    // write() may only fill QFile's buffer, so flush() is needed for an error such as a full disk
    // to show here while it can still be reported.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        say_(QString("Can't open file %1, error = %2\n").arg(path).arg(int(file.error())));
        return false;
    }
    return true;
}

void CTechSupportDlg::OnSave()
{
    QFileDialog dialog(this, "Save Diagnostics As", QString(), "*.txt");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile("VlrDiag.txt");
    // Added when the user types a name without an extension.
    dialog.setDefaultSuffix("txt");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The result can be dropped, since SaveReport has already told the user of a failure.
    SaveReport(dialog.selectedFiles().front());
}

} // namespace flickwell
