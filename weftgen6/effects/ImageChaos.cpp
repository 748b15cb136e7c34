/*
 * Plans the collage completely before painting it. The CQuarterBlock constructor makes the random
 * choices and stores them as rectangles in the original's pixels; ApplyImageChaosFilter then
 * fetches the blocks one by one, and DrawSubBlock scales the destination by the anti-alias level
 * and paints two source cells into it, told apart by a mask. MirrorQuarter has to come last,
 * because it copies whatever the quarter holds at that moment. The stop flag is polled during the
 * planning and between blocks.
 */
#include "ImageChaos.h"

#include "Log.h"
#include "Masks.h"
#include "ParamChecks.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

struct TypeRow {
    int type;
    const char* text;
};
constexpr TypeRow SubBlockTypeTable[IMAGECHAOS_TYPES] = {
    {0, "Mixed"}, {1, "Rising Triangles"}, {2, "Falling Triangles"}, {3, "Rectangles"}, {4, "Ellipses"}};

// Draws 0 to 3 and turns 0 into 4, so the result is a real shape; 0 itself means mixed and has no
// case in DrawSubBlock.
int RandomSubBlockType()
{
    const int t = RandomIntRange(0, 3);
    return t == 0 ? 4 : t;
}

bool StopRaised(const std::atomic<int>* stop)
{
    return stop && stop->load() != 0;
}

// Cell (col, row) of a columns × rows grid over width × height.
gdi::RECT GridCell(unsigned col, unsigned row, unsigned columns, unsigned rows, unsigned width, unsigned height)
{
    // Multiplying before dividing makes neighbours share an edge exactly and ends the last cell on
    // the full size: width 100 in 3 columns gives edges 0, 33, 66 and 100. Cells can therefore
    // differ by a pixel, and some are empty when there are more columns than pixels.
    return {int(col * width / columns), int(row * height / rows), int((col + 1) * width / columns),
            int((row + 1) * height / rows)};
}

} // namespace

bool ImageChaosParams::GoodParams()
{
    m_uAcross = std::clamp(m_uAcross, IMAGECHAOS_MIN_BLOCKS, IMAGECHAOS_MAX_BLOCKS);
    m_uDown = std::clamp(m_uDown, IMAGECHAOS_MIN_BLOCKS, IMAGECHAOS_MAX_BLOCKS);
    ClampParam(m_iSubBlockType, 0, IMAGECHAOS_TYPES - 1);
    return true;
}

void ImageChaosParams::AutoChoose()
{
    m_uAcross = uint32_t(RandomIntRange(int(IMAGECHAOS_MIN_BLOCKS), int(IMAGECHAOS_MAX_BLOCKS / 2)));
    m_uDown = uint32_t(RandomIntRange(int(IMAGECHAOS_MIN_BLOCKS), int(IMAGECHAOS_MAX_BLOCKS / 2)));
    m_iSubBlockType = 0;
}

CQuarterBlock::CQuarterBlock(const ImageChaosParams& params, SIZE originalSize, const std::atomic<int>* stop)
{
    unsigned a = params.m_uAcross, b = params.m_uDown;
    // m_Blocks holds 100 entries, exactly 10 × 10, so a larger count must not reach the loop; one
    // side too large resets both to 2.
    if (a > IMAGECHAOS_MAX_BLOCKS || b > IMAGECHAOS_MAX_BLOCKS) {
        TheLog().Log(1, "CQuarterBlock (%d,%d)constructor, too many sub blocks\n", int(a), int(b));
        a = b = 2;
    }
    if (a == 0 || b == 0)
        return;
    const unsigned n = a * b, cells = 4 * n;
    const unsigned W = unsigned(std::max(0, originalSize.cx)), H = unsigned(std::max(0, originalSize.cy));
    std::vector<uint8_t> used(cells, 0);
    // A free cell of the source grid; cell 0 once the user stopped. At most
    // half the cells are ever taken, so the search ends.
    const auto sourceCell = [&] {
        for (;;) {
            const unsigned d = unsigned(RandomIntRange(0, int(cells) - 1));
            // Tested after each draw so that a stop also ends a search that keeps hitting taken
            // cells; cell 0 is returned without being marked.
            if (StopRaised(stop))
                return GridCell(0, 0, 2 * a, 2 * b, W, H);
            if (!used[d]) {
                used[d] = 1;
                // Cells are numbered row by row: with a = 3 the grid is 6 wide, and d = 17 is
                // column 5, row 2.
                return GridCell(d % (2 * a), d / (2 * a), 2 * a, 2 * b, W, H);
            }
        }
    };
    for (unsigned j = 0; j < a; ++j)
        for (unsigned k = 0; k < b; ++k) {
            SubBlock& block = m_Blocks[m_iCount];
            block.quarter = GridCell(j, k, a, b, W / 2, H / 2);
            block.first = sourceCell();
            block.second = sourceCell();
            block.type = params.m_iSubBlockType == 0 ? RandomSubBlockType() : params.m_iSubBlockType;
            // Raised only once the block is complete, so after a stop Count() covers just the
            // filled entries.
            ++m_iCount;
            if (StopRaised(stop))
                return;
        }
}

void CQuarterBlock::GetSubBlockAt(SubBlock& destination, int index) const
{
    if (index < 0 || index >= m_iCount) {
        TheLog().Log(1, "GetSubBlockAt (%d):Range error, max is %d\n", index, m_iCount - 1);
        // Entry 0 exists even in an empty layout, where it holds SubBlock's default values.
        index = 0;
    }
    destination = m_Blocks[index];
}

std::string GetSubBlockTypeDesc(int type)
{
    for (const TypeRow& row : SubBlockTypeTable)
        if (row.type == type)
            return row.text;
    TheLog().Log(0, "GetSubBlockTypeDesc could not match type%d\n", type);
    return SubBlockTypeTable[0].text;
}

int GetSubBlockTypeFromDesc(const std::string& text)
{
    const auto same = [&](const char* t) {
        // The four-iterator form also compares lengths, so a mere prefix does not match; the
        // uint8_t cast keeps tolower from receiving a negative char.
        return std::equal(text.begin(), text.end(), t, t + std::char_traits<char>::length(t),
                          [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
    };
    for (const TypeRow& row : SubBlockTypeTable)
        if (same(row.text))
            return row.type;
    TheLog().Log(0, "GetSubBlockTypeFromDesc(%s) could not match\n", text.c_str());
    return SubBlockTypeTable[0].type;
}

void DrawSubBlock(gdi::DC& drawing, const SubBlock& block, const gdi::DC& original, int aa)
{
    const int w = block.quarter.right - block.quarter.left, h = block.quarter.bottom - block.quarter.top;
    const gdi::POINT at{aa * block.quarter.left, aa * block.quarter.top};
    const SIZE size{aa * w, aa * h};
    if (size.cx <= 0 || size.cy <= 0)
        return;
    // Each piece is its own source cell stretched over the destination: a
    // cell may be narrower than the quarter's, and reading the quarter's
    // size from its corner would run into the next cell or off the
    // original's right and bottom edges.
    const auto pieceSize = [](const gdi::RECT& r) { return SIZE{r.right - r.left, r.bottom - r.top}; };
    const SIZE first = pieceSize(block.first), second = pieceSize(block.second);
    if (first.cx <= 0 || first.cy <= 0 || second.cx <= 0 || second.cy <= 0)
        return;
    drawing.StretchBlt(at.x, at.y, size.cx, size.cy, original, block.first.left, block.first.top, first.cx,
                       first.cy, gdi::SRCCOPY);
    const std::unique_ptr<gdi::DC> mask = CreateMonochromeDC(size.cx, size.cy);
    // Without a mask the block keeps its first piece alone.
    if (!mask) {
        TheLog().Log(1, "CreateMonochromeDC failed in OBSB");
        return;
    }
    mask->FillSolidRect(0, 0, size.cx, size.cy, 0);
    const int W = size.cx, H = size.cy;
    switch (block.type) {
    case 1: {
        const gdi::POINT triangle[] = {{0, H}, {W, 0}, {W, H}};
        mask->Polygon(triangle, 3);
        break;
    }
    case 2: {
        const gdi::POINT triangle[] = {{0, 0}, {W, H}, {0, H}};
        mask->Polygon(triangle, 3);
        break;
    }
    case 3:
        mask->Rectangle(W / 5, H / 5, W - W / 5, H - H / 5);
        break;
    case 4:
        mask->Ellipse(0, 0, W, H);
        break;
    default:
        break;
    }
    TransparentBlitRect(drawing, at, size, original, {block.second.left, block.second.top}, second, *mask);
}

void MirrorQuarter(gdi::DC& drawing, SIZE drawingSize, int aa)
{
    const int bx = drawingSize.cx / 2, cy = drawingSize.cy / 2;
    // A negative source extent makes StretchBlt read backwards, which is the mirroring. The
    // destination starts aa pixels before the axis and is 2 * aa wider than the half, so an odd
    // last column is covered too: 401 wide at aa 1 gives bx 200 and a destination from 199 to 401.
    drawing.StretchBlt(bx - aa, 0, bx + 2 * aa, cy, drawing, bx - aa, 0, -bx, cy, gdi::SRCCOPY);
    // Works on the full width, so it needs the right half already filled by the step above.
    drawing.StretchBlt(0, cy - aa, drawingSize.cx, cy + 2 * aa, drawing, 0, cy - aa, drawingSize.cx, -cy,
                       gdi::SRCCOPY);
}

bool ApplyImageChaosFilter(const ImageChaosParams& params, XformContext& context)
{
    if (!context.CheckDCsOK())
        return false;
    CDADC& in = *context.pdcIn;
    CDADC& out = *context.pdcFil;
    const int aa = context.GetAntiAliasLevel();
    const SIZE size{in.Width(), in.Height()}, drawingSize{out.Width(), out.Height()};
    gdi::DC drawing(out.Dib());
    const gdi::DC original(in.Dib());
    context.Progress(0, 5, 100, "I feel funny...");
    const CQuarterBlock layout(params, size, context.abort);
    const int count = layout.Count();
    for (int i = 0; i < count; ++i) {
        SubBlock block;
        layout.GetSubBlockAt(block, i);
        DrawSubBlock(drawing, block, original, aa);
        context.Progress(5, 100, i * 100 / count);
        if (context.Stopped())
            break;
    }
    // A stop leaves the loop but not the function: the blocks painted so far are still mirrored.
    MirrorQuarter(drawing, drawingSize, aa);
    context.Progress(5, 100, 101, "");
    return !context.Stopped();
}
