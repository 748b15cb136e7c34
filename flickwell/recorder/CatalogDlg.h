// CCatalogDlg: "Inkpane", the recorder's annotation window. A modeless
// window that holds the library bar with the recorder's view: the layout
// library first, the object libraries after it. At every start it opens the
// libraries of the last run, or the default ones of the per-user library
// folder; the main window stores the open ones back when it closes.
#pragma once

#include "VlrCatManager.h"

#include <QDialog>

#include <functional>
#include <string>

namespace flickwell {

class CMyCatWnd;
class CRecorderSettings;

class CCatalogDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kLayoutFile = "Layouts.vlrl";
    static constexpr const char* kShapesFile = "My shapes.vlro";
    static constexpr const char* kExamplesFile = "Examples.vlro";

    explicit CCatalogDlg(QWidget* parent = nullptr);
    ~CCatalogDlg() override;

    // False when the library bar could not make its view: the recorder then
    // goes on without the window.
    bool Created() const { return created_; }
    CVlrCatManager& Manager() { return *manager_; }
    CMyCatWnd* View() const { return manager_->View(); }

    // Opens the stored libraries, or the defaults of `folder` (ending in a
    // separator; empty when it could not be made: nothing is opened).
    // Libraries that exist but cannot be read are named in a message unless
    // `quiet` (a hidden start asks nothing).
    void LoadLibraries(const std::string& folder, const CRecorderSettings& settings, bool quiet = false);
    // Where LoadLibraries' message goes; by default a message box.
    std::function<void(const std::string&)> tell;
    // The paths of the open libraries into the settings record.
    void StoreLibraries(CRecorderSettings& settings) const;

signals:
    // The user closed the window; the main window hides it.
    void Closed();

public slots:
    // Escape does not put the window away; only its close box does.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CVlrCatManager* manager_;
    bool created_ = false;
};

} // namespace flickwell
