// CCoolComboPopup: the window a drop-down combo opens under itself: a grid
// of image items, an optional text item above it, extra text items below,
// and a tear-off bar that turns the popup into a floating tool window. The
// highlight follows the mouse and the arrow keys; every event is reported
// to the owner, and a dropped popup closes (and deletes itself) once it has
// reported a choice or a cancel.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;

namespace controls {

// Selection values shared with the combo.
constexpr int kSelIndeterminate = -3;
constexpr int kSelText = -2;
constexpr int kSelNone = -1;
constexpr int kSelExtra = 1000;

// Notification codes of the popup and the combo.
constexpr int CCN_HOVER = 1975;
constexpr int CCN_OPENED = 1976;
constexpr int CCN_CLOSED = 1977;
constexpr int CCN_SELECT = 1978;
constexpr int CCN_CANCEL = 1979;
constexpr int CCN_SELECTTEXT = 1980;
constexpr int CCN_SELECTEXTRA = 1981;
constexpr int CCN_TEAROFF = 1982;
constexpr int CCN_QUERYSTATE = 1984;
constexpr int CCN_CUSTOMCOLOURS = 1985;

struct NMCOOLCOMBO {
    QWidget* from = nullptr; // the sending window
    unsigned id = 0;         // its control identifier
    int code = 0;
    QObject* object = nullptr; // the sending object
    uint32_t data = 0;
};

// The receiver of a popup's or a combo's notifications; the answer is the
// notification's result (0 when not handled).
class CoolComboOwner {
public:
    virtual ~CoolComboOwner() = default;
    virtual intptr_t OnCoolComboNotify(const NMCOOLCOMBO& nm) = 0;
};

// Commands that popup items may carry are the main window's actions, found
// by command identifier through this lookup (installed by the program).
using CommandLookup = std::function<QAction*(unsigned id)>;
void SetCommandLookup(CommandLookup lookup);
QAction* FindCommand(unsigned id);

// Where the arrow keys move the highlight in a grid of `items` in `columns`
// with an optional text item and `extras` extra items. `key` is a Qt key.
int NextHotItem(int hot, int key, int items, int columns, bool hasText, int extras);

class CCoolComboPopup : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QPoint at;                  // screen position of the top-left corner
        QWidget* ownerWindow = nullptr; // the combo: positions, flips and owns
        CoolComboOwner* owner = nullptr;
        unsigned id = 1;
        int items = 0;
        int selection = kSelNone;
        int columns = 8;
        bool tearOff = false;
        QString text;               // empty: no text item
        QStringList extras;
        std::vector<QPixmap> images; // one per item (optional)
        QStringList tips;
        QString title;
        std::vector<int32_t> commands; // 0 separator, -1 none, else a command
        bool flipAbove = true;
    };

    CCoolComboPopup();
    ~CCoolComboPopup() override;

    void InitPopup();
    // Creates and shows the window; false when it cannot be made.
    virtual bool CreatePopup(const Params& params);

    void SetCurSel(int n);
    int GetCurSel() const { return selected_; }
    int HotItem() const { return hot_; }
    bool IsTornOff() const { return tornOff_; }
    // Picks (hot item) or cancels as the mouse and keys do.
    void Choose();
    void Cancel();
    // Tears the popup off into a floating window.
    void TearOff();
    // The owner is going away: report nothing more to it.
    void DetachOwner();
    // Moves the highlight (and reports a hover over a grid item).
    void ChangeHot(int n);

    // Client-area parts, for drawing and for tests.
    QRect TearOffRect() const { return rcTearOff_; }
    QRect TextRect() const { return rcText_; }
    QRect GridRect() const { return rcGrid_; }
    QRect ExtrasRect() const { return rcExtras_; }
    QRect ItemRect(int item) const;
    QSize CellSize() const { return cell_; }

protected:
    // Result handlers, each reporting one notification to the owner.
    virtual void OnOpened();
    virtual void OnClosed();
    virtual void OnSelectText();
    virtual void OnSelectExtra(int k);
    virtual void OnSelectItem(int i);
    virtual void OnCancel();
    virtual void OnHover(int i);
    virtual QSize CalcItemSize();
    virtual void DrawItemContent(QPainter& p, int item, const QRect& r);

    intptr_t Notify(int code, uint32_t data);
    bool IsItemEnabled(int item) const;
    void Layout();
    void BuildTooltips();
    int ItemAt(const QPoint& pt) const;
    void DrawItem(QPainter& p, int item);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;

    int items_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    QSize cell_;
    QSize edge_{2, 2};
    int hot_ = kSelNone;
    int selected_ = kSelNone;
    bool tearOffShown_ = false;
    bool tearArmed_ = false;
    bool pressed_ = false;
    QString text_;
    QStringList extras_;
    QStringList tips_;
    QStringList itemTexts_;
    QStringList prompts_;
    QRect rcTearOff_, rcText_, rcGrid_, rcSeparator_, rcExtras_;
    QFont font_;
    CoolComboOwner* owner_ = nullptr;
    QPointer<QWidget> ownerWindow_;
    bool ownerWindowGiven_ = false;
    std::vector<QPixmap> images_;
    QSize imageSize_;
    unsigned id_ = 0;
    bool recreating_ = false;
    bool ended_ = false;
    bool tornOff_ = false;
    bool closedReported_ = false;
    QString title_;
    std::vector<int32_t> commands_;
    QString tearOffTip_;
    bool flipAbove_ = true;
};

} // namespace controls
