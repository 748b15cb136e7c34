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

void TUndoRing::ReleaseSlot(int slot)
{
    UndoRing& r = UndoSlots;
    KeepSpare(std::move(r.Clones[slot]));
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
    r.Index = r.Index + 1 >= r.Count ? 0 : r.Index + 1;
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
            if (IplImagePtr spare = TakeSpare(*doc.WorkImage)) {
                iplCopy(doc.WorkImage.get(), spare.get());
                r.Clones[i] = std::move(spare);
            } else {
                r.Clones[i] = iplCloneImage(doc.WorkImage.get());
            }
        }
        taken = r.Clones[i] != nullptr;
    } else {
        KeepSpare(std::move(r.Clones[i]));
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
        // thread's. The worker only fills the pixel memory, which faults it in.
        IplImagePtr header = iplCreateImageHeader(work->nChannels, work->alphaChannel, work->depth, work->colorModel,
                                                  work->channelSeq, work->dataOrder, work->origin, work->align,
                                                  work->width, work->height);
        if (!header)
            return;
        Spare spare;
        spare.width = work->width;
        spare.height = work->height;
        try {
            spare.image = std::async(std::launch::async, [image = std::move(header)]() mutable -> IplImagePtr {
                try {
                    image->ownData.assign(image->imageSize, 0);
                } catch (const std::bad_alloc&) {
                    return nullptr;
                }
                image->imageData = image->ownData.data();
                image->imageDataOrigin = image->imageData;
                return std::move(image);
            });
        } catch (const std::system_error&) {
            return; // no thread to spare: the snapshot takes its memory itself
        }
        spares_.push_back(std::move(spare));
    }
}

void TUndoRing::KeepSpare(IplImagePtr image)
{
    if (!image || !image->imageData)
        return;
    Spare spare;
    spare.width = image->width;
    spare.height = image->height;
    std::promise<IplImagePtr> ready;
    ready.set_value(std::move(image));
    spare.image = ready.get_future();
    spares_.push_front(std::move(spare));
}

IplImagePtr TUndoRing::TakeSpare(const IplImage& work)
{
    while (!spares_.empty()) {
        Spare spare = std::move(spares_.front());
        spares_.pop_front();
        IplImagePtr image = spare.image.valid() ? spare.image.get() : nullptr;
        if (!image || image->width != work.width || image->height != work.height || image->widthStep != work.widthStep ||
            image->nChannels != work.nChannels || image->depth != work.depth)
            continue;
        std::copy(std::begin(work.BorderMode), std::end(work.BorderMode), image->BorderMode);
        std::copy(std::begin(work.BorderConst), std::end(work.BorderConst), image->BorderConst);
        return image;
    }
    return nullptr;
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
        KeepSpare(std::move(r.Clones[i]));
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
