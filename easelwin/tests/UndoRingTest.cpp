// The undo ring: wrap and capacity, the stroke countdown, both snapshot
// kinds, resizing and a snapshot that cannot be read.
#include "CommandsFixture.h"

#include <set>
#include <vector>

namespace {

class UndoRingTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        NewPicture(37, 21); // odd width: rows carry padding
        ASSERT_EQ(form->ImageWidth, 37);
    }
    void UsePrefs(int count, int strokes, bool clones)
    {
        form->UndoPrefs.UndoNumber = count;
        form->UndoPrefs.UndoStrokes = strokes;
        form->UndoPrefs.UndoBMP = clones;
        form->UndoPrefs.UndoPNG1 = !clones;
        form->ClearUndo();
        form->InitUndo();
    }
};

TEST_F(UndoRingTest, CountFiveAfterSevenSnapshotsRestoresTheFiveNewestThenEmpties)
{
    for (bool clones : {true, false}) {
        SCOPED_TRACE(clones ? "clones" : "PNG streams");
        UsePrefs(5, 10, clones);
        std::vector<std::vector<uint8_t>> states;
        for (int k = 0; k < 7; ++k) {
            Paint(k);
            states.push_back(WorkPixels());
            form->PushUndo();
        }
        Paint(99);
        EXPECT_TRUE(Item("UndoItem")->isEnabled());
        for (int k = 6; k >= 2; --k) {
            form->Undo();
            EXPECT_EQ(WorkPixels(), states[k]) << "undo to state " << k;
            EXPECT_EQ(DisplayPixels(), states[k]);
        }
        // The two oldest were overwritten: nothing more comes back.
        form->Undo();
        EXPECT_EQ(WorkPixels(), states[2]);
        EXPECT_EQ(form->UndoSlots.Index, -1);
        EXPECT_FALSE(Item("UndoItem")->isEnabled());
    }
}

TEST_F(UndoRingTest, SixthUndoOfAFullRingMeetsAnUnusedSlotAndEmptiesIt)
{
    UsePrefs(5, 10, true);
    for (int k = 0; k < 6; ++k) {
        Paint(k);
        form->PushUndo();
    }
    for (int k = 0; k < 5; ++k)
        form->Undo();
    const auto before = WorkPixels();
    EXPECT_GE(form->UndoSlots.Index, 0) << "the slot of the overwritten snapshot is still the ring's next";
    form->Undo();
    EXPECT_EQ(WorkPixels(), before);
    EXPECT_EQ(form->UndoSlots.Index, -1);
    EXPECT_FALSE(Item("UndoItem")->isEnabled());
}

TEST_F(UndoRingTest, StrokesTakeSnapshotsByTheStrokeInterval)
{
    struct Case {
        int interval;
        std::vector<int> snapshotStrokes; // 1-based among the first ten
    };
    for (const Case& c : {Case{10, {1}}, Case{3, {1, 4, 7, 10}}, Case{1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}) {
        SCOPED_TRACE(c.interval);
        UsePrefs(10, c.interval, true);
        std::vector<int> taken;
        for (int stroke = 1; stroke <= 10; ++stroke) {
            const int index = form->UndoSlots.Index;
            form->CountStrokeForUndo();
            if (form->UndoSlots.Index != index)
                taken.push_back(stroke);
        }
        EXPECT_EQ(taken, c.snapshotStrokes);
    }
}

TEST_F(UndoRingTest, FirstStrokeAfterAnUndoAlwaysTakesASnapshot)
{
    UsePrefs(5, 10, true);
    form->CountStrokeForUndo(); // snapshot, counter 1
    form->CountStrokeForUndo(); // counter 2
    form->Undo();
    const int index = form->UndoSlots.Index;
    form->CountStrokeForUndo();
    EXPECT_NE(form->UndoSlots.Index, index);
    EXPECT_TRUE(form->UndoSlots.Used[form->UndoSlots.Index]);
}

TEST_F(UndoRingTest, PngSnapshotsRoundTripPixelExactAtBothLevels)
{
    for (bool medium : {false, true}) {
        UsePrefs(5, 10, false);
        form->UndoPrefs.UndoPNG1 = !medium;
        form->UndoPrefs.UndoPNG2 = medium;
        form->InitUndo();
        EXPECT_EQ(form->UndoPngLevel, medium ? 4 : 1);
        Paint(medium ? 5 : 6);
        const auto painted = WorkPixels();
        form->PushUndo();
        ASSERT_FALSE(form->UndoSlots.IsClone[0]);
        ASSERT_TRUE(form->UndoSlots.Streams[0]);
        const auto& stream = *form->UndoSlots.Streams[0];
        // A bare PNG file, no header of our own before it.
        ASSERT_GE(stream.size(), 8u);
        EXPECT_EQ(std::vector<uint8_t>(stream.begin(), stream.begin() + 8),
                  (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));
        Paint(42);
        form->Undo();
        EXPECT_EQ(WorkPixels(), painted);
        EXPECT_FALSE(form->UndoSlots.Streams[0]) << "a restored stream is freed";
    }
}

TEST_F(UndoRingTest, EachSlotRemembersItsKind)
{
    UsePrefs(5, 10, true);
    Paint(1);
    const auto asClone = WorkPixels();
    form->PushUndo();
    form->UndoPrefs.UndoBMP = false;
    form->UndoPrefs.UndoPNG1 = true;
    form->ApplyUndoPreferences();
    Paint(2);
    const auto asStream = WorkPixels();
    form->PushUndo();
    Paint(3);
    form->Undo();
    EXPECT_EQ(WorkPixels(), asStream);
    form->Undo();
    EXPECT_EQ(WorkPixels(), asClone);
}

TEST_F(UndoRingTest, UndoAfterAResizeRestoresTheOldSize)
{
    UsePrefs(5, 10, false);
    Paint(8);
    const auto before = WorkPixels();
    form->PushUndo();
    ASSERT_TRUE(form->ResizeDocument(50, 40));
    EXPECT_EQ(form->UndoSlots.Index, 0) << "resizing keeps the ring";
    form->Undo();
    EXPECT_EQ(form->ImageWidth, 37);
    EXPECT_EQ(form->ImageHeight, 21);
    EXPECT_EQ(WorkPixels(), before);
}

TEST_F(UndoRingTest, ANewPictureEmptiesTheRing)
{
    form->PushUndo();
    form->PushUndo();
    ASSERT_TRUE(Item("UndoItem")->isEnabled());
    NewPicture(20, 20);
    EXPECT_EQ(form->UndoSlots.Index, -1);
    EXPECT_FALSE(Item("UndoItem")->isEnabled());
    for (int i = 0; i < TEaselwinForm::kUndoSlots; ++i)
        EXPECT_FALSE(form->UndoSlots.Used[i] || form->UndoSlots.Clones[i] || form->UndoSlots.Streams[i]);
}

TEST_F(UndoRingTest, UnreadableSnapshotIsReportedAndThePictureKept)
{
    UsePrefs(5, 10, false);
    Paint(3);
    form->PushUndo();
    form->UndoSlots.Streams[0]->resize(20); // cut short
    Paint(4);
    const auto painted = WorkPixels();
    BoxSeen seen;
    AnswerNextBox(seen, true);
    form->Undo();
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.caption, "Error...");
    EXPECT_EQ(WorkPixels(), painted);
    EXPECT_EQ(DisplayPixels(), painted);
    EXPECT_TRUE(form->UndoSlots.Used[0]);
    EXPECT_EQ(form->ImageWidth, 37);
}

TEST_F(UndoRingTest, LoweringTheCountNeverLeavesSlotsBeyondIt)
{
    UsePrefs(8, 10, true);
    for (int k = 0; k < 7; ++k)
        form->PushUndo();
    form->UndoPrefs.UndoNumber = 3;
    form->ApplyUndoPreferences();
    EXPECT_EQ(form->UndoSlots.Count, 3);
    for (int i = 3; i < TEaselwinForm::kUndoSlots; ++i)
        EXPECT_FALSE(form->UndoSlots.Used[i]);
    for (int k = 0; k < 5; ++k)
        form->PushUndo();
    EXPECT_LT(form->UndoSlots.Index, 3);
}

TEST_F(UndoRingTest, SnapshotMemoryIsReusedWithinTheSlotCount)
{
    // Blocks of undone snapshots serve the next ones: after the ring has
    // held three, no other block is ever taken, and every undo still
    // restores its own picture.
    UsePrefs(3, 10, true);
    form->PrepareNextSnapshot(*form);
    std::set<const void*> blocks;
    std::vector<std::vector<uint8_t>> states;
    for (int k = 0; k < 3; ++k) {
        Paint(k);
        form->PushUndo();
        blocks.insert(form->UndoSlots.Clones[size_t(form->UndoSlots.Index)]->imageData);
    }
    ASSERT_EQ(blocks.size(), 3u);
    form->Undo();
    form->Undo();
    for (int k = 0; k < 4; ++k) {
        Paint(10 + k);
        states.push_back(WorkPixels());
        form->PushUndo();
        EXPECT_EQ(blocks.count(form->UndoSlots.Clones[size_t(form->UndoSlots.Index)]->imageData), 1u) << k;
    }
    Paint(99);
    for (int k = 3; k >= 1; --k) {
        form->Undo();
        EXPECT_EQ(WorkPixels(), states[size_t(k)]) << k;
    }
}

TEST_F(UndoRingTest, UndoWithoutSnapshotsChangesNothing)
{
    Paint(9);
    const auto before = WorkPixels();
    form->Undo();
    EXPECT_EQ(WorkPixels(), before);
}

} // namespace
