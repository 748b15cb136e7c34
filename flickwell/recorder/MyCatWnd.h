// CMyCatWnd: the recorder's library view. Beside the item view's own
// commands it imports pictures as shapes, draws new shapes and edits them in
// the Edit Image dialog, places shapes and layouts on the screen as floating
// windows (double-click, or drag an item out of the view), and saves the open
// floating windows as a layout. Window thread only.
#pragma once

#include "CatWnd.h"
#include "FloatWnd.h"
#include "LayoutObject.h"
#include "ShapeObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace controls {
class CPntBitmapEditDlg;
}

namespace flickwell {

class CNewObjectDlg;

// The settings that carry from one shape editing to the next.
class CMyCatWnd;

struct ShapeEditorState {
    CMyCatWnd* owner = nullptr;
    controls::COLORREF colour = 0;
    controls::COLORREF transparent = 0xFFFFFFFF;
    int lineWidth = 2, eraserWidth = 2;
    int width = 120, height = 160; // of the last new object
    int bitCount = 24;

    // The Edit Image dialog's paint control before it runs, and after OK.
    void Prepare(controls::CPntBitmapEditDlg& dlg) const;
    void TakeBack(const controls::CPntBitmapEditDlg& dlg);
};

class CMyCatWnd : public controls::CCatWnd {
    Q_OBJECT
public:
    enum Command {
        ID_IMPORT_IMAGE = 60690,
        ID_NEW_OBJECT = 60691,
        ID_EDIT_IMAGE = 60692,
        ID_SAVE_LAYOUT = 60699,
        ID_REMOVE_LAYOUT = 60700,
        ID_OPEN_LAYOUT = 60701,
        ID_LAYOUT_NEW = 60702,
        ID_LAYOUT_OPEN = 60703,
        ID_CLOSE_ALL_OBJECTS = 60704,
        ID_REFRESH_OBJECTS = 60705,
    };
    // Background while the layout library is shown.
    static constexpr controls::COLORREF kLayoutBackground = 0x80FF80;

    explicit CMyCatWnd(QWidget* parent = nullptr);
    ~CMyCatWnd() override;

    bool Create(controls::CCatManager* bar) override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(controls::CatCmdUI& ui) override;
    controls::COLORREF BackgroundColour() const override;
    void OnDragLeave() override;

    // ---- Shapes and layouts of the active library.
    std::unique_ptr<CShapeObject> ReadShape(int index);
    std::unique_ptr<CLayoutObject> ReadLayout(int index);
    // Adds at the end of the active library as a paste does.
    bool AddShape(CShapeObject& shape);
    bool AddLayout(CLayoutObject& layout);
    // A picture file as a new shape of the active library.
    bool ImportImage(const std::string& path);
    bool NewShape(int number);
    bool EditShape(CShapeObject& shape);
    // A library was created: its placeholder item makes the bar ask for the
    // new library's file.
    void OnLibraryCreated();

    // ---- Floating windows.
    CFloatWnd* PlaceShape(std::unique_ptr<CShapeObject> shape, bool fromLayout, std::optional<QPoint> drop,
                          bool changed);
    void PlaceLayout(CLayoutObject& layout);
    // Places the selected item: its shape at its own place, or every shape
    // of its layout; a shape at `drop` when given.
    void PlaceSelected(std::optional<QPoint> drop);
    FloatWindows& Floats() { return floats_; }
    void OnFloatRequest(int message, CFloatWnd* window, bool changed);
    ShapeEditorState* EditorState() { return editor_.get(); }

    // ---- Seams (the dialogs), replaceable by tests.
    std::function<bool(std::string& path)> askPicturePath;
    std::function<bool(CNewObjectDlg&)> runNewObject;
    std::function<bool(controls::CPntBitmapEditDlg&)> runEditImage;
    // The new object size, for the settings record ("DefFloaterWidth",
    // "DefFloaterHeight").
    std::function<void(int, int)> onObjectSize;
    // The size of new objects at creation, from the settings record.
    void SetObjectSize(int width, int height);
    // Tells the user something went wrong.
    std::function<void(const std::string&)> showMessage;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    Qt::DropAction QueryDrop(const QMimeData& data, Qt::KeyboardModifiers keyState, const QPoint& point) override;
    // A drag that left the view and ended on no drop target places the
    // dragged item where the button came up.
    Qt::DropAction RunDragLoop(std::unique_ptr<QMimeData> data) override;

private:
    bool AddBlock(const std::string& format, const std::vector<uint8_t>& block, const std::string& name,
                  const QImage& icon);
    void SaveLayout();
    void EditSelected();
    void Say(const std::string& text);

    FloatWindows floats_;
    std::unique_ptr<ShapeEditorState> editor_;
    int objectWidth_ = 120, objectHeight_ = 160;
    bool dragLeft_ = false;
    int saveLayoutTimer_ = 0;
};

// The item icon of a shape: its picture reduced to 32 × 32, see-through where
// its transparent colour is.
QImage ShapeIcon(const CShapeObject& shape, QImage* mask);

} // namespace flickwell
