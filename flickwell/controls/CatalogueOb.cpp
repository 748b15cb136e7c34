/*
 * Holds an item's name, icon pictures and data blocks, and turns them into bytes and back in two
 * layouts. A library file stores four separate parts through WritePart and ReadPart, while the
 * clipboard gets one continuous stream from ToStream, read by FromStream. Both use the same
 * helpers for counts, strings, blocks and pictures, so a change to a writing helper needs the same
 * change in its reader. Setters zero the offset of the part they touch, and NeedsWrite looks for
 * such zeros.
 */
#include "CatalogueOb.h"

#include <cstring>

namespace controls {

namespace catalogue {

// Counts below 65535 take two bytes. 0xFFFF is the escape for the long form, so 65534 is written
// as FFFE alone, but 65535 as FFFF followed by four bytes.
void WriteCount(CArchive& ar, uint32_t n)
{
    if (n < 0xFFFF) {
        ar.Write16(uint16_t(n));
    } else {
        ar.Write16(0xFFFF);
        ar.Write32(n);
    }
}

bool ReadCount(CArchive& ar, uint32_t& n)
{
    uint16_t w = 0;
    if (!ar.Read16(w))
        return false;
    if (w != 0xFFFF) {
        n = w;
        return true;
    }
    return ar.Read32(n);
}

// The length prefix grows with the string: 254 takes one byte, 255 takes FF and two bytes, and
// 65534 already takes the four-byte form, because FFFE after FF is reserved as the mark of a wide
// string.
void WriteString(CArchive& ar, const std::string& s)
{
    const size_t n = s.size();
    if (n < 255) {
        ar.Write8(uint8_t(n));
    } else if (n < 0xFFFE) {
        ar.Write8(0xFF);
        ar.Write16(uint16_t(n));
    } else {
        ar.Write8(0xFF);
        ar.Write16(0xFFFF);
        ar.Write32(uint32_t(n));
    }
    ar.Write(s.data(), n);
}

bool ReadString(CArchive& ar, std::string& s)
{
    s.clear();
    uint8_t b = 0;
    if (!ar.Read8(b))
        return false;
    uint32_t n = b;
    if (b == 0xFF) {
        uint16_t w = 0;
        if (!ar.Read16(w))
            return false;
        n = w;
        // 0xFFFE announces a wide-character string, which no library holds.
        if (w == 0xFFFE) {
            ar.Fail();
            return false;
        }
        if (w == 0xFFFF && !ar.Read32(n))
            return false;
    }
    // The length comes from the data, so it is held against the bytes left before assign allocates
    // and copies that much.
    if (n > ar.Remaining()) {
        ar.Fail();
        return false;
    }
    s.assign(reinterpret_cast<const char*>(ar.Current()), n);
    return ar.Skip(n);
}

} // namespace catalogue

namespace {

using namespace catalogue;

constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;

// Class introductions and objects of one archive, numbered from 1 in the
// order they appear; only the picture class is ever referred to again.
struct ClassNumbers {
    uint32_t count = 0;
    uint32_t dibClass = 0;
};

void WriteClassIntro(CArchive& ar, const char* name)
{
    const auto length = uint16_t(std::strlen(name));
    ar.Write16(kNewClassTag);
    ar.Write16(0); // schema
    ar.Write16(length);
    ar.Write(name, length);
}

// Expects the caller to have read the new-class tag already. The length must match before memcmp
// runs, which keeps the comparison inside both the name and the archive.
bool ReadClassIntro(CArchive& ar, const char* expected)
{
    uint16_t schema = 0, length = 0;
    if (!ar.Read16(schema) || !ar.Read16(length) || length != std::strlen(expected) || length > ar.Remaining())
        return false;
    if (schema != 0 || std::memcmp(ar.Current(), expected, length) != 0)
        return false;
    return ar.Skip(length);
}

// A slot is a zero word for no picture, or a class mark followed by the picture. The first picture
// spells the class out and later ones refer back by number. In a whole-item stream the item's
// class and the item are 1 and 2, so the picture class is 3, the colour picture 4, and the mask is
// introduced by 0x8003.
void WritePicture(CArchive& ar, const CDib* dib, ClassNumbers& numbers)
{
    if (!dib || dib->Empty()) {
        ar.Write16(0);
        return;
    }
    if (numbers.dibClass == 0) {
        WriteClassIntro(ar, CDib::kClassName);
        numbers.dibClass = ++numbers.count;
    } else {
        ar.Write16(uint16_t(kClassTag | numbers.dibClass));
    }
    ++numbers.count; // the picture object
    // Serialize, which also reads pictures in, works on a copy, so the item's own picture stays
    // untouched.
    CDib copy(*dib);
    copy.Serialize(ar);
}

bool ReadPicture(CArchive& ar, std::unique_ptr<CDib>& out, ClassNumbers& numbers, std::string& error)
{
    out.reset();
    uint16_t tag = 0;
    if (!ar.Read16(tag)) {
        error = "a picture is cut short";
        return false;
    }
    if (tag == 0)
        return true;
    if (tag == kNewClassTag) {
        if (!ReadClassIntro(ar, CDib::kClassName)) {
            error = "a picture slot holds something other than a picture";
            return false;
        }
        // Numbering has to advance just as in WritePicture, once for the class and once for the
        // picture below, or a later reference such as 0x8003 would not match.
        numbers.dibClass = ++numbers.count;
    } else if (!(tag & kClassTag) || numbers.dibClass == 0 || (tag & ~kClassTag) != numbers.dibClass) {
        error = "a picture slot holds something other than a picture";
        return false;
    }
    ++numbers.count;
    auto dib = std::make_unique<CDib>();
    dib->Serialize(ar);
    if (!ar.Ok()) {
        error = dib->LastError().empty() ? std::string("a picture is cut short") : dib->LastError();
        return false;
    }
    // A picture that reads as empty is kept as null, the same state a zero tag gives, so callers
    // have one form of "absent" to test.
    if (!dib->Empty())
        out = std::move(dib);
    return true;
}

} // namespace

CCatalogueOb::CCatalogueOb(const CCatalogueOb& other)
    : name_(other.name_),
      colour_(other.colour_ ? std::make_unique<CDib>(*other.colour_) : nullptr),
      mask_(other.mask_ ? std::make_unique<CDib>(*other.mask_) : nullptr),
      blocks_(other.blocks_)
{
}

CCatalogueOb& CCatalogueOb::operator=(const CCatalogueOb& other)
{
    if (this != &other) {
        // The copy is complete before anything here changes, so an exception while copying
        // pictures leaves this item as it was. The swapped-out contents are freed with the local
        // copy.
        CCatalogueOb copy(other);
        std::swap(name_, copy.name_);
        std::swap(colour_, copy.colour_);
        std::swap(mask_, copy.mask_);
        std::swap(blocks_, copy.blocks_);
        offsets_ = {};
    }
    return *this;
}

void CCatalogueOb::SetName(const std::string& name)
{
    name_ = name;
    // Zero means the part has no valid place in the file, so NeedsWrite reports true until
    // SetPartOffset stores a new position.
    offsets_[kPartName] = 0;
}

int CCatalogueOb::FindData(const std::string& format) const
{
    for (size_t i = 0; i < blocks_.size(); ++i)
        if (blocks_[i].name == format)
            return int(i);
    return -1;
}

int CCatalogueOb::GetData(const std::string& format, void* buffer, uint32_t& size) const
{
    const int i = FindData(format);
    if (i < 0)
        return -1;
    const Block& block = blocks_[size_t(i)];
    const uint32_t wanted = uint32_t(block.bytes.size());
    const bool fits = size >= wanted;
    // The block's size is reported even when the buffer is too small, so a caller can pass size 0
    // first, allocate, and call again. If no such block exists, size is left alone.
    size = wanted;
    if (!fits)
        return -1;
    if (wanted)
        std::memcpy(buffer, block.bytes.data(), wanted);
    return 0;
}

int CCatalogueOb::SetData(const std::string& format, const void* bytes, uint32_t size)
{
    // The first block of that name is dropped and the new one appended, so block indexes may
    // shift. The bytes passed in must not belong to the block being replaced, since it is freed
    // before they are copied. A null pointer stores an empty block whatever the size.
    RemoveData(format);
    const auto* p = static_cast<const uint8_t*>(bytes);
    blocks_.push_back(Block{0, format, std::vector<uint8_t>(p, p + (p ? size : 0))});
    offsets_[kPartData] = 0;
    return 0;
}

int CCatalogueOb::RemoveData(const std::string& format)
{
    offsets_[kPartData] = 0;
    const int i = FindData(format);
    if (i < 0)
        return -1;
    blocks_.erase(blocks_.begin() + i);
    return 0;
}

void CCatalogueOb::AddClipboardData(uint32_t format, const std::string& formatName, const void* bytes, uint32_t size)
{
    offsets_[kPartData] = 0;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // Unlike SetData this doesn't replace anything, so several blocks may share a name, and
    // FindData then returns the first. The number is cut to 16 bits and the name to 255 bytes.
    blocks_.push_back(Block{format & 0xFFFF, formatName.substr(0, 255),
                            std::vector<uint8_t>(p, p + (p ? size : 0))});
}

void CCatalogueOb::SetPictures(std::unique_ptr<CDib> colour, std::unique_ptr<CDib> mask)
{
    colour_ = std::move(colour);
    mask_ = std::move(mask);
    offsets_[kPartColour] = 0;
    offsets_[kPartMask] = 0;
}

bool CCatalogueOb::NeedsWrite() const
{
    for (uint32_t offset : offsets_)
        if (offset == 0)
            return true;
    return false;
}

// Blocks are stored by column: count and ids, count and names, count and sizes, then the bytes of
// all blocks end to end. Two blocks of 3 and 5 bytes finish with the count 2, the sizes 3 and 5,
// and 8 bytes of data. ReadBlocks depends on this order.
void CCatalogueOb::WriteBlocks(CArchive& ar) const
{
    const auto n = uint32_t(blocks_.size());
    WriteCount(ar, n);
    for (const Block& b : blocks_)
        ar.Write32(b.id);
    WriteCount(ar, n);
    for (const Block& b : blocks_)
        WriteString(ar, b.name);
    WriteCount(ar, n);
    for (const Block& b : blocks_)
        ar.Write32(uint32_t(b.bytes.size()));
    for (const Block& b : blocks_)
        ar.Write(b.bytes.data(), b.bytes.size());
}

bool CCatalogueOb::ReadBlocks(CArchive& ar, std::string& error)
{
    blocks_.clear();
    uint32_t n = 0;
    // Each list is checked against the bytes left before anything is sized
    // from it: a count can claim no more entries than there are bytes.
    if (!ReadCount(ar, n) || uint64_t(n) * 4 > ar.Remaining()) {
        error = "a list of data blocks is cut short";
        return false;
    }
    // Reading goes into a local list, so a failure further down leaves the item with no blocks
    // instead of half-filled ones.
    std::vector<Block> blocks(n);
    for (Block& b : blocks)
        ar.Read32(b.id);
    uint32_t names = 0;
    // Each name takes at least its one length byte, so more names than bytes left can't be right.
    if (!ReadCount(ar, names) || names != n || n > ar.Remaining()) {
        error = ar.Ok() ? "the lists of data blocks disagree" : "a list of data blocks is cut short";
        return false;
    }
    for (Block& b : blocks)
        if (!ReadString(ar, b.name)) {
            error = "a data block's name is cut short";
            return false;
        }
    uint32_t sizes = 0;
    if (!ReadCount(ar, sizes) || sizes != n || uint64_t(n) * 4 > ar.Remaining()) {
        error = ar.Ok() ? "the lists of data blocks disagree" : "a list of data blocks is cut short";
        return false;
    }
    std::vector<uint32_t> size(n);
    // The sum is 64 bits wide because two sizes near 4 GB would wrap a 32-bit total to a small
    // number and pass the check below.
    uint64_t total = 0;
    for (uint32_t& s : size) {
        ar.Read32(s);
        total += s;
    }
    if (!ar.Ok() || total > ar.Remaining()) {
        error = "a data block is cut short";
        ar.Fail();
        return false;
    }
    // The total has been checked against the bytes left, so each slice lies inside the archive and
    // needs no test of its own.
    for (size_t i = 0; i < n; ++i) {
        blocks[i].bytes.assign(ar.Current(), ar.Current() + size[i]);
        ar.Skip(size[i]);
    }
    blocks_ = std::move(blocks);
    return true;
}

void CCatalogueOb::WritePart(Part part, CArchive& ar) const
{
    ClassNumbers numbers; // every slot of the file stands alone
    switch (part) {
    case kPartName: WriteString(ar, name_); break;
    case kPartColour: WritePicture(ar, colour_.get(), numbers); break;
    case kPartMask: WritePicture(ar, mask_.get(), numbers); break;
    case kPartData: WriteBlocks(ar); break;
    case kPartCount: break;
    }
}

bool CCatalogueOb::ReadPart(Part part, CArchive& ar, std::string& error)
{
    // Fresh numbers for each part mean the picture class must be introduced in the slot itself; a
    // back reference here is refused, even if the colour part introduced the class.
    ClassNumbers numbers;
    switch (part) {
    case kPartName:
        if (!ReadString(ar, name_)) {
            error = "an item's name is cut short";
            return false;
        }
        return true;
    case kPartColour: return ReadPicture(ar, colour_, numbers, error);
    case kPartMask: return ReadPicture(ar, mask_, numbers, error);
    case kPartData: return ReadBlocks(ar, error);
    case kPartCount: break;
    }
    return false;
}

std::vector<uint8_t> CCatalogueOb::ToStream() const
{
    CArchive ar;
    ClassNumbers numbers;
    WriteClassIntro(ar, kClassName);
    // WriteClassIntro doesn't count, so the number is set by hand. FromStream starts from the same
    // 2, and the two must agree for the mask's class reference to resolve.
    numbers.count = 2; // the item's class and the item
    WriteBlocks(ar);
    WriteString(ar, name_);
    WritePicture(ar, colour_.get(), numbers);
    WritePicture(ar, mask_.get(), numbers);
    return ar.TakeBuffer();
}

std::unique_ptr<CCatalogueOb> CCatalogueOb::FromStream(const uint8_t* data, size_t size, std::string& error)
{
    CArchive ar(data, size);
    uint16_t tag = 0;
    if (!ar.Read16(tag) || tag != kNewClassTag || !ReadClassIntro(ar, kClassName)) {
        error = "the data is not a library item";
        return nullptr;
    }
    // A fresh item has all offsets zero, so a library that takes it in sees every part as
    // unwritten. Blocks, name, colour and mask are read in the order ToStream writes them; any
    // failure discards the partial item.
    auto item = std::make_unique<CCatalogueOb>();
    ClassNumbers numbers;
    numbers.count = 2;
    if (!item->ReadBlocks(ar, error))
        return nullptr;
    if (!ReadString(ar, item->name_)) {
        error = "the item's name is cut short";
        return nullptr;
    }
    if (!ReadPicture(ar, item->colour_, numbers, error) || !ReadPicture(ar, item->mask_, numbers, error))
        return nullptr;
    return item;
}

} // namespace controls
