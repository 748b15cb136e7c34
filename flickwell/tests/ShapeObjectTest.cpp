// Annotation shapes and layouts as library blocks: the exact layout of a
// shape block, byte-identical round trips, empty and filled layouts, the
// default-name numbers, the scale rule, and a table of damaged blocks that
// are each refused with a reason.
#include "LayoutObject.h"
#include "ShapeObject.h"

#include "Catalogue.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

using namespace flickwell;

namespace {

// Reads four bytes, lowest first, whatever the byte order of the machine. There is no bounds
// check, so `at + 4` must not pass the end of the block.
uint32_t At32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The inverse of At32, under the same precondition: it overwrites four existing bytes and never
// grows the block.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Gives each field a value that a mix-up would show: a negative centre, two different scales, and
// one white pixel that has the transparent colour on an otherwise green picture.
CShapeObject MakeShape(const std::string& name, int w = 5, int h = 3)
{
    CShapeObject s;
    s.created = 0x11223344;
    s.centreX = -20;
    s.centreY = 300;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    image.setPixel(0, 0, qRgb(255, 255, 255));
    s.picture.FromBitmap(image, 24);
    s.name = name;
    s.transparent = 0x00FFFFFF;
    s.SetScale(false, 150, 200);
    return s;
}

} // namespace

TEST(ShapeBlock, LayoutOfTheFieldsAndAByteIdenticalRoundTrip)
{
    CShapeObject shape = MakeShape("Arrow");
    const std::vector<uint8_t> block = shape.ToBlock();
    EXPECT_EQ(At32(block, 0), 0x11223344u);
    EXPECT_EQ(int32_t(At32(block, 4)), -20);
    EXPECT_EQ(At32(block, 8), 300u);
    EXPECT_EQ(block[12], 'B');
    EXPECT_EQ(block[13], 'A');
    const uint32_t n = At32(block, 14);
    ASSERT_EQ(n, shape.picture.GetDataSize());
    // The picture starts at 18, after three 4-byte fields, two letters and the 4-byte picture
    // length. The name follows directly, so every later offset depends on n.
    size_t at = 18 + n;
    EXPECT_EQ(block[at], 5); // archived string: one length byte
    EXPECT_EQ(std::string(block.begin() + long(at) + 1, block.begin() + long(at) + 6), "Arrow");
    at += 6;
    EXPECT_EQ(At32(block, at), 0x00FFFFFFu);
    EXPECT_EQ(At32(block, at + 4), 150u);
    EXPECT_EQ(At32(block, at + 8), 200u);
    EXPECT_EQ(At32(block, at + 12), 0u);
    // Four 4-byte fields follow the name: the transparent colour, the two scales and the keep
    // flag. The block ends right after them, so an added field breaks this line.
    EXPECT_EQ(block.size(), at + 16);

    std::string why;
    auto back = CShapeObject::FromBlock(block.data(), block.size(), why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(back->ToBlock(), block);
    EXPECT_EQ(back->picture.GetWidth(), 5);
    EXPECT_EQ(back->picture.GetHeight(), 3);

    // Long names take the longer length prefixes and still come back whole.
    for (size_t len : {254u, 255u, 70000u}) {
        // A single byte can hold no number above 255, and 70000 is beyond 16 bits, so these
        // lengths try the short form and the longer ones.
        CShapeObject longer = MakeShape(std::string(len, 'n'));
        const std::vector<uint8_t> b = longer.ToBlock();
        auto again = CShapeObject::FromBlock(b.data(), b.size(), why);
        ASSERT_TRUE(again) << len;
        EXPECT_EQ(again->name.size(), len);
        EXPECT_EQ(again->ToBlock(), b);
    }

    // A copy carries every field, the picture by value.
    CShapeObject copy = shape;
    // The original loses its picture before the copy is written out, so a copy that shared the
    // pixels would fail the next line.
    shape.picture.Free();
    EXPECT_EQ(copy.ToBlock(), block);
}

TEST(ShapeBlock, ScalesKeepEqualOnlyWhileTheyAreEqual)
{
    CShapeObject s;
    bool keep = false;
    uint32_t h = 0, v = 0;
    s.GetScale(keep, h, v);
    EXPECT_TRUE(keep);
    EXPECT_EQ(h, 100u);
    EXPECT_EQ(s.transparent, 0u);
    s.SetScale(true, 150, 150);
    s.GetScale(keep, h, v);
    EXPECT_TRUE(keep);
    // Asking for equal scales with 150 and 200 stores both numbers but drops the flag, so the flag
    // never contradicts the scales.
    s.SetScale(true, 150, 200);
    s.GetScale(keep, h, v);
    EXPECT_FALSE(keep);
    EXPECT_EQ(s.keepEqual, 0u);
    EXPECT_EQ(v, 200u);
}

TEST(LayoutBlock, EmptyAndFilledLayoutsRoundTrip)
{
    CLayoutObject empty(4);
    EXPECT_EQ(empty.name, "Layout-4");
    const std::vector<uint8_t> e = empty.ToBlock();
    // The sum is one 4-byte field, the length byte of the name, the eight letters of "Layout-4"
    // and the 4-byte count, which comes last when no shapes follow.
    ASSERT_EQ(e.size(), 4u + 1 + 8 + 4);
    EXPECT_EQ(At32(e, e.size() - 4), 0u);
    std::string why;
    auto backEmpty = CLayoutObject::FromBlock(e.data(), e.size(), why);
    ASSERT_TRUE(backEmpty) << why;
    EXPECT_TRUE(backEmpty->Shapes().empty());
    EXPECT_EQ(backEmpty->name, "Layout-4");

    CShapeObject a = MakeShape("a", 4, 4), b = MakeShape("b", 9, 2);
    // A centre of its own for b lets the check on index 1 prove that the shapes come back in
    // order.
    b.centreX = 77;
    CLayoutObject two(1, {&a, &b});
    const std::vector<uint8_t> block = two.ToBlock();
    auto back = CLayoutObject::FromBlock(block.data(), block.size(), why);
    ASSERT_TRUE(back) << why;
    ASSERT_EQ(back->Shapes().size(), 2u);
    EXPECT_EQ(back->Shapes()[1]->centreX, 77);
    EXPECT_EQ(back->Shapes()[1]->picture.GetWidth(), 9);
    EXPECT_EQ(back->ToBlock(), block);
    // The shapes a layout read go on to their new owner.
    std::vector<std::unique_ptr<CShapeObject>> owned = back->TakeShapes();
    EXPECT_EQ(owned.size(), 2u);
    EXPECT_TRUE(back->Shapes().empty());
}

TEST(ShapeBlock, DamagedBlocksAreRefusedWithAReason)
{
    CShapeObject shape = MakeShape("Star");
    const std::vector<uint8_t> good = shape.ToBlock();
    const size_t picSize = At32(good, 14);
    // 5 is the length byte plus the four letters of "Star". From here the transparent colour is at
    // `tail`, the scales at `tail + 4` and `tail + 8`, and the keep flag at `tail + 12`. A change
    // to the name in MakeShape above has to change this 5.
    const size_t tail = 18 + picSize + 5; // after the name
    CShapeObject a = MakeShape("a");
    CLayoutObject layout(2, {&a, &a});
    const std::vector<uint8_t> goodLayout = layout.ToBlock();
    // The count follows the first 4-byte field, the length byte and the eight letters of
    // "Layout-2".
    const size_t countAt = 4 + 1 + 8;

    struct Case {
        const char* what;
        bool isLayout;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Each row breaks one thing in an otherwise good block. The picture's width is at 18 + 14 + 4
    // because a bitmap has a 14-byte file header and then the 4-byte size of its info header. The
    // layout holds two shapes, so a count of 3 asks for one more than the bytes can give.
    const Case cases[] = {
        {"empty", false, [](auto& b) { b.clear(); }},
        {"cut inside the centre", false, [](auto& b) { b.resize(9); }},
        {"picture longer than the block", false, [](auto& b) { Put32(b, 14, 0x7FFFFFFF); }},
        {"picture header not a bitmap", false, [](auto& b) { b[18] = 'X'; }},
        {"picture width beyond its rows", false, [](auto& b) { Put32(b, 18 + 14 + 4, 1u << 20); }},
        {"name longer than the block", false, [&](auto& b) { b[18 + picSize] = 200; }},
        {"cut before the scales", false, [&](auto& b) { b.resize(tail + 4); }},
        {"cut inside the keep flag", false, [](auto& b) { b.resize(b.size() - 1); }},
        {"scale of 0", false, [&](auto& b) { Put32(b, tail + 4, 0); }},
        {"scale of 401", false, [&](auto& b) { Put32(b, tail + 8, 401); }},
        {"layout cut in its name", true, [](auto& b) { b.resize(6); }},
        {"layout without count", true, [&](auto& b) { b.resize(countAt + 2); }},
        {"layout count beyond its bytes", true, [&](auto& b) { Put32(b, countAt, 3); }},
        {"layout count of two billion", true, [&](auto& b) { Put32(b, countAt, 0x7FFFFFFF); }},
        {"layout whose second shape is cut", true, [](auto& b) { b.resize(b.size() - 3); }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so no damage carries over into the next case.
        std::vector<uint8_t> bytes = c.isLayout ? goodLayout : good;
        c.damage(bytes);
        // Declared inside the loop so that it starts empty; a reason left by an earlier case can't
        // pass for this one.
        std::string why;
        if (c.isLayout)
            EXPECT_FALSE(CLayoutObject::FromBlock(bytes.data(), bytes.size(), why)) << c.what;
        else
            EXPECT_FALSE(CShapeObject::FromBlock(bytes.data(), bytes.size(), why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // Every prefix of a good block is refused, never read past.
    for (size_t n = 0; n < good.size(); ++n) {
        std::string why;
        EXPECT_FALSE(CShapeObject::FromBlock(good.data(), n, why)) << n;
    }
    // A negative count reads as an empty layout, as the count 0 does.
    std::vector<uint8_t> negative = goodLayout;
    // These bits are -1 as a signed number. The bytes of the two shapes still follow the count and
    // are left unread.
    Put32(negative, countAt, 0xFFFFFFFF);
    std::string why;
    auto back = CLayoutObject::FromBlock(negative.data(), negative.size(), why);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Shapes().empty());
}

TEST(ShapeNames, NextDefaultNumberReadsTheDigitsAfterThePrefix)
{
    controls::CCatalogue library;
    EXPECT_EQ(NextDefaultNameNumber(library, "Shape-"), 1);
    // "shape-12x" counts as 12, so the prefix matches in either case and reading stops at the
    // first character that is no digit. "Shape-abc" and the empty name give no number, and
    // "Layout-40" counts only for its own prefix. The result is the highest number found plus one.
    for (const char* name : {"Shape-7", "shape-12x", "Shape-abc", "Layout-40", "", "Shape-1234567"}) {
        auto item = std::make_unique<controls::CCatalogueOb>();
        item->SetName(name);
        library.InsertItem(library.GetCount(), std::move(item));
    }
    // Six characters at most: 1234567 reads as 123456.
    EXPECT_EQ(NextDefaultNameNumber(library, "Shape-"), 123457);
    // Index 5 is "Shape-1234567", the last name added. Without it the highest number is the 12 of
    // "shape-12x", hence 13.
    library.DeleteItem(5);
    EXPECT_EQ(NextDefaultNameNumber(library, "Shape-"), 13);
    EXPECT_EQ(NextDefaultNameNumber(library, "Layout-"), 41);
}
