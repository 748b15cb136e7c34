// The undo ring: up to ten snapshots of the work copy, each a copy of its
// pixels or a bare PNG stream, taken before destructive operations and at the
// start of every so many strokes, and restored newest first. Plain C++ over
// the picture document; the main form derives from it and keeps its own
// command names (PushUndo, Undo, ...) as forwarders.
#pragma once

#include "PictureDocument.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <vector>

class TUndoRing {
public:
    static constexpr int kUndoSlots = 10;
    struct UndoRing {
        std::array<std::unique_ptr<std::vector<uint8_t>>, kUndoSlots> Streams; // PNG snapshot, or null
        std::array<IplImagePtr, kUndoSlots> Clones;                          // own pixels, or null
        // The memory a clone lies over when it is not its own: a block the
        // work copy handed over, or one prepared for a snapshot; else null.
        std::array<std::unique_ptr<dib::Dib>, kUndoSlots> Blocks;
        int32_t Index = -1;                                                  // newest snapshot; -1 empty
        std::array<bool, kUndoSlots> Used{};
        std::array<int32_t, kUndoSlots> Widths{};
        std::array<int32_t, kUndoSlots> Heights{};
        int32_t Count = 5;               // slots in use by the ring, 1..10
        int32_t StrokesPerSnapshot = 10; // 1..999
        int32_t StrokeCounter = 10;
        std::array<bool, kUndoSlots> IsClone{};
        // The snapshot is the picture as it was opened or last saved.
        std::array<bool, kUndoSlots> Clean{};
        bool UseClones = true;
    };
    // The undo choices of the preferences, as the ring reads them.
    struct UndoPreferences {
        int32_t UndoNumber = 5;   // "Number of undo buffers in memory"
        int32_t UndoStrokes = 10; // "Number of strokes and shapes for undo"
        bool UndoBMP = true;      // uncompressed snapshots
        bool UndoPNG1 = false;    // low PNG compression
        bool UndoPNG2 = false;    // medium PNG compression
    };

    // The snapshots in compressed form: a bare PNG stream of the work copy
    // at a compression level, and back. Both report failure by result.
    using UndoStreamWriter = std::function<bool(const dib::Dib& picture, int level, std::vector<uint8_t>& stream)>;
    using UndoStreamReader = std::function<bool(const std::vector<uint8_t>& stream, dib::Dib& picture)>;
    // Gives the document a new size (with blank content) before a snapshot
    // of another size is restored into it.
    using DocumentResizer = std::function<bool(int width, int height)>;

    enum class UndoResult { Nothing, Restored, Unreadable };

    UndoRing UndoSlots;
    UndoPreferences UndoPrefs;
    int32_t UndoPngLevel = 1; // the PNG compression of the snapshots
    UndoStreamWriter UndoWriter;
    UndoStreamReader UndoReader;

    // Empties the ring and takes the preferences.
    void InitRing();
    // Takes the preferences without emptying the ring (unless a lowered count
    // would strand snapshots beyond it).
    void ApplyRingPreferences();
    void ClearRing();
    // A snapshot of the work copy into the next slot; false without a picture.
    bool PushSnapshot(TPictureDocument& doc);
    // A snapshot of the work copy that takes the work copy's own block
    // instead of copying it, for an operation that writes every pixel of the
    // work copy before anyone reads it: the work copy gets a prepared block
    // of the same layout whose content is left as it is. False, with nothing
    // done, when no block is ready or snapshots are compressed; the caller
    // then takes a copy with PushSnapshot.
    bool TakeWorkIntoSnapshot(TPictureDocument& doc);
    // The newest snapshot when it is a clone, else null.
    IplImage* NewestClone();
    // A stroke starts: true when it opened a new group and took a snapshot.
    bool CountStroke(TPictureDocument& doc);
    // The newest snapshot back into the work copy (the display is the
    // caller's). A snapshot that cannot be read leaves the picture as it was.
    UndoResult RestoreNewest(TPictureDocument& doc, const DocumentResizer& resize);
    bool HasSnapshots() const { return UndoSlots.Index >= 0; }
    // The picture was saved: no snapshot is the file's picture any more.
    void MarkRingSaved() { UndoSlots.Clean.fill(false); }
    // Makes the memory of the in-memory snapshots still to come ready on a
    // worker thread, while the person looks at the picture: a block taken
    // fresh at the snapshot would be faulted in page by page in the middle
    // of the operation, which costs more than the operation itself. Memory
    // of snapshots let go (undone, cleared) is kept for the next ones; the
    // ring never holds more blocks than its slot count. PushSnapshot and
    // RestoreNewest call it themselves; the window calls it when a picture
    // is opened.
    void PrepareNextSnapshot(const TPictureDocument& doc);

private:
    // A snapshot's memory: a header, over `pixels` when that is set, else
    // over the header's own data.
    struct Block {
        IplImagePtr image;
        std::unique_ptr<dib::Dib> pixels;
    };
    // A prepared block with the work copy's layout, else an empty one.
    Block TakeSpare(const IplImage& work);
    void KeepSpare(Block block);
    void KeepSlotBlock(int slot);
    int NextIndex() const;
    void ReleaseSlot(int slot);
    void TakePngLevel();
    bool RestoreSlot(TPictureDocument& doc, int slot, const DocumentResizer& resize);

    // Blocks for snapshots to come. A worker hands its image over through
    // the future alone: it touches nothing else, and the window thread reads
    // the image only after get(). The deque is the window thread's.
    struct Spare {
        std::future<Block> image;
        int32_t width = 0, height = 0;
    };
    std::deque<Spare> spares_;
};
