// "Technical Support": how to reach the maker, and a diagnostics report of the
// system, its devices, the compressors and every stored option, to copy or
// save. The report names only paths inside the user's own folders.
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QPlainTextEdit;

namespace registry {
class Key;
}

namespace flickwell {

class CHyperLink;

// What the report says about the machine; tests fill it in by hand.
struct DiagnosticsSystem {
    QString systemName;       // "Debian GNU/Linux 12 (bookworm), Linux 6.1.0"
    QString displayDriver;    // the window system's platform
    int originX = 0, originY = 0, width = 0, height = 0;
    int depth = 0;            // bits per pixel; 0 when unknown
    QStringList waveOutDevices, waveInDevices;
    unsigned codecsMajor = 0, codecsMinor = 0; // the audio compressors' library
    QStringList codecs;       // one line each, without the line end
    QStringList ownFolders;   // paths under these may be shown
    static DiagnosticsSystem Current();
};

// The whole report; lines end in "\r\n".
QString DiagnosticsReport(const registry::Key& key, const DiagnosticsSystem& system);
// A stored value as the report shows it: paths outside `ownFolders` hidden.
QString ShownSettingValue(const QString& value, const QStringList& ownFolders);

class CTechSupportDlg : public QDialog {
    Q_OBJECT
public:
    CTechSupportDlg(const registry::Key& key, QWidget* parent = nullptr);

    const QString& Report() const { return report_; }
    QPlainTextEdit* ReportBox() const { return text_; }
    CHyperLink* MailLink() const { return mail_; }
    CHyperLink* WebLink() const { return web_; }
    // Where the save messages go; by default a message box.
    void SetMessageSink(std::function<void(const QString&)> sink) { say_ = std::move(sink); }

    // Writes the report to `path` as it is; says why when it cannot.
    bool SaveReport(const QString& path);

public slots:
    void OnCopy();
    void OnSave();

private:
    QString report_;
    QPlainTextEdit* text_;
    CHyperLink *mail_, *web_;
    std::function<void(const QString&)> say_;
};

} // namespace flickwell
