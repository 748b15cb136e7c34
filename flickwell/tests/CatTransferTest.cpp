// The library view's data transfer: copy and paste round trips, items made
// from text and pictures, a table of damaged clipboard data each refused
// with a message while the library stays as it was, moving items by drag
// and drop, protected libraries, the private paste request, and a failed
// save that brings the library back.
#include "CatViewTestSupport.h"

#include "Archive.h"

#include <QApplication>
#include <QDropEvent>

#include <sys/stat.h>

using namespace catviewtest;

namespace {

// These tests put clipboard data straight into the view, send commands through the bar and compare
// the library in memory with the names read back from its file. Paste hands QMimeData to the
// view's own clipboard member, so nothing here depends on the system clipboard. Drags work the
// same way: the view's onDrag callback plays the drop target while BeginDrag is running. Some
// tests skip the view and call ItemFromData and OfferItem directly, the two conversions between
// clipboard data and items. The damaged streams are made by editing one good stream at fixed
// offsets, so they depend on the exact item GoodStream builds.
std::unique_ptr<QMimeData> Mime(const char* format, const std::vector<uint8_t>& bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(format, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    return data;
}

// For 20 by 10 pixels, row 9 is blue and rows 0 to 8 are red, so both orientation and channel
// order can be checked.
QImage TwoColourPicture(int w, int h)
{
    QImage picture(w, h, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 40));
    for (int x = 0; x < w; ++x)
        picture.setPixelColor(x, h - 1, QColor(20, 40, 220));
    return picture;
}

// Where the first picture's width lies in an item stream: in the ".bmp"
// block after the picture class's name.
size_t PictureWidthAt(const std::vector<uint8_t>& stream)
{
    const std::string s(stream.begin(), stream.end());
    // The search for "BM" starts at the class name because the same two letters could occur
    // earlier. If "CDib" is absent, the inner result is npos and the outer search fails too.
    const size_t bm = s.find("BM", s.find("CDib"));
    // A .bmp has a 14-byte file header and then a 4-byte header size, which puts the width at byte
    // 18. Zero means not found, and the caller asserts against it.
    return bm == std::string::npos ? 0 : bm + 18;
}

class CatTransferFixture : public CatViewFixture {
protected:
    // Item 0 of a fresh library, whole, as the clipboard carries it.
    std::vector<uint8_t> GoodStream()
    {
        CCatalogueOb ob;
        ob.SetName("From afar");
        ob.SetIcon(TestIcon(Qt::green));
        // The single block and its name fix the positions that the damage table edits; a second
        // block here would shift them.
        ob.SetData("Vidlore Format", "shape", 5);
        return ob.ToStream();
    }
    void Paste(std::unique_ptr<QMimeData> data)
    {
        // Replaces whatever an earlier copy or paste left on the clipboard.
        view->clipboard = std::move(data);
        bar.OnCommand(CCatWnd::kPasteItem);
    }
};

TEST_F(CatTransferFixture, CopyThenPasteAppendsTheSameItemAndOffersEveryBlock)
{
    OpenLibrary(3);
    view->SelectItem(1);
    ASSERT_TRUE(bar.IsCommandEnabled(CCatWnd::kCopyItem));
    bar.OnCommand(CCatWnd::kCopyItem);
    ASSERT_TRUE(view->clipboard);
    EXPECT_TRUE(view->clipboard->hasFormat(CCatalogueOb::kClipboardFormat));
    // The named block is also offered under its own format, beside the whole item.
    EXPECT_EQ(view->clipboard->data("Vidlore Format"), "shape 1");

    ASSERT_TRUE(bar.IsCommandEnabled(CCatWnd::kPasteItem));
    // Nothing new is put on the clipboard: this pastes what the copy command left there.
    bar.OnCommand(CCatWnd::kPasteItem);
    ASSERT_EQ(Library().GetCount(), 4);
    // The selection moves from the copied item to the new one at the end.
    EXPECT_EQ(view->GetSelection(), 3);
    const CCatalogueOb& original = *Library().GetItem(1);
    const CCatalogueOb& copy = *Library().GetItem(3);
    EXPECT_EQ(copy.GetName(), original.GetName());
    ASSERT_EQ(copy.Blocks().size(), original.Blocks().size());
    EXPECT_EQ(copy.Blocks()[0].name, original.Blocks()[0].name);
    EXPECT_EQ(copy.Blocks()[0].bytes, original.Blocks()[0].bytes);
    EXPECT_EQ(copy.CreateIcon(), original.CreateIcon());
    EXPECT_EQ(NamesOnDisk(), "Item 0,Item 1,Item 2,Item 1");
}

TEST_F(CatTransferFixture, TextBecomesAnItemNamedAfterItsFirstCharacters)
{
    OpenLibrary(1);
    std::string text = "Tab\there";
    while (text.size() < 100)
        text += " and more";
    // The text grows from 8 characters by 9 at a time to 107 and is cut to exactly 100, well past
    // the 64 that a name keeps.
    text.resize(100);
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromStdString(text));
    Paste(std::move(data));
    ASSERT_EQ(Library().GetCount(), 2);
    const CCatalogueOb& item = *Library().GetItem(1);
    std::string name = text.substr(0, 64);
    // The tab at index 3 becomes a space in the name only; the block compared below keeps all 100
    // bytes as they were.
    name[3] = ' ';
    EXPECT_EQ(item.GetName(), name);
    ASSERT_EQ(item.Blocks().size(), 1u);
    EXPECT_EQ(item.Blocks()[0].id, CCatalogueOb::kTextId);
    EXPECT_EQ(item.Blocks()[0].name, "");
    EXPECT_EQ(std::string(item.Blocks()[0].bytes.begin(), item.Blocks()[0].bytes.end()), text);
    EXPECT_FALSE(item.CreateIcon().isNull());

    // The text goes out again as text; a name stops at a zero byte and
    // never ends in half a character.
    QMimeData out;
    CCatWnd::OfferItem(item, out);
    EXPECT_EQ(out.text().toStdString(), text);
    std::string error;
    QMimeData zero;
    // The length is given because a plain literal would end at its zero byte.
    zero.setData("text/plain", QByteArray("ab\0cd", 5));
    EXPECT_EQ(CCatWnd::ItemFromData(zero, 32, error)->GetName(), "ab");
    QMimeData wide;
    // A cut at 64 bytes would keep the first half of the two-byte letter, so the name has to stop
    // at 63.
    wide.setText(QString(63, 'x') + QString::fromUtf8("\xC3\xA9xyz")); // é at bytes 63..64
    EXPECT_EQ(CCatWnd::ItemFromData(wide, 32, error)->GetName(), std::string(63, 'x'));
}

TEST_F(CatTransferFixture, APictureBecomesABitmapItemWithItsIconCentred)
{
    OpenLibrary(1);
    const QImage picture = TwoColourPicture(20, 10);
    auto data = std::make_unique<QMimeData>();
    data->setImageData(picture);
    Paste(std::move(data));
    ASSERT_EQ(Library().GetCount(), 2);
    const CCatalogueOb& item = *Library().GetItem(1);
    EXPECT_EQ(item.GetName(), "Bitmap");
    const QImage icon = item.CreateIcon();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    // Centring 20 by 10 in 32 by 32 leaves 6 pixels at the left and 11 at the top, so the picture
    // covers columns 6 to 25 and rows 11 to 20. The three transparent pixels checked below lie
    // just outside that area.
    EXPECT_EQ(icon.pixelColor(6, 11), QColor(200, 30, 40));  // the picture's top left
    EXPECT_EQ(icon.pixelColor(25, 20), QColor(20, 40, 220)); // its bottom right
    EXPECT_EQ(qAlpha(icon.pixel(5, 11)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(26, 20)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(6, 21)), 0);
    ASSERT_EQ(item.Blocks().size(), 1u);
    EXPECT_EQ(item.Blocks()[0].id, CCatalogueOb::kPackedBitmapId);
    CDib back;
    ASSERT_TRUE(back.FromPackedDIB(item.Blocks()[0].bytes.data(), item.Blocks()[0].bytes.size()));
    EXPECT_EQ(back.CreateBitmap().convertToFormat(QImage::Format_RGB32), picture);

    // The block goes out as a picture again.
    QMimeData out;
    CCatWnd::OfferItem(item, out);
    ASSERT_TRUE(out.hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(out.imageData()).convertToFormat(QImage::Format_RGB32), picture);

    // A ".bmp" from another program is read by our own reader.
    CDib dib;
    ASSERT_TRUE(dib.FromBitmap(picture, 24));
    // The block holds a complete .bmp, file header included, unlike the packed form stored in the
    // item.
    auto bmp = Mime("image/bmp", std::vector<uint8_t>(dib.GetBlock(), dib.GetBlock() + dib.GetDataSize()));
    std::string error;
    auto fromBmp = CCatWnd::ItemFromData(*bmp, 32, error);
    ASSERT_TRUE(fromBmp) << error;
    // The same picture gives the same icon whether it arrives as image data or as a .bmp.
    EXPECT_EQ(fromBmp->CreateIcon(), icon);
}

TEST_F(CatTransferFixture, AWholeItemWinsOverTextAndCannotPoseAsTheLibrarysRecord)
{
    OpenLibrary(1);
    CCatalogueOb posing;
    posing.SetName("Posing");
    // This block is what marks an item as the library's own record, so a pasted item must not keep
    // it.
    posing.SetData(CCatalogueOb::kPropertyBlock, "\x01", 1);
    posing.SetData("Vidlore Format", "kept", 4);
    auto data = Mime(CCatalogueOb::kClipboardFormat, posing.ToStream());
    data->setText("plain words");
    Paste(std::move(data));
    ASSERT_EQ(Library().GetCount(), 2);
    const CCatalogueOb& item = *Library().GetItem(1);
    EXPECT_EQ(item.GetName(), "Posing");
    EXPECT_FALSE(item.IsCatalogueProperty());
    // The other block was second and is now at index 0: the marking block was dropped, not merely
    // ignored.
    EXPECT_EQ(item.FindData("Vidlore Format"), 0);
    // Read again, the library still has its own record and both items.
    EXPECT_EQ(NamesOnDisk(), "Item 0,Posing");
}

TEST_F(CatTransferFixture, DamagedClipboardDataIsRefusedWithAMessage)
{
    OpenLibrary(2);
    const std::vector<uint8_t> good = GoodStream();
    std::string error;
    // The unedited stream has to be accepted first, or the refusals below would prove nothing
    // about the edits.
    ASSERT_TRUE(CCatWnd::ItemFromData(*Mime(CCatalogueOb::kClipboardFormat, good), 32, error)) << error;
    // Each case edits its own copy, so damage does not add up from one case to the next.
    const auto edited = [&](const std::function<void(std::vector<uint8_t>&)>& change) {
        std::vector<uint8_t> s = good;
        change(s);
        return s;
    };
    const size_t widthAt = PictureWidthAt(good);
    ASSERT_GT(widthAt, 0u);
    CDib dib;
    ASSERT_TRUE(dib.FromBitmap(TwoColourPicture(4, 4), 24));
    const std::vector<uint8_t> bmp(dib.GetBlock(), dib.GetBlock() + dib.GetDataSize());
    struct Case {
        const char* what;
        const char* format;
        std::vector<uint8_t> bytes;
    };
    // The stream opens with a two-byte new-class tag, a two-byte schema and a two-byte name
    // length, then the twelve letters of the class name in bytes 6 to 17. So s[2] is the schema,
    // s[17] the last letter, and the block count starts at 18. There 0xFE, 0xFF reads as 65534,
    // the largest count that fits in two bytes, since 0xFFFF announces a longer one.
    const Case cases[] = {
        {"empty item", CCatalogueOb::kClipboardFormat, {}},
        {"another class", CCatalogueOb::kClipboardFormat, edited([](auto& s) { s[17] = 'c'; })},
        {"another schema", CCatalogueOb::kClipboardFormat, edited([](auto& s) { s[2] = 1; })},
        {"cut after the class", CCatalogueOb::kClipboardFormat, edited([](auto& s) { s.resize(18); })},
        {"block count past the end", CCatalogueOb::kClipboardFormat,
         edited([](auto& s) { s[18] = 0xFE, s[19] = 0xFF; })},
        {"huge long block count", CCatalogueOb::kClipboardFormat,
         edited([](auto& s) {
             s[18] = s[19] = 0xFF;
             // After the 0xFFFF marker these four bytes, low byte first, give a count of
             // 0x7FFFFFFF.
             s.insert(s.begin() + 20, {0xFF, 0xFF, 0xFF, 0x7F});
         })},
        {"names disagree with ids", CCatalogueOb::kClipboardFormat, edited([](auto& s) { s[24] = 2; })},
        {"block longer than the data", CCatalogueOb::kClipboardFormat,
         edited([](auto& s) {
             const std::string t(s.begin(), s.end());
             const size_t at = t.find("Vidlore Format") + 14 + 2; // past the name and the count
             // This is the highest of the four length bytes: the length 5 becomes 0x7F000005,
             // about two thousand million, with five bytes behind it.
             s[at + 3] = 0x7F;
         })},
        {"picture of another class", CCatalogueOb::kClipboardFormat,
         edited([](auto& s) {
             const std::string t(s.begin(), s.end());
             s[t.find("CDib") + 3] = 'X';
         })},
        {"picture cut short", CCatalogueOb::kClipboardFormat, edited([&](auto& s) { s.resize(widthAt + 2); })},
        {"picture far too wide", CCatalogueOb::kClipboardFormat,
         edited([&](auto& s) { s[widthAt + 3] = 0x7F, s[widthAt + 2] = 0xFF; })},
        {"picture class named before any", CCatalogueOb::kClipboardFormat,
         edited([](auto& s) {
             const std::string t(s.begin(), s.end());
             // Six bytes before the name starts the class introduction: tag, schema and name
             // length, two bytes each.
             const size_t intro = t.find("CDib") - 6;
             // The tag becomes 0x8003. Its top bit turns the introduction into a reference to
             // class number 3, which the stream has not introduced at that point.
             s[intro] = 0x03, s[intro + 1] = 0x80;
         })},
        {".bmp cut short", "image/bmp", std::vector<uint8_t>(bmp.begin(), bmp.begin() + 40)},
        {".bmp far too wide", "image/bmp",
         [&] {
             auto b = bmp;
             // The width occupies bytes 18 to 21, low byte first, so this sets its highest byte
             // and 4 becomes 0x7F000004.
             b[21] = 0x7F;
             return b;
         }()},
        {"picture that is no picture", "application/x-qt-image", {'n', 'o', 'p', 'e'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->errors.clear();
        Paste(Mime(c.format, c.bytes));
        // Exactly one message per paste: silence and a doubled report both fail.
        EXPECT_EQ(view->errors.size(), 1u);
        EXPECT_EQ(Names(), "Item 0,Item 1");
    }
    // Read from the file after all the cases, to show that no refused paste left a trace there.
    EXPECT_EQ(NamesOnDisk(), "Item 0,Item 1");
}

TEST_F(CatTransferFixture, DraggingMovesItemsInsideTheViewAndDropsAddFromOutside)
{
    OpenLibrary(4);
    view->SetViewMode(3);
    // The bottom left corner lies below the last cell, so a drop there means the end of the list.
    const QPoint end(5, view->viewport()->height() - 1);
    Qt::DropAction asked = Qt::IgnoreAction;
    QPoint at = end;
    // Asks first and then drops with the action it was given, as a real drop target would. It
    // captures the point by reference, so the second drag needs only a new value in at.
    view->onDrag = [&](const QMimeData& data) {
        asked = view->QueryDrop(data, Qt::NoModifier, at);
        view->DropData(data, asked, at);
        return asked;
    };
    EXPECT_EQ(view->BeginDrag(0), Qt::MoveAction);
    EXPECT_EQ(asked, Qt::MoveAction);
    EXPECT_EQ(Names(), "Item 1,Item 2,Item 3,Item 0");
    // The selection follows the moved item from index 0 to 3.
    EXPECT_EQ(view->GetSelection(), 3);
    EXPECT_EQ(view->GetDragItem(), -1);
    EXPECT_EQ(NamesOnDisk(), "Item 1,Item 2,Item 3,Item 0");

    // Dropped on its own cell, an item stays where it was.
    at = view->GetItemRect(1, CCatWnd::kPartCell).topLeft() + QPoint(2, 2);
    view->BeginDrag(1);
    EXPECT_EQ(Names(), "Item 1,Item 2,Item 3,Item 0");
    EXPECT_EQ(view->GetSelection(), 1);

    // Text dropped from elsewhere is a new item where it lands.
    QMimeData text;
    text.setText("Dropped");
    at = view->GetItemRect(1, CCatWnd::kPartCell).topLeft() + QPoint(2, 2);
    // Data from outside is offered as a copy even though no modifier is held, while the view's own
    // item was a move.
    EXPECT_EQ(view->QueryDrop(text, Qt::NoModifier, at), Qt::CopyAction);
    const auto enter = [&] {
        QDragEnterEvent e(at, Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    };
    // A drop is preceded by an enter event in Qt, so the test sends one before each drop event.
    enter();
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The drop landed on the cell of Item 2 at index 1, and the new item takes that index while
    // the rest move down.
    EXPECT_EQ(Names(), "Item 1,Dropped,Item 2,Item 3,Item 0");

    // A locked library takes no drop.
    bar.LockLibrary(bar.GetActive());
    EXPECT_EQ(view->QueryDrop(text, Qt::NoModifier, at), Qt::IgnoreAction);
    enter();
    QDropEvent refused(QPointF(at), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(Library().GetCount(), 5);
}

TEST_F(CatTransferFixture, ProtectedLibrariesRefuseAndThePrivateRequestAnswersOrAdds)
{
    OpenLibrary(2);
    view->SelectItem(0);
    auto text = std::make_unique<QMimeData>();
    text->setText("words");
    view->clipboard = std::move(text);

    CatCmdUI ask;
    ask.id = CCatWnd::kPasteItem;
    // An index of -3 makes this the private request rather than an ordinary query; the answer
    // comes back in the same field, 1 for yes and 0 for no. It has to be set again before each
    // call because the answer overwrites it.
    ask.index = -3;
    view->OnUpdatePasteItem(ask);
    EXPECT_EQ(ask.index, 1);

    bar.LockLibrary(bar.GetActive());
    for (int id : {CCatWnd::kPasteItem, CCatWnd::kRemoveItem, CCatWnd::kChangeIcon, CCatWnd::kEditIcon})
        EXPECT_FALSE(bar.IsCommandEnabled(id)) << id;
    EXPECT_TRUE(bar.IsCommandEnabled(CCatWnd::kCopyItem));
    ask.index = -3;
    view->OnUpdatePasteItem(ask);
    EXPECT_EQ(ask.index, 0);
    // The commands are sent although they are disabled, so the handlers themselves have to refuse.
    bar.OnCommand(CCatWnd::kPasteItem);
    bar.OnCommand(CCatWnd::kRemoveItem);
    EXPECT_EQ(Library().GetCount(), 2);
    bar.UnlockLibrary(bar.GetActive());

    // With data of its own the request adds it at the end.
    const std::unique_ptr<QMimeData> shape = Mime(CCatalogueOb::kClipboardFormat, GoodStream());
    ask.index = -3;
    // The request borrows this pointer, so shape has to live until the call is over.
    ask.other = shape.get();
    view->OnUpdatePasteItem(ask);
    // The index stays at -3 because a request with data adds the item instead of answering.
    EXPECT_EQ(ask.index, -3);
    EXPECT_EQ(Names(), "Item 0,Item 1,From afar");

    view->SelectItem(0);
    bar.OnCommand(CCatWnd::kRemoveItem);
    EXPECT_EQ(Names(), "Item 1,From afar");
    // The removed item was the selected one. Both indices are cleared, so neither passes on to the
    // item that moved into its place.
    EXPECT_EQ(view->GetSelection(), -1);
    EXPECT_EQ(view->GetLastChosen(), -1);
    EXPECT_EQ(NamesOnDisk(), "Item 1,From afar");
}

TEST_F(CatTransferFixture, AFailedSaveBringsTheLibraryBack)
{
    OpenLibrary(2);
    // With the file read-only the edits still start in memory, but saving them fails.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    view->SelectItem(0);
    bar.OnCommand(CCatWnd::kRemoveItem);
    EXPECT_EQ(Names(), "Item 0,Item 1");
    EXPECT_TRUE(bar.SaveFailed());
    // Cleared so that the second check can be satisfied only by the paste's own failed save.
    bar.ClearSaveFailed();

    auto text = std::make_unique<QMimeData>();
    text->setText("never kept");
    Paste(std::move(text));
    EXPECT_EQ(Names(), "Item 0,Item 1");
    EXPECT_TRUE(bar.SaveFailed());

    // The save fails inside the callback, before BeginDrag has returned, so the library is brought
    // back while the drag is still under way.
    view->onDrag = [&](const QMimeData& data) {
        view->DropData(data, Qt::MoveAction, QPoint(5, view->viewport()->height() - 1));
        return Qt::MoveAction;
    };
    view->BeginDrag(0);
    EXPECT_EQ(Names(), "Item 0,Item 1");
    EXPECT_EQ(NamesOnDisk(), "Item 0,Item 1");
}

TEST(CatTransfer, BlocksThatCannotBeOfferedAreLeftOut)
{
    CCatalogueOb item;
    // Twelve bytes of plain text under the bitmap id, which cannot be read as a picture.
    item.AddClipboardData(CCatalogueOb::kPackedBitmapId, "", "not a bitmap", 12);
    item.AddClipboardData(0, "", "no format", 9);
    // A block with the whole item's own format name; offering it would put "posing" where the
    // item's stream belongs.
    item.SetData(CCatalogueOb::kClipboardFormat, "posing", 6);
    item.SetData("Vidlore Format", "shape", 5);
    QMimeData out;
    CCatWnd::OfferItem(item, out);
    EXPECT_FALSE(out.hasImage());
    EXPECT_EQ(out.data("Vidlore Format"), "shape");
    std::string error;
    // Each data call returns a temporary that lives until the end of the full expression, so the
    // pointer stays valid while FromStream reads from it.
    auto back = CCatalogueOb::FromStream(reinterpret_cast<const uint8_t*>(out.data(CCatalogueOb::kClipboardFormat).constData()),
                                         size_t(out.data(CCatalogueOb::kClipboardFormat).size()), error);
    ASSERT_TRUE(back) << error;
    // Leaving a block out affects only the separate formats: the whole item still carries all
    // four.
    EXPECT_EQ(back->Blocks().size(), 4u);
}

} // namespace
