// CVlrCatManager: the recorder's library bar. It shows the recorder's own
// view, edits item icons in the Icon Editor, accepts only shapes for pasting
// and dropping, and makes the new object libraries that the recorder asks a
// name for through their first item. Window thread only.
#pragma once

#include "CatManager.h"

#include <functional>

namespace controls {
class CPntIconEditDlg;
}

namespace flickwell {

class CMyCatWnd;

class CVlrCatManager : public controls::CCatManager {
    Q_OBJECT
public:
    explicit CVlrCatManager(QWidget* parent = nullptr);

    bool CanEditIcon() const override { return true; }
    bool EditItemIcon(controls::CCatalogue* library, int index, int size) override;
    bool CanPaste(const QMimeData& data) const override;
    bool OnCommand(int id) override;

    // A new "My shapes" library at `path` (no file until its first save) at
    // index 1, after closing every library that was never saved.
    void CreateObjectLibrary(const std::string& path);
    CMyCatWnd* View() const;

    // Runs the Icon Editor; replaceable by tests.
    std::function<bool(controls::CPntIconEditDlg&)> runIconEditor;
};

} // namespace flickwell
