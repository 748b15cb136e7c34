/*
 * Builds and processes force fields, the byte-per-pixel maps made from a picture. CreateForceField
 * measures every pixel against the selection, then sends the raw values down one of three paths by
 * the selection's smoothing: blur, edge map or plain stretch. The edge map path itself ends in the
 * blur, and the blur ends in the stretch. The threshold functions read a finished field through
 * its histogram. Blur and edge map build a second buffer and swap it in at the end, so an emptied
 * field means a stop, while a failed allocation leaves the old one.
 */
#include "ForceField.h"

#include "XformContext.h"
#include "Log.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

size_t FieldBytes(SIZE size)
{
    if (size.cx <= 0 || size.cy <= 0)
        return 0;
    // Widening before multiplying matters: 50000 × 50000 would overflow an int.
    return size_t(size.cx) * size_t(size.cy);
}

ForceField Allocate(SIZE size)
{
    const size_t bytes = FieldBytes(size);
    if (bytes == 0)
        return nullptr;
    // The trailing parentheses zero the bytes, and nothrow turns a failed allocation into null.
    // Null therefore stands for an empty size as well as for lack of memory.
    return ForceField(new (std::nothrow) uint8_t[bytes]());
}

bool Stopped()
{
    return AbortFlag().load() != 0;
}

// Top row of the picture first; pixels are blue, green, red.
const uint8_t* PictureRow(const CDADC& picture, int y)
{
    return picture.Bits() + size_t(picture.Height() - 1 - y) * size_t(picture.RowBytes());
}

} // namespace

ForceField CreateBlankForceField(SIZE size)
{
    ForceField field = Allocate(size);
    if (!field)
        TheLog().Log(1, "CreateBlankForceField:pOrig==NULL\n");
    return field;
}

ForceField CreateForceField(const CDADC* picture, const CHsv* selection)
{
    TheLog().Log(2, "CreateForceField...starting\n");
    if (!picture || !picture->Ok()) {
        TheLog().Log(2, "CreateForceField:pDC == NULL");
        return nullptr;
    }
    const SIZE size{picture->Width(), picture->Height()};
    ForceField field = CreateBlankForceField(size);
    if (!field) {
        TheLog().Log(1, "CreateForceField:pOrig==NULL\n");
        return nullptr;
    }
    CHsv reset;
    const CHsv& sel = selection ? *selection : reset;
    const bool grey = sel.IsDefault();
    // Both start outside the byte range, so the first pixel replaces them.
    int lowest = 256, highest = -1;
    for (int y = 0; y < size.cy; ++y) {
        const uint8_t* p = PictureRow(*picture, y);
        uint8_t* out = field.get() + size_t(y) * size_t(size.cx);
        for (int x = 0; x < size.cx; ++x, p += 3) {
            // The default selection means plain grey, the mean of the three channels; any other
            // measures the pixel's distance from the selected colour.
            const int v = grey ? (p[0] + p[1] + p[2]) / 3 : sel.ColorDistance(RGB(p[2], p[1], p[0]));
            out[x] = uint8_t(v);
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
        if (Stopped())
            return nullptr;
    }
    if (lowest == highest) {
        TheLog().Log(2, "CreateForceField:pDC, Uniform image\n");
        lowest = 0;
        highest = 1;
    }
    // The first two paths take the raw values and stretch their own result; lowest and highest
    // found above serve only the plain path.
    const int s = sel.GetSmoothing();
    if (s >= 2)
        SmoothForceField(field, size, s);
    else if (s == -1)
        DiffForceField(field, size, sel.GetInvert());
    else
        NormaliseForceField(field.get(), size, lowest, highest);
    // The results of the calls above are not looked at: a stop shows as an empty field, and after
    // a failed allocation the field still holds usable raw values and is returned.
    if (Stopped() || !field)
        return nullptr;
    TheLog().Log(2, "CreateForceField:pDC, returning\n");
    return field;
}

// Stretches low..high linearly onto 0..255, in place: with low 50 and high 150, a value of 100
// becomes 50 * 255 / 100 = 127. Values are expected to lie between the limits, since the result is
// cut to a byte. An empty range is left alone, which also avoids dividing by zero.
void NormaliseForceField(uint8_t* field, SIZE size, int low, int high)
{
    const int range = high - low;
    if (range <= 0 || !field)
        return;
    const size_t n = FieldBytes(size);
    for (size_t i = 0; i < n; ++i)
        field[i] = uint8_t((int(field[i]) - low) * 255 / range);
}

bool SmoothForceField(ForceField& field, SIZE size, int n)
{
    if (n <= 1)
        return true;
    // The blur cannot work in place: a row is read once when it enters the box and again when it
    // leaves. Overwritten rows would be subtracted with other values than were added.
    ForceField out = Allocate(size);
    if (!out) {
        AlertBox("SFF:Could not created smoothed force field");
        return false;
    }
    // The mean of the (2n - 1)² box round each value, cut at the edges. The
    // box sums come from column sums kept as the box moves down, so a wide
    // smoothing costs no more per value than a narrow one.
    const int r = n - 1;
    const int W = size.cx, H = size.cy;
    std::vector<int> columns(size_t(W), 0);
    const auto addRow = [&](int yy, int sign) {
        const uint8_t* row = field.get() + size_t(yy) * size_t(W);
        for (int x = 0; x < W; ++x)
            columns[size_t(x)] += sign * row[x];
    };
    // Loads the lower half of the box for y = 0; rows above the picture do not exist.
    for (int yy = 0; yy <= std::min(H - 1, r); ++yy)
        addRow(yy, 1);
    int lowest = 256, highest = -1;
    for (int y = 0; y < H; ++y) {
        const int y0 = std::max(0, y - r), y1 = std::min(H - 1, y + r);
        // Moves the box down one row. With r = 2 and y = 5, row 2 leaves and row 7 enters; the
        // tests skip rows outside the picture.
        if (y > 0) {
            if (y - r - 1 >= 0)
                addRow(y - r - 1, -1);
            if (y + r < H)
                addRow(y + r, 1);
        }
        int sum = 0;
        for (int xx = 0; xx <= std::min(W - 1, r); ++xx)
            sum += columns[size_t(xx)];
        for (int x = 0; x < W; ++x) {
            const int x0 = std::max(0, x - r), x1 = std::min(W - 1, x + r);
            // The same sliding step sideways, now over the column sums.
            if (x > 0) {
                if (x - r - 1 >= 0)
                    sum -= columns[size_t(x - r - 1)];
                if (x + r < W)
                    sum += columns[size_t(x + r)];
            }
            // Divides by the cells really inside the picture, so edges do not darken: with r = 2
            // the top left corner averages 3 × 3 values, an inner pixel 5 × 5.
            const int mean = sum / ((y1 - y0 + 1) * (x1 - x0 + 1));
            SetForceFieldValue(out.get(), x, y, size, mean);
            lowest = std::min(lowest, mean);
            highest = std::max(highest, mean);
        }
        if (Stopped()) {
            field.reset();
            return false;
        }
    }
    if (lowest == highest) {
        lowest = 0;
        highest = 1;
    }
    NormaliseForceField(out.get(), size, lowest, highest);
    field = std::move(out);
    return true;
}

// Replaces each value by its mean absolute difference from its neighbours, up to eight, then blurs
// and stretches the map. With a centre of 100, five neighbours of 100 and three of 180, the mean
// is 240 / 8 = 30, or 225 when inverted.
bool DiffForceField(ForceField& field, SIZE size, bool invert)
{
    ForceField out = Allocate(size);
    if (!out) {
        AlertBox("SFF:Could not created diffed force field");
        return false;
    }
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            const int centre = int(GetForceFieldValue(field.get(), x, y, size));
            int sum = 0, count = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if ((dx == 0 && dy == 0) || xx < 0 || yy < 0 || xx >= size.cx || yy >= size.cy)
                        continue;
                    sum += std::abs(int(GetForceFieldValue(field.get(), xx, yy, size)) - centre);
                    ++count;
                }
            // The count is zero only for a picture of a single pixel.
            const int mean = count ? sum / count : 0;
            SetForceFieldValue(out.get(), x, y, size, invert ? 255 - mean : mean);
        }
        if (Stopped()) {
            field.reset();
            return false;
        }
    }
    // False with the buffer still there means memory ran out; the edge map is then used without
    // the blur.
    if (!SmoothForceField(out, size, 3)) {
        if (!out) { // stopped
            field.reset();
            return false;
        }
    }
    field = std::move(out);
    return true;
}

void ForceFieldHistogram(int32_t counts[256], const uint8_t* field, SIZE size)
{
    // Cleared before the null test, so a missing field yields zero counts, not leftovers.
    std::fill(counts, counts + 256, 0);
    if (!field)
        return;
    const size_t n = FieldBytes(size);
    for (size_t i = 0; i < n; ++i)
        ++counts[field[i]];
}

// Finds the highest level at which at least the given share of values lies at or above it. For
// 1000 values and 10 percent, 100 are wanted; with 40 at 255 and 70 at 200 the running sum reaches
// 110 at 200, which is returned.
int ThresholdForPercent(int percent, const int32_t counts[256])
{
    if (percent <= 0)
        return 255;
    if (percent >= 100)
        return 0;
    int64_t total = 0;
    for (int i = 0; i < 256; ++i)
        total += counts[i];
    // 64 bits, because percent times the pixel count can pass the int range: 50 × 100 million is 5
    // thousand million.
    const int64_t wanted = int64_t(percent) * total / 100;
    int64_t sum = 0;
    for (int level = 255; level >= 0; --level) {
        sum += counts[level];
        if (sum >= wanted)
            return level;
    }
    return 1;
}

int GetAutoThresholdLevel(int percent, const uint8_t* field, SIZE size)
{
    if (!field || FieldBytes(size) == 0)
        return 128;
    int32_t counts[256];
    ForceFieldHistogram(counts, field, size);
    uint32_t histogram[256];
    for (int i = 0; i < 256; ++i)
        histogram[i] = uint32_t(counts[i]);
    int level = 0;
    // A threshold found from the histogram's shape wins; the caller's percentage is the fallback.
    if (BinaryImageThreshold(level, histogram))
        return level;
    return ThresholdForPercent(percent, counts);
}

size_t CountFieldAtLeast(const uint8_t* field, SIZE size, int threshold)
{
    if (!field)
        return 0;
    const size_t n = FieldBytes(size);
    size_t count = 0;
    // The comparison adds 0 or 1 and is made in int, so a threshold above 255 counts nothing and
    // one of 0 or less counts everything.
    for (size_t i = 0; i < n; ++i)
        count += field[i] >= threshold;
    return count;
}

ForceField CreateReducedSizeForceField(const uint8_t* field, SIZE size, SIZE newSize)
{
    // Shrinks only: both sides must become smaller yet stay above 23, otherwise the caller gets
    // null, the same answer as for lack of memory.
    if (!field || FieldBytes(size) == 0 || newSize.cx >= size.cx || newSize.cy >= size.cy || newSize.cx <= 23 ||
        newSize.cy <= 23)
        return nullptr;
    ForceField out = Allocate(newSize);
    if (!out)
        return nullptr;
    // Takes single values without averaging: from width 400 to 100, column 3 reads column 12.
    for (int i = 0; i < newSize.cy; ++i)
        for (int j = 0; j < newSize.cx; ++j)
            SetForceFieldValue(out.get(), j, i, newSize,
                               int(GetForceFieldValue(field, j * size.cx / newSize.cx, i * size.cy / newSize.cy, size)));
    return out;
}

bool ApplyHsvXform(CDADC* out, const CDADC* in, const CHsv* selection)
{
    if (!out || !in || !out->Ok() || !in->Ok()) {
        AlertBox("AHRF: Bad DCs");
        return false;
    }
    // Sizes have to match because the loop below walks the output with the input's width and
    // height.
    if (out->Width() != in->Width()) {
        AlertBox("AHRF: in-out size x error");
        return false;
    }
    if (out->Height() != in->Height()) {
        AlertBox("AHRF: in-out size y error");
        return false;
    }
    ForceField field = CreateForceField(in, selection);
    if (!field)
        return false;
    const SIZE size{in->Width(), in->Height()};
    for (int y = 0; y < size.cy; ++y) {
        uint8_t* p = out->Bits() + size_t(size.cy - 1 - y) * size_t(out->RowBytes());
        for (int x = 0; x < size.cx; ++x, p += 3)
            p[0] = p[1] = p[2] = uint8_t(GetForceFieldValue(field.get(), x, y, size));
    }
    return true;
}
