// CNSFlexDialog: the base of the component set's resizable dialogs. A
// derived dialog registers its controls with a factor for each edge; the
// base moves them all from their recorded rectangles by the dialog's growth
// (never shrinking below the size it opened at) and runs the Apply and OK
// protocol through a virtual apply hook.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QRect>

#include <vector>

class QAbstractButton;

namespace controls {

// How a pair of edges follows a change of the dialog's extent: the leading
// (left or top) and trailing (right or bottom) edges move by these factors
// times the growth.
struct CNSFlexConstraint {
    float leading = 0.0f;
    float trailing = 0.0f;
};
using CNSFlexXConstraint = CNSFlexConstraint;
using CNSFlexYConstraint = CNSFlexConstraint;

inline constexpr CNSFlexXConstraint NSFlexXFixed{0.0f, 0.0f};
inline constexpr CNSFlexXConstraint NSFlexXMove{1.0f, 1.0f};
inline constexpr CNSFlexXConstraint NSFlexXStretch{0.0f, 1.0f};
inline constexpr CNSFlexYConstraint NSFlexYFixed{0.0f, 0.0f};
inline constexpr CNSFlexYConstraint NSFlexYMove{1.0f, 1.0f};
inline constexpr CNSFlexYConstraint NSFlexYStretch{0.0f, 1.0f};

// The controls of one dialog and their recorded rectangles.
class CNSFlexLayout {
public:
    void SetReferenceSize(int cx, int cy)
    {
        refWidth_ = cx;
        refHeight_ = cy;
    }
    void Add(QWidget* control, const CNSFlexXConstraint& x, const CNSFlexYConstraint& y);
    // Moves every control for a client area of cx × cy.
    void Apply(int cx, int cy);
    bool Recorded() const { return recorded_; }

private:
    struct Item {
        QPointer<QWidget> control;
        QRect rect;
        CNSFlexXConstraint x;
        CNSFlexYConstraint y;
    };
    bool RecordRects();

    int refWidth_ = 0, refHeight_ = 0;
    std::vector<Item> items_;
    bool recorded_ = false;
};

class CNSFlexDialog : public QDialog {
    Q_OBJECT
public:
    explicit CNSFlexDialog(QWidget* parent = nullptr, int applyData = 0);

    // Registers a control (a child of the dialog) with its two constraints.
    void AddControl(QWidget* control, const CNSFlexXConstraint& x, const CNSFlexYConstraint& y);
    // The Apply button: enabled while there are changes to apply.
    void SetApplyButton(QAbstractButton* button);
    void SetModified(bool modified);
    bool IsModified() const { return modified_; }
    int GetApplyData() const { return applyData_; }
    virtual void SetApplyData(int data) { applyData_ = data; }

    // Commits the dialog's data; false keeps the dialog open.
    virtual bool ApplyChanges(int applyData);
    // Reads the controls into the dialog's data; false when a value is
    // refused (the derived dialog has said why and put the focus there).
    virtual bool UpdateData(bool save);

    QSize MinimumTrackSize() const { return minimumTrack_; }

public slots:
    void OnApply();
    // OK: exchange, apply, close.
    void accept() override;

protected:
    // Records the opening size as the minimum and the reference; the
    // derived dialog calls it when its controls are in place.
    virtual bool OnInitDialog();
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CNSFlexLayout layout_;
    QSize minimumTrack_;
    bool modified_ = false;
    bool initialised_ = false;
    int applyData_ = 0;
    QPointer<QAbstractButton> applyButton_;
};

} // namespace controls
