#include "Undoring.h"

#include <algorithm>
#include <cstring>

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
    r.Clones[slot].reset();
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
            r.Clones[i] = iplCloneImage(doc.WorkImage.get());
        }
        taken = r.Clones[i] != nullptr;
    } else {
        r.Clones[i].reset();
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
    return true;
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
        r.Clones[i].reset();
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
    return UndoResult::Restored;
}
