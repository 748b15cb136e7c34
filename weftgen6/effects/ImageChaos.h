// Image Chaos Order: the top-left quarter of the drawing cut into a grid of
// sub-blocks, each a random piece of the original with a second random
// piece round a triangle, rectangle or ellipse; the quarter is then
// mirrored into the other three, so the chaotic collage becomes a
// symmetric pattern.
#pragma once

#include "DC.h"
#include "XformUnit.h"

#include <cstdint>
#include <string>

constexpr uint32_t IMAGECHAOS_MIN_BLOCKS = 2;
constexpr uint32_t IMAGECHAOS_MAX_BLOCKS = 10;
constexpr int IMAGECHAOS_TYPES = 5; // 0 mixed, then 1 to 4

struct ImageChaosParams {
    int32_t m_iWizardChooses = 1;
    uint32_t m_uAcross = (IMAGECHAOS_MIN_BLOCKS + IMAGECHAOS_MAX_BLOCKS) / 2;
    uint32_t m_uDown = (IMAGECHAOS_MIN_BLOCKS + IMAGECHAOS_MAX_BLOCKS) / 2;
    int32_t m_iSubBlockType = 0;

    bool GoodParams();
    void AutoChoose();
};

// One sub-block: its shape (1 rising triangle, 2 falling triangle, 3 inner
// rectangle, 4 ellipse), its cell in the quarter and the two cells of the
// original it shows, all in pixels of the original.
struct SubBlock {
    int type = 3;
    gdi::RECT quarter{0, 0, 10, 10};
    gdi::RECT first{0, 0, 10, 10};
    gdi::RECT second{0, 0, 10, 10};
};

// The layout of the quarter for one drawing. Each source cell, from a grid
// of 2a × 2b over the whole original, is used at most once.
class CQuarterBlock {
public:
    CQuarterBlock(const ImageChaosParams& params, SIZE originalSize, const std::atomic<int>* stop = &AbortFlag());
    void GetSubBlockAt(SubBlock& destination, int index) const;
    int Count() const { return m_iCount; }

    static constexpr int kMaxSubBlocks = 100;

private:
    SubBlock m_Blocks[kMaxSubBlocks];
    int m_iCount = 0;
};

// The type's text ("Mixed", "Rising Triangles", ...), "Mixed" for one not
// in the table; and back, without regard to case, 0 for a text not there.
std::string GetSubBlockTypeDesc(int type);
int GetSubBlockTypeFromDesc(const std::string& text);

// The sub-block into its cell of the drawing's quarter.
void DrawSubBlock(gdi::DC& drawing, const SubBlock& block, const gdi::DC& original, int aa);
// The top-left quarter mirrored into the top right, then the top half into
// the bottom.
void MirrorQuarter(gdi::DC& drawing, SIZE drawingSize, int aa);

// Draws into the context's drawing; false when a picture is missing or the
// user stopped. Worker thread.
bool ApplyImageChaosFilter(const ImageChaosParams& params, XformContext& context);

template <>
struct XformUnit<18> {
    using Params = ImageChaosParams;
    static constexpr bool kBuilt = true;
    static bool Check(Params& p, SIZE) { return p.GoodParams(); }
    static void Choose(Params& p, XformChoice&) { p.AutoChoose(); }
    static bool Apply(const Params& p, XformContext& c) { return ApplyImageChaosFilter(p, c); }
};
