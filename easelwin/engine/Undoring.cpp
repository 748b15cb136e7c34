#include "Undoring.h"

#include <algorithm>
#include <cstring>
#include <system_error>

void TUndoRing::TakePngLevel()
{
    if (UndoPrefs.UndoPNG1)
        UndoPngLevel = 1;
    else if (UndoPrefs.UndoPNG2)
        UndoPngLevel = 4;
}

void TUndoRing::InitRing()
{
    UndoRing& r = UndoSlots;
    r.Index = -1;
    r.Count = std::clamp(UndoPrefs.UndoNumber, 1, kUndoSlots);
    r.UseClones = UndoPrefs.UndoBMP;
    r.StrokesPerSnapshot = std::clamp(UndoPrefs.UndoStrokes, 1, 999);
    r.StrokeCounter = r.StrokesPerSnapshot;
    for (int i = 0; i < kUndoSlots; ++i)
        ReleaseSlot(i);
    TakePngLevel();
}

void TUndoRing::ApplyRingPreferences()
{
    UndoRing& r = UndoSlots;
    const int32_t count = std::clamp(UndoPrefs.UndoNumber, 1, kUndoSlots);
    // Snapshots beyond a lowered count would break the ring's order: a
    // smaller ring starts empty.
    bool beyond = false;
    for (int i = count; i < kUndoSlots; ++i)
        beyond = beyond || r.Used[i];
    if (beyond)
        ClearRing();
    r.Count = count;
    r.UseClones = UndoPrefs.UndoBMP;
    TakePngLevel();
    r.StrokesPerSnapshot = std::clamp(UndoPrefs.UndoStrokes, 1, 999);
    r.StrokeCounter = r.StrokesPerSnapshot;
}

void TUndoRing::KeepSlotBlock(int slot)
{
    UndoRing& r = UndoSlots;
    KeepSpare({std::move(r.Clones[size_t(slot)]), std::move(r.Blocks[size_t(slot)])});
}

void TUndoRing::ReleaseSlot(int slot)
{
    UndoRing& r = UndoSlots;
    KeepSlotBlock(slot);
    r.Streams[slot].reset();
    r.Used[slot] = false;
}

void TUndoRing::ClearRing()
{
    UndoRing& r = UndoSlots;
    for (int i = 0; i < kUndoSlots; ++i)
        ReleaseSlot(i);
    r.Index = -1;
    r.StrokeCounter = r.StrokesPerSnapshot;
}

bool TUndoRing::PushSnapshot(TPictureDocument& doc)
{
    if (!doc.HasDocument())
        return false;
    UndoRing& r = UndoSlots;
    r.Index = NextIndex();
    const int i = r.Index;
    r.IsClone[i] = r.UseClones;
    bool taken = false;
    if (r.UseClones) {
        r.Streams[i].reset();
        IplImage* clone = r.Clones[i].get();
        if (clone && clone->width == doc.ImageWidth && clone->height == doc.ImageHeight) {
            iplCopy(doc.WorkImage.get(), clone);
        } else {
            r.Clones[i].reset();
            r.Blocks[i].reset();
            if (Block spare = TakeSpare(*doc.WorkImage); spare.image) {
                iplCopy(doc.WorkImage.get(), spare.image.get());
                r.Clones[i] = std::move(spare.image);
                r.Blocks[i] = std::move(spare.pixels);
            } else {
                r.Clones[i] = iplCloneImage(doc.WorkImage.get());
            }
        }
        taken = r.Clones[i] != nullptr;
    } else {
        KeepSlotBlock(i);
        if (!r.Streams[i])
            r.Streams[i] = std::make_unique<std::vector<uint8_t>>();
        r.Streams[i]->clear();
        taken = UndoWriter && UndoWriter(*doc.WorkBitmap, UndoPngLevel, *r.Streams[i]);
        if (!taken)
            r.Streams[i].reset();
    }
    r.Widths[i] = doc.ImageWidth;
    r.Heights[i] = doc.ImageHeight;
    r.Clean[i] = !doc.Modified;
    // A snapshot that could not be taken leaves its slot unused, so undo
    // stops there instead of restoring something else.
    r.Used[i] = taken;
    PrepareNextSnapshot(doc);
    return true;
}

int TUndoRing::NextIndex() const
{
    const UndoRing& r = UndoSlots;
    return r.Index + 1 >= r.Count ? 0 : r.Index + 1;
}

bool TUndoRing::TakeWorkIntoSnapshot(TPictureDocument& doc)
{
    UndoRing& r = UndoSlots;
    if (!doc.HasDocument() || !r.UseClones || !doc.WorkBitmap || !doc.WorkImage)
        return false;
    const dib::Dib& work = *doc.WorkBitmap;
    auto fits = [&](const Block& b) {
        return b.image && b.pixels && b.pixels->SameSize(work) && b.pixels->Stride() == work.Stride() &&
               b.image->widthStep == doc.WorkImage->widthStep && b.image->imageData == b.pixels->Bits8();
    };
    // The block for the work copy: the one of the snapshot about to be
    // overwritten, else a prepared one.
    const int i = NextIndex();
    Block fresh{std::move(r.Clones[size_t(i)]), std::move(r.Blocks[size_t(i)])};
    if (!fits(fresh)) {
        KeepSpare(std::move(fresh));
        fresh = TakeSpare(*doc.WorkImage);
        if (!fits(fresh)) {
            KeepSpare(std::move(fresh));
            // The slot gave its block to the spares; it holds no snapshot now.
            r.Used[size_t(i)] = false;
            return false;
        }
    }
    r.Index = i;
    r.Streams[size_t(i)].reset();
    // The old picture's block becomes the snapshot, the fresh one the work copy.
    std::swap(fresh.pixels, doc.WorkBitmap);
    doc.RelayWorkCopy();
    fresh.image->imageData = fresh.pixels->Bits8();
    fresh.image->imageDataOrigin = fresh.image->imageData;
    std::copy(std::begin(doc.WorkImage->BorderMode), std::end(doc.WorkImage->BorderMode), fresh.image->BorderMode);
    std::copy(std::begin(doc.WorkImage->BorderConst), std::end(doc.WorkImage->BorderConst), fresh.image->BorderConst);
    r.Clones[size_t(i)] = std::move(fresh.image);
    r.Blocks[size_t(i)] = std::move(fresh.pixels);
    r.IsClone[size_t(i)] = true;
    r.Widths[size_t(i)] = doc.ImageWidth;
    r.Heights[size_t(i)] = doc.ImageHeight;
    r.Clean[size_t(i)] = !doc.Modified;
    r.Used[size_t(i)] = true;
    PrepareNextSnapshot(doc);
    return true;
}

IplImage* TUndoRing::NewestClone()
{
    const UndoRing& r = UndoSlots;
    if (r.Index < 0 || r.Index >= r.Count || !r.Used[size_t(r.Index)] || !r.IsClone[size_t(r.Index)])
        return nullptr;
    return r.Clones[size_t(r.Index)].get();
}

void TUndoRing::PrepareNextSnapshot(const TPictureDocument& doc)
{
    const UndoRing& r = UndoSlots;
    const IplImage* work = doc.WorkImage.get();
    if (!doc.HasDocument() || !work || !r.UseClones) {
        spares_.clear();
        return;
    }
    // Blocks of another size serve no snapshot of this picture.
    std::erase_if(spares_, [&](const Spare& s) { return s.width != work->width || s.height != work->height; });
    size_t wanted = 0;
    for (int i = 0; i < r.Count; ++i) {
        const IplImage* there = r.Clones[size_t(i)].get();
        if (!there || there->width != work->width || there->height != work->height)
            ++wanted;
    }
    while (spares_.size() > wanted)
        spares_.pop_back();
    // Every slot still to fill gets its block now, while the person looks at
    // the picture: one block ahead is not enough when operations follow
    // each other faster than a block is faulted in.
    while (spares_.size() < wanted) {
        // The header is made here: the library's error state is the window
        // thread's. The worker only makes the pixel memory, zero-filled,
        // which faults it in, and lays the header over it.
        IplImagePtr header = iplCreateImageHeader(work->nChannels, work->alphaChannel, work->depth, work->colorModel,
                                                  work->channelSeq, work->dataOrder, work->origin, work->align,
                                                  work->width, work->height);
        if (!header)
            return;
        Spare spare;
        spare.width = work->width;
        spare.height = work->height;
        try {
            spare.image = std::async(std::launch::async, [image = std::move(header)]() mutable -> Block {
                Block block;
                try {
                    block.pixels = std::make_unique<dib::Dib>();
                } catch (const std::bad_alloc&) {
                    return {};
                }
                if (!block.pixels->Create(image->width, image->height, 24))
                    return {};
                image->imageData = block.pixels->Bits8();
                image->imageDataOrigin = image->imageData;
                block.image = std::move(image);
                return block;
            });
        } catch (const std::system_error&) {
            return; // no thread to spare: the snapshot takes its memory itself
        }
        spares_.push_back(std::move(spare));
    }
}

void TUndoRing::KeepSpare(Block block)
{
    if (!block.image || !block.image->imageData)
        return;
    Spare spare;
    spare.width = block.image->width;
    spare.height = block.image->height;
    std::promise<Block> ready;
    ready.set_value(std::move(block));
    spare.image = ready.get_future();
    spares_.push_front(std::move(spare));
}

TUndoRing::Block TUndoRing::TakeSpare(const IplImage& work)
{
    while (!spares_.empty()) {
        Spare spare = std::move(spares_.front());
        spares_.pop_front();
        Block block = spare.image.valid() ? spare.image.get() : Block{};
        IplImage* image = block.image.get();
        if (!image || image->width != work.width || image->height != work.height || image->widthStep != work.widthStep ||
            image->nChannels != work.nChannels || image->depth != work.depth)
            continue;
        std::copy(std::begin(work.BorderMode), std::end(work.BorderMode), image->BorderMode);
        std::copy(std::begin(work.BorderConst), std::end(work.BorderConst), image->BorderConst);
        return block;
    }
    return {};
}

bool TUndoRing::CountStroke(TPictureDocument& doc)
{
    UndoRing& r = UndoSlots;
    ++r.StrokeCounter;
    if (r.StrokeCounter <= r.StrokesPerSnapshot)
        return false;
    r.StrokeCounter = 1;
    return PushSnapshot(doc);
}

bool TUndoRing::RestoreSlot(TPictureDocument& doc, int i, const DocumentResizer& resize)
{
    UndoRing& r = UndoSlots;
    // Decode before anything of the picture changes: a snapshot that cannot
    // be read must leave the picture as it is.
    dib::Dib decoded;
    if (r.IsClone[i]) {
        const IplImage* clone = r.Clones[i].get();
        if (!clone || clone->width != r.Widths[i] || clone->height != r.Heights[i])
            return false;
    } else {
        if (!r.Streams[i] || !UndoReader || !UndoReader(*r.Streams[i], decoded) || decoded.Bits() != 24 ||
            decoded.Width() != r.Widths[i] || decoded.Height() != r.Heights[i])
            return false;
    }
    if (r.Widths[i] != doc.ImageWidth || r.Heights[i] != doc.ImageHeight) {
        if (!resize || !resize(r.Widths[i], r.Heights[i]))
            return false;
    }
    if (r.IsClone[i]) {
        iplCopy(r.Clones[i].get(), doc.WorkImage.get());
        KeepSlotBlock(i);
    } else {
        const size_t bytes = size_t(doc.ImageWidth) * 3;
        for (int32_t row = 0; row < doc.ImageHeight; ++row)
            std::memcpy(doc.WorkBitmap->Row(row), decoded.Row(row), bytes);
        r.Streams[i].reset();
    }
    return true;
}

TUndoRing::UndoResult TUndoRing::RestoreNewest(TPictureDocument& doc, const DocumentResizer& resize)
{
    UndoRing& r = UndoSlots;
    if (!doc.HasDocument() || r.Index < 0)
        return UndoResult::Nothing;
    if (r.Index >= r.Count || !r.Used[r.Index]) {
        ClearRing();
        return UndoResult::Nothing;
    }
    const int i = r.Index;
    if (!RestoreSlot(doc, i, resize))
        return UndoResult::Unreadable;
    // Back to the picture as opened or saved, nothing is left to save.
    doc.Modified = !r.Clean[i];
    r.Used[i] = false;
    r.Index = i - 1;
    if (r.Index < 0 && r.Used[r.Count - 1])
        r.Index = r.Count - 1;
    r.StrokeCounter = r.StrokesPerSnapshot;
    // The restored slot gave its memory back; the next snapshot goes there.
    PrepareNextSnapshot(doc);
    return UndoResult::Restored;
}
