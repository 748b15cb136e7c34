// CPntTextFmtBar: the small "Text Tool" window the paint control shows
// while its Add Text tool is active. The user types the text into it and
// picks the alignment, bold, italic, underline and the font; every change
// goes to the paint control at once, which renders the pending text again.
// The font and the alignment are kept in the profile between runs.
#pragma once

#include "PntDlg.h"
#include "PntFont.h"

#include <QPointer>

#include <array>

class QPushButton;
class QTextEdit;

namespace controls {

class CPntCtrl;

class CPntTextFmtBar : public CPntDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 28104;
    static constexpr const char* kSection = "Text Tool";

    explicit CPntTextFmtBar(CPntCtrl* ctrl, QWidget* parent = nullptr);

    bool Create(CPntCtrl* ctrl);
    void Show(CPntCtrl* ctrl);
    void Hide();
    bool IsShown() const;
    void ClearText();
    void Cut();
    void Copy();
    void Paste();
    bool CanPaste() const;
    void FocusEdit();

    bool SetAlignment(int alignment);
    int GetAlignment() const { return alignment_; }
    void UpdateFont(const LogFont& font, bool apply);
    bool LoadFont();
    bool SaveFont();
    void LoadAlignment();
    bool SaveAlignment();

    // The edit box of an alignment (0 left, 1 centre, 2 right), and the
    // visible one.
    QTextEdit* Edit(int alignment) const { return edits_[size_t(alignment)]; }
    QTextEdit* VisibleEdit() const { return edits_[size_t(alignment_)]; }
    QPushButton* Button(int id) const;
    // Refreshes the six buttons' states from the paint control.
    void UpdateButtons();
    // "Font...": the font dialog, answered by a test through this hook.
    void OnFont();

protected:
    bool OnInitDialog() override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Runs the font dialog on `font`; false when cancelled.
    virtual bool RunFontDialog(QFont& font);

private:
    void OnTextChanged(int alignment);
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnClose();
    void LoadBitmaps();

    std::array<QTextEdit*, 3> edits_{};
    std::array<QPushButton*, 6> buttons_{};
    QPushButton* fontButton_ = nullptr;
    QString captionBase_ = "Text Tool";
    QPointer<CPntCtrl> ctrl_;
    int alignment_ = 0;
    bool hidden_ = true;
    bool created_ = false;
    bool copying_ = false;
    bool forwarding_ = false;
};

} // namespace controls
