// CPntToolBar: the tool bar of the paint dialogs, bound to one paint
// control. Its buttons run the control's edit commands and choose its tool;
// two drop-downs set the eraser and line widths and two colour pickers the
// foreground and transparency colours. It follows the control's state on
// every idle pass and every notification of the control.
#pragma once

#include "ColourPicker.h"
#include "CoolCombo.h"
#include "FlatDraw.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QGridLayout;
class QToolButton;

namespace controls {

class CPntCtrl;

class CPntToolBar : public QWidget, public CoolComboOwner {
    Q_OBJECT
public:
    static constexpr int kFirstCommand = 52768;
    static constexpr int kLastCommand = 52797;
    static constexpr int kEraserWidth = 52786, kLineWidth = 52787, kForeground = 52795, kTransparency = 52796;

    struct Tool {
        int command; // 0: a separator
        const char* name;
    };
    static const Tool kTools[29];
    static constexpr int kLineWidths[5] = {1, 2, 3, 4, 5};
    static constexpr int kEraserWidths[4] = {4, 6, 8, 10};

    explicit CPntToolBar(QWidget* parent = nullptr);
    ~CPntToolBar() override;

    // Before creation: leaves out Magnify, Size to fit window and Resize.
    void SetCompact(bool compact) { compact_ = compact; }
    bool IsCompact() const { return compact_; }
    bool Create(QWidget* parent, CPntCtrl* ctrl, int id = 28133, bool gripper = false);
    CPntCtrl* PaintCtrl() const { return ctrl_; }

    // Brings every button and embedded control in step with the control.
    void OnUpdateCmdUI();
    void SetFlatControls(bool flat);

    // The tool tip of a command, "" outside the bar's range.
    static QString ToolTipText(int command);
    // A command as the button would run it.
    void OnTool(int command);
    QToolButton* Button(int command) const;
    CCoolCombo* EraserCombo() const { return eraser_; }
    CCoolCombo* LineCombo() const { return line_; }
    CColourPicker* ForePicker() const { return fore_; }
    CColourPicker* TransparencyPicker() const { return transparency_; }

    intptr_t OnCoolComboNotify(const NMCOOLCOMBO& nm) override;

    // The picture of a tool row (16 × 15).
    static QPixmap ToolImage(int row);

protected:
    void changeEvent(QEvent* event) override;

private:
    bool CreateControls();
    void UpdateTool(QToolButton* button, int command);

    QPointer<CPntCtrl> ctrl_;
    bool compact_ = false;
    bool gripper_ = true;
    int lastColourCount_ = 0;
    QGridLayout* grid_ = nullptr;
    std::vector<QToolButton*> buttons_;
    CCoolCombo* eraser_ = nullptr;
    CCoolCombo* line_ = nullptr;
    CColourPicker* fore_ = nullptr;
    CColourPicker* transparency_ = nullptr;
    bool created_ = false;
};

} // namespace controls
