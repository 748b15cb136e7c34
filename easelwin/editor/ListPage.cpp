/*
 * Makes the tool pages that consist of lists, driven by a table of rows. MakeListPage finds the
 * row by page name and calls its maker, which creates the page class chosen there with the row's
 * lists. Build then adds the lists and hands over to BuildMore, where the book pages add a stack
 * of empty sub-pages that clicks in the first list turn. The Ctrl page adds no controls; it acts
 * on being entered and left.
 */
#include "ListPage.h"

#include "SDIMain.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cstring>
#include <vector>

namespace {

// The name is kept as a bare pointer, so its text must outlive the page; the table's string
// literals do.
struct ListSpec {
    const char* name;
    QStringList items;
    bool hidden = false;
};

struct PageLists {
    std::vector<ListSpec> lists;
    bool stretch = false; // the lists keep to the top of the page
};

class TListPage : public TToolPage {
public:
    TListPage(TEaselwinForm& form, const PageLists& spec)
        : TToolPage(form), lists_(spec.lists), stretch_(spec.stretch)
    {
    }
    // Adds the lists in table order. FirstList is set before BuildMore runs and stays null on a
    // page without lists.
    void Build(QWidget* page) override
    {
        for (const ListSpec& spec : lists_) {
            QListWidget* list = AddList(page, spec.name, spec.items);
            list->setVisible(!spec.hidden);
            if (!FirstList)
                FirstList = list;
        }
        // Comes before the stretch, so that what a derived page adds stands above the empty space.
        // The cast below needs the page's layout to be a QVBoxLayout.
        BuildMore(page);
        if (stretch_)
            static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
    }

protected:
    virtual void BuildMore(QWidget*) {}
    QListWidget* FirstList = nullptr;

private:
    std::vector<ListSpec> lists_;
    bool stretch_;
};

// The Ctrl page shows the user's mask over the picture while it is open:
// the display becomes the picture XOR the applied level, the work copy is
// untouched, and leaving the page puts the display back.
class TCtrlListPage : public TListPage {
public:
    using TListPage::TListPage;
    // A level of 0 leaves a pixel alone and 255 inverts it: 200 becomes 55. XOR undoes itself, so
    // a second Enter on the same display would take the mask off again.
    void Enter() override
    {
        TEaselwinForm& f = Form;
        if (!f.HasDocument())
            return;
        for (int32_t row = 0; row < f.ImageHeight; ++row) {
            // Each factor is widened before multiplying, so that the offset is not computed in 32
            // bits. Rows are found by their stride, as the two buffers have different row lengths.
            uint8_t* d = f.DisplayBits + size_t(row) * size_t(f.RowStride24);
            const uint8_t* l = f.LevelBits + size_t(row) * size_t(f.RowStride8);
            for (int32_t x = 0; x < f.ImageWidth; ++x, d += 3) {
                d[0] ^= l[x];
                d[1] ^= l[x];
                d[2] ^= l[x];
            }
        }
        f.RefreshView();
    }
    void Leave() override
    {
        if (!Form.HasDocument())
            return;
        // Another XOR would give the old display back only if neither it nor the level had changed
        // since Enter.
        Form.RestoreImage();
        Form.RefreshView();
    }
};

// The first list's choice turns a book of sub-pages.
class TBookListPage : public TListPage {
public:
    // pageOf turns a row of the first list into a sub-page index, which must be below pages. It is
    // a plain function pointer, so a lambda passed here cannot capture anything.
    TBookListPage(TEaselwinForm& form, const PageLists& spec, const char* bookName, int pages,
                  int (*pageOf)(int index))
        : TListPage(form, spec), bookName_(bookName), pages_(pages), pageOf_(pageOf)
    {
    }

protected:
    void BuildMore(QWidget* page) override
    {
        book_ = new QStackedWidget(page);
        book_->setObjectName(bookName_);
        for (int i = 0; i < pages_; ++i)
            book_->addWidget(new QWidget(book_));
        page->layout()->addWidget(book_);
    }
    // Clicks in the page's other lists leave the book alone. book_ is null until Build has run.
    void ListClicked(QListWidget* list, int index) override
    {
        if (list == FirstList)
            book_->setCurrentIndex(pageOf_(index));
    }

private:
    const char* bookName_;
    int pages_;
    int (*pageOf_)(int index);
    QStackedWidget* book_ = nullptr;
};

// The walk noises (0 to 2) have their settings on the book's first page.
class TNoiseListPage : public TBookListPage {
public:
    TNoiseListPage(TEaselwinForm& form, const PageLists& spec)
        : TBookListPage(form, spec, "NoiseBook", 2, [](int index) { return index <= 2 ? 0 : 1; })
    {
    }
};

// Tree and bush (8, 9), and closer and repeater (10, 11), have settings of their own.
class TOrnamentListPage : public TBookListPage {
public:
    TOrnamentListPage(TEaselwinForm& form, const PageLists& spec)
        : TBookListPage(form, spec, "OrnaBook", 3,
                        [](int index) { return index == 8 || index == 9 ? 1 : index == 10 || index == 11 ? 2 : 0; })
    {
    }
};

// Gives every page class a maker with the same signature, so a table row can name its class by a
// function pointer.
template <class Page>
std::unique_ptr<TToolPage> Make(TEaselwinForm& form, const PageLists& spec)
{
    return std::make_unique<Page>(form, spec);
}

struct ListPageRow {
    const char* page; // the page table's name of the page
    PageLists spec;
    std::unique_ptr<TToolPage> (*make)(TEaselwinForm&, const PageLists&) = Make<TListPage>;
};

// Built once, on the first call; later calls return the same rows.
const std::vector<ListPageRow>& ListPages()
{
    static const std::vector<ListPageRow> rows = {
        {"PageCtrl", {{}, true}, Make<TCtrlListPage>},
        {"PageNoise",
         {{{"Noise_LB1",
            {"Pixels", "Lines", "Crossing over", "Linear 2D", "Turbulence", "Marble", "Skin", "Woodrings"}},
           {"Noise_LB2", {"Mixed BF", "Gradient", "Intensity", "Save as mask"}}}},
         Make<TNoiseListPage>},
        {"PageOrnament",
         {{{"Orna_LB1",
            {"Mirror X", "Mirror Y", "Mirror XY", "Polar 180", "Polar 120", "Polar 90", "Polar 72", "Polar 60",
             "Tree", "Bush", "Closer", "Repeater"}},
           {"Orna_LB2", Texts(kColourSourceNames, 6)}}},
         Make<TOrnamentListPage>},
    };
    return rows;
}

} // namespace

std::unique_ptr<TToolPage> MakeListPage(TEaselwinForm& form, const PageRow& row)
{
    for (const ListPageRow& r : ListPages())
        if (std::strcmp(r.page, row.name) == 0)
            return r.make(form, r.spec);
    // A page name without a row gets a plain page with no lists, not a null pointer.
    return Make<TListPage>(form, PageLists{});
}
