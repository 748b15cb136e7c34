// CCoolCombo: a split tool button: a face showing the current value's
// picture (or a fixed button picture) and a narrow drop-down arrow that
// opens a CCoolComboPopup. The combo keeps the selection and passes every
// popup event on to its owner; a click on the face steps to the next item.
// Keyboard: Space or Enter on the face clicks it, Alt+Down or F4 drops the
// popup down.
#pragma once

#include "CoolComboPopup.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace controls {

class CCoolCombo : public QWidget, public CoolComboOwner {
    Q_OBJECT
public:
    explicit CCoolCombo(QWidget* parent = nullptr, unsigned id = 0);
    ~CCoolCombo() override;

    unsigned ControlId() const { return id_; }
    void SetControlId(unsigned id) { id_ = id; }
    // Receiver of the notifications; without one they are only signalled.
    void SetOwner(CoolComboOwner* owner) { owner_ = owner; }

    void SetCurSel(int n);
    int GetCurSel() const { return curSel_; }
    void SetFlat(bool flat);
    void SetText(const QString& text) { text_ = text; }
    void SetExtras(const QStringList& extras) { extras_ = extras; }
    void SetColumns(int columns) { columns_ = std::max(1, columns); }
    void SetItemCount(int items) { items_ = items; }
    int GetItemCount() const { return items_; }
    void SetTitle(const QString& title) { title_ = title; }
    void SetTearOff(bool tearOff) { tearOff_ = tearOff; }
    void ShowSelImage(bool show) { showSelImage_ = show; }

    // Item images: the item count becomes the image count (an empty list
    // leaves the count and drops the images).
    void SetItemImages(const std::vector<QPixmap>& images);
    // From a strip of images `width` pixels wide; `mask` is transparent.
    bool SetItemImages(const QPixmap& strip, int width, const QColor& mask);
    void SetButtonImage(const QPixmap& image) { button_ = image; }
    // Image `index` of a strip; false (picture unchanged) out of range.
    bool SetButtonImage(const QPixmap& strip, int width, const QColor& mask, int index);
    const QPixmap& ButtonImage() const { return button_; }

    bool SetItemCommands(const std::vector<int32_t>& ids);

    virtual void DropDown();
    virtual void CloseUp();
    void Redraw();
    CCoolComboPopup* Popup() const { return popup_; }
    bool IsDropped() const { return dropped_; }

    // Asks the owner (CCN_QUERYSTATE) whether the control is enabled:
    // negative disables, 0 disables when `disableIfUnanswered`, 1 enables,
    // 2 enables with the indeterminate selection.
    void UpdateState(bool disableIfUnanswered);

    QRect FaceRect() const { return face_; }
    QRect ArrowRect() const { return arrow_; }

    // Sends a notification to the owner; its answer, 0 without one.
    intptr_t NotifyOwner(int code, uint32_t data);
    intptr_t OnCoolComboNotify(const NMCOOLCOMBO& nm) override;

signals:
    void Notified(int code, quint32 data);

protected:
    virtual void DrawFace(QPainter& p, const QRect& fill);
    virtual void OnFaceClick();
    virtual void DrawItem(QPainter& p);
    virtual intptr_t OnPopupOpened();
    virtual intptr_t OnPopupClosed();
    virtual intptr_t OnItemChosen(int item);
    virtual intptr_t OnTextChosen();
    virtual intptr_t OnExtraChosen(int k);
    virtual intptr_t OnPopupCancelled();
    virtual intptr_t OnHover(int item);
    virtual intptr_t OnTornOff();

    // Sends a notification to the combo itself, as the popup does.
    void ChooseItself(int code, uint32_t data);
    bool CommandEnabled() const;
    void LayoutParts();
    CCoolComboPopup::Params PopupParams() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

    unsigned id_ = 0;
    CoolComboOwner* owner_ = nullptr;
    int curSel_ = kSelIndeterminate;
    bool tearOff_ = true;
    QString text_;
    QStringList extras_;
    int items_ = 20;
    int columns_ = 8;
    bool hot_ = false;
    bool facePressed_ = false;
    bool faceTracking_ = false;
    bool dropped_ = false;
    QRect arrow_, face_;
    std::vector<QPixmap> itemImages_;
    QPixmap button_;
    QString title_;
    bool flat_ = true;
    bool closeOnUp_ = false;
    std::vector<int32_t> commands_;
    bool showSelImage_ = false;
    QPointer<CCoolComboPopup> popup_;
};

} // namespace controls
