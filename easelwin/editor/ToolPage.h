// One page of the tool notebook as an object: its controls, what happens
// when it is turned to and left, and what it does with the picture, either
// through the brush stroke (its prepare routine installs a painter) or with
// drags of its own, and over the whole picture ("Image"). The main form
// finds the page of the active action kind and calls it; the page reads its
// controls into the engine's records and calls the engine. How a page joins
// the notebook: PageTable.h.
#pragma once

#include <QStringList>
#include <cstddef>
#include <cstdint>

class QListWidget;
class QWidget;
class TEaselwinForm;

// The first `count` texts of a table, as list items.
QStringList Texts(const char* const* texts, size_t count);

class TToolPage {
public:
    explicit TToolPage(TEaselwinForm& form) : Form(form) {}
    virtual ~TToolPage() = default;
    TToolPage(const TToolPage&) = delete;
    TToolPage& operator=(const TToolPage&) = delete;

    // Lays the page's controls into `page`, which has a vertical layout.
    // Runs while the main form is being made: only the tool panel exists.
    virtual void Build(QWidget* page) = 0;
    // The page's own start-up choices, after the lists' common ones (item 0).
    virtual void StartUp() {}
    // The notebook turned to the page, or away from it.
    virtual void Enter() {}
    virtual void Leave() {}

    // A press on the picture starts the common brush stroke.
    virtual bool Strokes() const { return false; }
    // Reads the controls and installs the page's painter in the painter
    // slot; true when filled shapes are to be drawn in two colours. Called
    // before a stroke and before "Apply action on contour / through mask".
    virtual bool Prepare() { return false; }
    // The stroke's release has been handled.
    virtual void StrokeEnded() {}
    // Pages whose press is not a brush stroke handle their own drags
    // (picture point x, y; screen point X, Y).
    virtual void MouseDown(int, int, int, int) {}
    virtual void MouseMove(int, int) {}
    virtual void MouseUp(int, int) {}

    // "Image": the page applied to the whole picture, where it has a pass.
    virtual bool HasImagePass() const { return Strokes(); }
    virtual void ApplyToImage() {}
    // The page is shown while the picture was replaced, resized or taken
    // back by Undo.
    virtual void PictureChanged() {}

protected:
    // A list of the page whose choice is kept in its "Tag" property (the
    // first selected row, or the item count when none is); a click sets the
    // Tag and then calls ListClicked.
    QListWidget* AddList(QWidget* page, const char* name, const QStringList& items);
    virtual void ListClicked(QListWidget*, int) {}
    static int ListTag(const QListWidget* list);

    TEaselwinForm& Form;
};
