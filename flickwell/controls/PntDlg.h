// CPntDlg: the base of the paint component's dialogs. It keeps each
// dialog's last screen placement in the application's profile, under a
// section named after its template, and puts the dialog back there when it
// opens; a placement that is missing or does not fit the work area centres
// the dialog over its owner instead.
#pragma once

#include "NSFlexDialog.h"

#include <memory>
#include <string>

namespace registry {
class Key;
}

namespace controls {

// The application's profile, where the paint dialogs and the text bar keep
// their values. The program sets it once at start; without one nothing is
// kept between openings.
void SetPaintProfile(std::shared_ptr<registry::Key> key);
registry::Key* PaintProfile();
// Writes the profile to its file (a no-op without one).
void SavePaintProfile();

class CPntDlg : public CNSFlexDialog {
    Q_OBJECT
public:
    CPntDlg(int templateId, QWidget* parent = nullptr);

    int TemplateId() const { return templateId_; }
    // "PaintDlg:" and the template number.
    std::string Section() const;

    virtual bool SavePlacement();
    virtual bool RestorePlacement();

protected:
    bool OnInitDialog() override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CentreOverOwner();

    int templateId_;
    // Set while RestorePlacement moves the window, so that the half-applied
    // placement is not written back in between.
    bool restoring_ = false;
    bool placed_ = false;
};

} // namespace controls
