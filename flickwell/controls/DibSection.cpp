/*
 * Keeps a bitmap in memory as rows of 1, 4, 8, 24 or 32 bits with a header, a colour table and a
 * palette, and loads, saves, converts and draws on it. Every way of making a picture ends in
 * Adopt, which clears the old state and allocates the new rows; pixels and palette follow. Drawing
 * goes through a memory context that works on 24-bit pixels: directly on the rows of a 24-bit
 * section, otherwise on an expanded shadow that is packed back when the context is released. Until
 * that release, drawing on other depths is not visible in the stored rows.
 */
#include "DibSection.h"

#include "DibImage.h"
#include "StandardPalettes.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

namespace controls {

namespace {

// The picture's colours as a 24-bit picture of the same size.
bool ExpandTo24(const dib::Dib& src, const RGBQUAD* table, dib::Dib& out)
{
    // Both pictures are walked by the same stored row number, so the row order carries over
    // unchanged.
    if (!out.CreateForOverwrite(src.Width(), src.Height(), 24))
        return false;
    const int w = src.Width();
    for (int r = 0; r < src.Height(); ++r) {
        const uint8_t* s = src.Row(r);
        uint8_t* d = out.Row(r);
        for (int x = 0; x < w; ++x, d += 3) {
            RGBQUAD q;
            // There is no case for 24 bits, which would fall into the 32-bit branch; callers check
            // the depth first.
            switch (src.Bits()) {
            case 1:
                q = table[(s[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                q = table[x % 2 ? s[x / 2] & 15 : s[x / 2] >> 4];
                break;
            case 8:
                q = table[s[x]];
                break;
            default: // 32
                q = {s[4 * x], s[4 * x + 1], s[4 * x + 2], 0};
                break;
            }
            d[0] = q.blue;
            d[1] = q.green;
            d[2] = q.red;
        }
    }
    return true;
}

// Writes a 24-bit drawing back onto a picture of another depth, each colour
// mapped to its nearest colour-table entry.
void PackFrom24(const dib::Dib& src, const RGBQUAD* table, int entries, dib::Dib& out)
{
    // At 32 bits there are no entries and the matcher is never asked. The whole picture is packed,
    // not just the part drawn on, so the cost follows the picture's size.
    NearestColour nearest(std::vector<RGBQUAD>(table, table + entries));
    const int w = out.Width();
    for (int r = 0; r < out.Height(); ++r) {
        const uint8_t* s = src.Row(r);
        uint8_t* d = out.Row(r);
        for (int x = 0; x < w; ++x, s += 3) {
            // Only the three colour bytes are replaced; the fourth keeps its stored value.
            if (out.Bits() == 32) {
                d[4 * x] = s[0];
                d[4 * x + 1] = s[1];
                d[4 * x + 2] = s[2];
                continue;
            }
            const uint8_t v = nearest.Index(s[2], s[1], s[0]);
            if (out.Bits() == 8) {
                d[x] = v;
            } else if (out.Bits() == 4) {
                // The rows still hold the old picture, so the neighbouring pixel's half must
                // survive: with 0x3A stored and v = 5, an odd x gives 0x35 and an even x gives
                // 0x5A.
                d[x / 2] = x % 2 ? uint8_t((d[x / 2] & 0xF0) | (v & 15)) : uint8_t((d[x / 2] & 0x0F) | v << 4);
            } else {
                // The bit is set or cleared explicitly, because the old picture may have left it
                // either way.
                const uint8_t bit = uint8_t(0x80 >> (x % 8));
                d[x / 8] = (v & 1) ? uint8_t(d[x / 8] | bit) : uint8_t(d[x / 8] & ~bit);
            }
        }
    }
}

// Puts two corners given in any order into left, top, right, bottom: (5, 9) and (2, 3) give 2, 3,
// 5, 9.
gdi::RECT Normalised(int x1, int y1, int x2, int y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Releases the memory context when a drawing operation ends.
struct MemoryDCScope {
    explicit MemoryDCScope(CDIBSection& s) : section(s), dc(s.GetMemoryDC()) {}
    // Runs on every return path, so each drawing method packs its result back however it leaves.
    // When no context could be made there is nothing to release.
    ~MemoryDCScope()
    {
        if (dc)
            section.ReleaseMemoryDC();
    }
    CDIBSection& section;
    gdi::DC* dc;
};

} // namespace

CDIBSection::~CDIBSection()
{
    DeleteObject();
}

// Returns the section to the empty state. The context goes before the shadow and rows it draws on,
// and an open shadow is dropped without being packed back.
void CDIBSection::DeleteObject()
{
    memoryDC_.reset();
    shadow_.reset();
    pixels_.Clear();
    palette_.clear();
    header_ = BITMAPINFOHEADER{};
    header_.biSize = 0;
    header_.biPlanes = 0;
    table_.fill({});
    colourCount_ = 0;
    useDrawDib_ = false;
}

// Replaces the section's picture with an empty one of the header's size and depth. The old state
// is wiped first, so neither argument may refer to this section's own header or table. A table,
// when given, must hold as many entries as the depth has colours. The palette is left empty for
// the caller to fill.
bool CDIBSection::Adopt(const BITMAPINFOHEADER& header, const RGBQUAD* table)
{
    DeleteObject();
    const int bits = header.biBitCount;
    if (!pixels_.Create(header.biWidth, header.biHeight < 0 ? -header.biHeight : header.biHeight, bits))
        return false;
    header_ = BITMAPINFOHEADER{};
    header_.biWidth = header.biWidth;
    // Stored as a positive height, which marks the rows as bottom-up.
    header_.biHeight = pixels_.Height();
    header_.biBitCount = uint16_t(bits);
    header_.biSizeImage = uint32_t(pixels_.ByteSize());
    colourCount_ = NumColours(bits);
    if (table)
        std::copy(table, table + colourCount_, table_.begin());
    return true;
}

// The arguments carry no lengths: a non-null table must hold the number of entries the layout
// reports, and bits must cover all rows. On failure the section stays empty, as the old picture is
// already gone.
bool CDIBSection::Create(const BITMAPINFOHEADER& header, const RGBQUAD* table, const uint8_t* bits)
{
    DeleteObject();
    const LayoutResult r = CheckInfoHeader(header);
    if (!bits || !r.layout)
        return false;
    // Depths and layouts the section does not keep are converted to 24 bits.
    if (header.biBitCount == 16 || r.layout->maskBytes || header.biHeight < 0) {
        std::vector<RGBQUAD> t(table, table ? table + r.layout->colourEntries : table);
        // Masks are expected in the 12 bytes directly before the rows; Load arranges its buffer
        // that way. The decoded image is RGB32, so CreateFromBitmap stores it with 32 bits.
        const QImage image = DecodeToImage(header, t, r.layout->maskBytes ? bits - 12 : nullptr, bits);
        return CreateFromBitmap(image);
    }
    // Adopt copies a full table for the depth, but a header may declare fewer colours. With 16
    // entries given for an 8-bit picture, the other 240 are zeros rather than reads past the
    // caller's array.
    std::array<RGBQUAD, 256> full{};
    if (table)
        std::copy(table, table + std::min<uint32_t>(r.layout->colourEntries, 256), full.begin());
    if (!Adopt(header, full.data()))
        return false;
    std::memcpy(pixels_.Bits8(), bits, pixels_.ByteSize());
    CreatePaletteFromColorTable();
    return true;
}

bool CDIBSection::CreateFromBitmap(const QImage& image, const std::vector<PALETTEENTRY>* palette)
{
    DeleteObject();
    if (image.isNull())
        return false;
    int bits = ImageDepth(image);
    // The section does not keep 16-bit rows; 24 bits hold the same colours without loss.
    if (bits == 16)
        bits = 24;
    std::vector<RGBQUAD> table;
    std::vector<uint8_t> rows;
    const std::vector<RGBQUAD> given = palette ? TableFromPalette(*palette) : std::vector<RGBQUAD>{};
    if (!EncodeImage(image, bits, table, rows, given))
        return false;
    BITMAPINFOHEADER h;
    h.biWidth = image.width();
    h.biHeight = image.height();
    h.biBitCount = uint16_t(bits);
    // Adopt reads as many entries as the depth has colours, at most 256, so the table is brought
    // to that size for every depth.
    table.resize(256);
    if (!Adopt(h, table.data()))
        return false;
    std::memcpy(pixels_.Bits8(), rows.data(), std::min(rows.size(), pixels_.ByteSize()));
    // Comes after Adopt, which clears the palette and sets the colour count that SetPalette
    // depends on.
    if (palette && !palette->empty())
        SetPalette(*palette);
    else
        CreatePaletteFromColorTable();
    return true;
}

bool CDIBSection::CreateEmpty(int width, int height, int planes, int bitsPerPixel, const uint8_t* bits,
                              const std::vector<PALETTEENTRY>* palette)
{
    DeleteObject();
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    // Planes and bits are multiplied into one packed depth: 4 planes of 1 bit make a 4-bit
    // picture. A product of 16 is raised to 24.
    h.biBitCount = uint16_t(planes * bitsPerPixel);
    if (h.biBitCount == 16)
        h.biBitCount = 24;
    if (!CheckInfoHeader(h).layout || !Adopt(h, nullptr))
        return false;
    if (palette && !palette->empty())
        SetLogPalette(palette);
    else
        SetPalette(StandardPalette(colourCount_ ? colourCount_ : 256));
    // The table has to be in place by now, because on an indexed picture white is stored as the
    // nearest table entry.
    Fill(0xFFFFFF);
    // The caller's rows replace the white fill. They must span ByteSize() bytes in the layout of
    // the depth actually created.
    if (bits)
        std::memcpy(pixels_.Bits8(), bits, pixels_.ByteSize());
    return true;
}

// Reads the file piece by piece, checking each piece before the next depends on it. The old
// picture is dropped at the start, so a refused file leaves the section empty, with the reason in
// error when the caller passed one.
bool CDIBSection::Load(const std::string& path, std::string* error)
{
    DeleteObject();
    const auto refuse = [error](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return refuse("The file could not be opened.");
    const QByteArray head = file.read(kFileHeaderSize + kInfoHeaderSize);
    // The signature is tested before the full header length, so a short file of another kind is
    // reported as not a bitmap rather than as a cut bitmap.
    if (head.size() < qsizetype(kFileHeaderSize) ||
        Get16(reinterpret_cast<const uint8_t*>(head.constData())) != kBitmapType)
        return refuse("The file is not a bitmap.");
    if (head.size() < qsizetype(kFileHeaderSize + kInfoHeaderSize))
        return refuse("The bitmap is shorter than its headers.");
    const auto* p = reinterpret_cast<const uint8_t*>(head.constData());
    const BITMAPFILEHEADER fh = ReadFileHeader(p);
    const BITMAPINFOHEADER ih = ReadInfoHeader(p + kFileHeaderSize);
    const LayoutResult r = CheckInfoHeader(ih);
    if (!r.layout)
        return refuse(r.error.c_str());
    const QByteArray table = file.read(qint64(r.layout->TableBytes()));
    if (uint64_t(table.size()) != r.layout->TableBytes())
        return refuse("The bitmap's colour table is cut short.");
    // The rows may start later than the end of the table, and the seek skips such a gap, but they
    // may not overlap the headers or the table.
    if (fh.bfOffBits < kFileHeaderSize + kInfoHeaderSize + r.layout->TableBytes() || !file.seek(fh.bfOffBits))
        return refuse("The bitmap's pixel data does not lie where its header says.");
    // Create takes a bare pointer without a length, so a short read has to be caught here.
    const QByteArray bits = file.read(qint64(r.layout->imageBytes));
    if (uint64_t(bits.size()) != r.layout->imageBytes)
        return refuse("The bitmap is cut short: its pixel rows are missing.");
    std::vector<RGBQUAD> entries(r.layout->colourEntries);
    const auto* t = reinterpret_cast<const uint8_t*>(table.constData());
    // Entries are stored as blue, green, red and a fourth byte, which is dropped.
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i] = {t[4 * i], t[4 * i + 1], t[4 * i + 2], 0};
    const auto* pix = reinterpret_cast<const uint8_t*>(bits.constData());
    // Bit-field masks sit right before the rows for the converter.
    std::vector<uint8_t> joined;
    if (r.layout->maskBytes) {
        // The 12 mask bytes are taken from behind the colour entries and put in front of a copy of
        // the rows. Moving pix past them lets Create find them at bits - 12; the buffer must live
        // until that call returns.
        joined.assign(t + entries.size() * 4, t + entries.size() * 4 + 12);
        joined.insert(joined.end(), pix, pix + bits.size());
        pix = joined.data() + 12;
    }
    if (!Create(ih, entries.data(), pix))
        return refuse("The bitmap could not be made.");
    return true;
}

// Takes over the stored rows, table and palette of another section. Drawing still held in the
// source's open shadow is not included.
bool CDIBSection::Copy(const CDIBSection& source)
{
    // Copying onto itself would wipe the picture in Adopt before it could be read.
    if (&source == this)
        return !Empty();
    if (source.Empty()) {
        DeleteObject();
        return false;
    }
    if (!Adopt(source.header_, source.table_.data()))
        return false;
    std::memcpy(pixels_.Bits8(), source.pixels_.Bits8(), pixels_.ByteSize());
    // Copied rather than derived from the table, since the two can differ: a direct-colour picture
    // has a palette but no table.
    palette_ = source.palette_;
    useDrawDib_ = source.useDrawDib_;
    return true;
}

// Builds the new picture in a temporary section, draws the old one into it and copies the result
// back, so a failure before that copy leaves this section as it was.
bool CDIBSection::ChangeFormat(int width, int height, int planes, int bitsPerPixel, const gdi::POINT* origin)
{
    const int bits = planes * bitsPerPixel;
    std::vector<PALETTEENTRY> palette;
    if (bits == 1 || bits == 4) {
        palette = StandardPalette(bits == 1 ? 2 : 16);
    } else if (bits == 8) {
        palette = StandardPalette(256);
        // Only an indexed picture passes on its colours: a 4-bit one supplies the first 16 entries
        // and the other 240 stay standard.
        for (size_t i = 0; i < palette_.size() && i < palette.size() && colourCount_; ++i)
            palette[i] = palette_[i];
    } else {
        palette = palette_;
    }
    CDIBSection temp;
    if (!temp.CreateEmpty(width, height, planes, bitsPerPixel, nullptr, palette.empty() ? nullptr : &palette))
        return false;
    if (!Empty()) {
        dib::Dib mine;
        const dib::Dib* src = &pixels_;
        // The context of the new section is 24-bit, so the source is brought to the same depth
        // before the copy. The expanded picture must outlive the pointer to it.
        if (pixels_.Bits() != 24) {
            if (!ExpandTo24(pixels_, table_.data(), mine))
                return false;
            src = &mine;
        }
        gdi::DC* dc = temp.GetMemoryDC();
        if (!dc)
            return false;
        // The vertical position counts stored rows from the bottom. Going from height 100 to 80
        // with no origin gives 80 - 100 = -20, so the top edges line up and the lowest 20 rows
        // fall outside. With an origin of 10 it is -10, and the top 10 rows fall off instead.
        const int ox = origin ? origin->x : 0, oy = origin ? origin->y : 0;
        // Top-left of the view is the last memory row.
        dib::Blit(dc->Picture(), 0, temp.GetHeight() - (GetHeight() - oy), *src, ox, 0, GetWidth() - ox,
                  GetHeight() - oy);
        // Packs the drawing into the rows of temp, which is where Copy reads from.
        temp.ReleaseMemoryDC();
    }
    return Copy(temp);
}

// Lays out file header, info header, colour table and rows in one buffer. An 8-bit picture has a
// table of 256 * 4 = 1024 bytes between the headers and the rows. An empty section gives only the
// headers, with the second left as zeros.
std::vector<uint8_t> CDIBSection::SaveToBytes() const
{
    const uint32_t tableBytes = uint32_t(colourCount_) * 4;
    const uint32_t offBits = uint32_t(kFileHeaderSize + kInfoHeaderSize + tableBytes);
    const uint32_t image = Empty() ? 0 : uint32_t(pixels_.ByteSize());
    std::vector<uint8_t> out(offBits + image);
    WriteFileHeader(out.data(), {kBitmapType, uint32_t(out.size()), 0, 0, offBits});
    if (!Empty()) {
        BITMAPINFOHEADER h = header_;
        h.biSizeImage = image;
        WriteInfoHeader(out.data() + kFileHeaderSize, h);
        uint8_t* t = out.data() + kFileHeaderSize + kInfoHeaderSize;
        // The fourth byte of each entry keeps the zero the buffer was filled with.
        for (int i = 0; i < colourCount_; ++i, t += 4) {
            t[0] = table_[size_t(i)].blue;
            t[1] = table_[size_t(i)].green;
            t[2] = table_[size_t(i)].red;
        }
        std::memcpy(out.data() + offBits, pixels_.Bits8(), image);
    }
    return out;
}

bool CDIBSection::Save(const std::string& path) const
{
    if (path.empty())
        return false;
    const std::vector<uint8_t> bytes = SaveToBytes();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file untouched.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
        return false;
    return file.commit();
}

// Counts stored rows, with 0 at the bottom of the picture, unlike the y of the drawing methods.
// While a shadow is open, writes made through this pointer are overwritten when it is packed back.
uint8_t* CDIBSection::GetScanLine(int row)
{
    if (Empty() || row < 0 || row >= pixels_.Height())
        return nullptr;
    return pixels_.Row(row);
}

std::vector<RGBQUAD> CDIBSection::TableVector() const
{
    return std::vector<RGBQUAD>(table_.begin(), table_.begin() + colourCount_);
}

// Recolours the picture in place, since the pixels keep their indices. Entries beyond the depth's
// count are ignored, a shorter list leaves the rest alone, and the palette is not touched.
// Direct-colour pictures are refused.
bool CDIBSection::SetColorTable(int count, const RGBQUAD* entries)
{
    if (Empty() || !entries || count <= 0 || colourCount_ == 0 || count > 256)
        return false;
    for (int i = 0; i < count && i < colourCount_; ++i)
        table_[size_t(i)] = {entries[i].blue, entries[i].green, entries[i].red, 0};
    return true;
}

bool CDIBSection::StoreColorTable(int count, const RGBQUAD* entries)
{
    return SetColorTable(count, entries);
}

// A picture without a colour table gets the standard 256 colours, so it has a palette too.
bool CDIBSection::CreatePaletteFromColorTable()
{
    palette_.clear();
    if (colourCount_ == 0) {
        palette_ = StandardPalette(256);
        return true;
    }
    palette_ = PaletteFromTable(TableVector());
    return true;
}

// The old palette is cleared before the check, so a refused one leaves the section with none. The
// argument must therefore not be the section's own palette.
bool CDIBSection::SetPalette(const std::vector<PALETTEENTRY>& palette)
{
    palette_.clear();
    if (palette.empty() || palette.size() > 256)
        return false;
    return SetLogPalette(&palette);
}

// Sets the palette and, for indexed pictures, the colour table with it. Unlike SetPalette, a
// refusal rebuilds the palette from the current table.
bool CDIBSection::SetLogPalette(const std::vector<PALETTEENTRY>* palette)
{
    if (!palette || palette->empty() || palette->size() > 256) {
        CreatePaletteFromColorTable();
        return false;
    }
    palette_ = *palette;
    if (colourCount_ == 0)
        return true;
    const std::vector<RGBQUAD> table = TableFromPalette(palette_);
    // A palette longer than the table is kept whole, while the table takes only the entries it has
    // room for.
    return StoreColorTable(int(table.size()), table.data());
}

// Only one context exists at a time: an open one is released first, which packs its drawing and
// makes the earlier pointer invalid. Null for an empty section or when the shadow cannot be made.
gdi::DC* CDIBSection::GetMemoryDC()
{
    if (memoryDC_)
        ReleaseMemoryDC();
    if (Empty())
        return nullptr;
    // Drawing lands directly in the rows here, so there is nothing to pack on release.
    if (pixels_.Bits() == 24) {
        memoryDC_ = std::make_unique<gdi::DC>(pixels_);
        return memoryDC_.get();
    }
    shadow_ = std::make_unique<dib::Dib>();
    if (!ExpandTo24(pixels_, table_.data(), *shadow_)) {
        shadow_.reset();
        return nullptr;
    }
    memoryDC_ = std::make_unique<gdi::DC>(*shadow_);
    return memoryDC_.get();
}

// Colours are matched against the table as it stands now, so a table changed while the context was
// open decides the result. Does nothing when no context is open.
bool CDIBSection::ReleaseMemoryDC()
{
    if (!memoryDC_)
        return true;
    // The context goes first because it draws on the shadow that is freed below.
    memoryDC_.reset();
    if (shadow_) {
        PackFrom24(*shadow_, table_.data(), colourCount_, pixels_);
        shadow_.reset();
    }
    return true;
}

bool CDIBSection::DrawPoint(int x, int y, int width, COLORREF colour)
{
    MemoryDCScope scope(*this);
    if (!scope.dc)
        return false;
    if (width <= 1) {
        scope.dc->SetPixelV(x, y, colour);
        return true;
    }
    const gdi::Pen old = scope.dc->SelectObject(gdi::Pen(gdi::PS_SOLID, width, colour));
    const gdi::Brush oldBrush = scope.dc->SelectObject(gdi::Brush::Null());
    // A one-pixel ellipse drawn with the thick pen and no fill leaves a round dot about the point.
    scope.dc->Ellipse(x, y, x + 1, y + 1);
    scope.dc->SelectObject(old);
    scope.dc->SelectObject(oldBrush);
    return true;
}

bool CDIBSection::DrawLine(int x1, int y1, int x2, int y2, int width, COLORREF colour)
{
    MemoryDCScope scope(*this);
    if (!scope.dc)
        return false;
    // LineTo leaves out its end point, so a line of no length would draw nothing.
    if (width <= 1 && x1 == x2 && y1 == y2) {
        scope.dc->SetPixelV(x1, y1, colour);
        return true;
    }
    const gdi::Pen old = scope.dc->SelectObject(gdi::Pen(gdi::PS_SOLID, width, colour));
    scope.dc->MoveTo(x1, y1);
    scope.dc->LineTo(x2, y2);
    // Adds the end point that LineTo leaves out.
    scope.dc->SetPixelV(x2, y2, colour);
    scope.dc->SelectObject(old);
    return true;
}

bool CDIBSection::DrawRectangle(int x1, int y1, int x2, int y2, int width, COLORREF colour, bool filled, bool rounded)
{
    // Handled before the scope is opened, because SetPixel opens a context of its own and would
    // release one already open.
    if (width <= 1 && x1 == x2 && y1 == y2)
        return SetPixel(x1, y1, colour) != gdi::CLR_INVALID;
    MemoryDCScope scope(*this);
    if (!scope.dc)
        return false;
    gdi::RECT r = Normalised(x1, y1, x2, y2);
    // Right and bottom are exclusive, so each grows by one to take in the second corner: (2, 3) to
    // (5, 9) becomes 4 by 7 pixels.
    ++r.right;
    ++r.bottom;
    // A filled shape is outlined in its own colour, so that it covers both
    // corner points as the outline does.
    const gdi::Pen old = scope.dc->SelectObject(gdi::Pen(gdi::PS_SOLID, filled ? 1 : width, colour));
    const gdi::Brush oldBrush = scope.dc->SelectObject(filled ? gdi::Brush(colour) : gdi::Brush::Null());
    // The corner ellipse is a third of each side: a shape 30 wide and 12 high gets 10 by 4.
    if (rounded)
        scope.dc->RoundRect(r.left, r.top, r.right, r.bottom, (r.right - r.left) / 3, (r.bottom - r.top) / 3);
    else
        scope.dc->Rectangle(r);
    scope.dc->SelectObject(old);
    scope.dc->SelectObject(oldBrush);
    return true;
}

// Works like DrawRectangle: the single point goes to SetPixel before a context is opened, and the
// bounds grow by one to include both corners.
bool CDIBSection::DrawEllipse(int x1, int y1, int x2, int y2, int width, COLORREF colour, bool filled)
{
    if (width <= 1 && x1 == x2 && y1 == y2)
        return SetPixel(x1, y1, colour) != gdi::CLR_INVALID;
    MemoryDCScope scope(*this);
    if (!scope.dc)
        return false;
    gdi::RECT r = Normalised(x1, y1, x2, y2);
    ++r.right;
    ++r.bottom;
    const gdi::Pen old = scope.dc->SelectObject(gdi::Pen(gdi::PS_SOLID, filled ? 1 : width, colour));
    const gdi::Brush oldBrush = scope.dc->SelectObject(filled ? gdi::Brush(colour) : gdi::Brush::Null());
    scope.dc->Ellipse(r);
    scope.dc->SelectObject(old);
    scope.dc->SelectObject(oldBrush);
    return true;
}

// Fills the connected area of the start pixel's colour, one horizontal run at a time, with a stack
// of start points instead of recursion. Areas touching only at a corner are not joined. A start
// outside the picture paints nothing and still returns true.
bool CDIBSection::FloodFill(int x, int y, COLORREF colour)
{
    MemoryDCScope scope(*this);
    if (!scope.dc)
        return false;
    dib::Dib& pic = scope.dc->Picture();
    const int w = pic.Width(), h = pic.Height();
    if (x < 0 || y < 0 || x >= w || y >= h)
        return true;
    const auto at = [&pic](int px, int py) {
        const uint8_t* p = pic.ViewRow(py) + size_t(px) * 3;
        return RGB(p[2], p[1], p[0]);
    };
    // Taken before any painting, which may overwrite the start pixel. Comparisons use 24-bit
    // colours; matching to the table happens only on release.
    const COLORREF target = at(x, y);
    // Pixels already taken are remembered, so a fill in the area's own
    // colour (or one the palette maps onto it) ends.
    std::vector<uint8_t> done(size_t(w) * size_t(h), 0);
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        // A waiting point may have been covered by another run since it was pushed.
        if (done[size_t(sy) * size_t(w) + size_t(sx)] || at(sx, sy) != target)
            continue;
        int l = sx, r = sx;
        while (l > 0 && !done[size_t(sy) * size_t(w) + size_t(l - 1)] && at(l - 1, sy) == target)
            --l;
        while (r + 1 < w && !done[size_t(sy) * size_t(w) + size_t(r + 1)] && at(r + 1, sy) == target)
            ++r;
        uint8_t* row = pic.ViewRow(sy);
        for (int i = l; i <= r; ++i) {
            done[size_t(sy) * size_t(w) + size_t(i)] = 1;
            row[3 * i] = uint8_t(GetBValue(colour));
            row[3 * i + 1] = uint8_t(GetGValue(colour));
            row[3 * i + 2] = uint8_t(GetRValue(colour));
        }
        // Each matching stretch in the rows above and below is pushed once, at its left end: if 3
        // to 5 and 8 to 9 match under a run from 2 to 9, only 3 and 8 are pushed.
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            for (int i = l; i <= r; ++i)
                if (!done[size_t(ny) * size_t(w) + size_t(i)] && at(i, ny) == target &&
                    (i == l || at(i - 1, ny) != target || done[size_t(ny) * size_t(w) + size_t(i - 1)]))
                    stack.push_back({i, ny});
        }
    }
    return true;
}

bool CDIBSection::Fill(COLORREF colour)
{
    const gdi::RECT all{0, 0, GetWidth() + 1, GetHeight() + 1};
    return FillRect(&all, colour);
}

bool CDIBSection::FillRect(const gdi::RECT* rect, COLORREF colour)
{
    if (!rect)
        return false;
    MemoryDCScope scope(*this);
    if (!scope.dc)
        return false;
    scope.dc->FillSolidRect(*rect, colour);
    return true;
}

// Takes y from the top. An empty section gives 0, the same value as black, while a point outside
// gives CLR_INVALID. Drawing still held in an open shadow is not seen.
COLORREF CDIBSection::GetPixel(int x, int y)
{
    if (Empty())
        return 0;
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return gdi::CLR_INVALID;
    // Read straight from the rows: no context, so nothing is written back.
    const uint8_t* row = pixels_.ViewRow(y);
    switch (pixels_.Bits()) {
    case 1:
        return ColourOf(table_[(row[x / 8] >> (7 - x % 8)) & 1]);
    case 4:
        return ColourOf(table_[x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4]);
    case 8:
        return ColourOf(table_[row[x]]);
    case 24:
        return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default:
        return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    }
}

// The result comes from the 24-bit context before the scope packs it, so an indexed picture may
// store a different, nearest colour. Outside 24 bits each call expands and packs the whole
// picture, which makes it costly in a loop.
COLORREF CDIBSection::SetPixel(int x, int y, COLORREF colour)
{
    MemoryDCScope scope(*this);
    return scope.dc ? scope.dc->SetPixel(x, y, colour) : gdi::CLR_INVALID;
}

} // namespace controls
