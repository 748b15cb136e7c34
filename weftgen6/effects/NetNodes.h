// A net of nodes grown over the bright parts of a force field: nodes on a
// square or circular grid, jittered, kept where the field is above a
// threshold, each joined to its nearest free neighbours. The net draws
// itself through two exchangeable drawers, one for all the connections and
// one for each node: Primitive Art's glowing lines and blobs, Ivy's stems
// and leaf clusters. A net and its drawers live on a generator's stack for
// one run, on the worker thread.
#pragma once

#include "DC.h"
#include "Utils.h"
#include "XformContext.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct NetNode {
    uint8_t value = 0; // the field at the node
    int32_t x = 0;
    int32_t y = 0; // original pixels
};

struct NetConnex {
    int32_t a = -1;
    int32_t b = -1;
};

// Draws one node; SaveAndSetupDC and RestoreDC bracket all the nodes.
class CNoderFunc {
public:
    virtual ~CNoderFunc() = default;
    virtual void Draw(gdi::DC& dc, const NetNode& node) = 0;
    virtual void SaveAndSetupDC(gdi::DC& dc);
    virtual void RestoreDC(gdi::DC& dc);

    int32_t m_iSavedDC = 0; // 0: none saved
    int32_t m_iScale = 1;   // the anti-alias level
};

// Draws every connection.
class CConnexFunc {
public:
    virtual ~CConnexFunc() = default;
    virtual void Draw(gdi::DC& dc, const std::vector<NetConnex>& connections, const std::vector<NetNode>& nodes,
                      int aa) = 0;

    // The stop request the drawing looks at between stems.
    const std::atomic<int>* m_pAbort = &AbortFlag();
};

// Lines drawn in passes, widest and darkest first, merged into what lies
// below, the last and narrowest in the full colour, so that they glow.
class CPrimitiveConnexFunc : public CConnexFunc {
public:
    CPrimitiveConnexFunc() = default;
    CPrimitiveConnexFunc(COLORREF colour, int passes) : m_crColour(colour), m_iPasses(passes) {}
    void Draw(gdi::DC& dc, const std::vector<NetConnex>& connections, const std::vector<NetNode>& nodes,
              int aa) override;

    COLORREF m_crColour = 0x78FFFF;
    int32_t m_iPasses = 1;

private:
    struct Line {
        gdi::POINT a, b;
        int top, bottom; // the rows the widest pass may reach
    };
    static bool MergedGlow(gdi::DC& dc, const std::vector<Line>& lines, const std::vector<gdi::Pen>& pens, int top,
                           int bottom, std::vector<int>& deepest);
};

// A glowing circle (shape 2), square (1) or triangle (any other) at a
// random angle, larger where the field is bright.
class CPrimitiveNoderFunc : public CNoderFunc {
public:
    CPrimitiveNoderFunc();
    CPrimitiveNoderFunc(COLORREF outline, COLORREF fill, int size, int passes, int shape, int aa);
    void Draw(gdi::DC& dc, const NetNode& node) override;

    COLORREF m_crOutline = 0x81807F;
    COLORREF m_crFill = 0x0C0C0C;
    int32_t m_iSize = 7;
    int32_t m_iGlowPasses = 2;
    int32_t m_iShape = 2;

private:
    bool MergedNode(gdi::DC& dc, int cx, int cy, int r, const gdi::POINT* vertices, int count, int passes);
    std::vector<gdi::SpanSet> m_Outlines; // by pass, kept for the next node
    gdi::SpanSet m_Interior, m_Ring;
};

// Stems that wander from node to node in a few jittered segments, with
// leaves at some bends.
class CIvyConnexFunc : public CConnexFunc {
public:
    CIvyConnexFunc() = default;
    // Stem size: percent (2 to 6) of the original's diagonal.
    CIvyConnexFunc(COLORREF colour1, COLORREF colour2, double stemPercent, SIZE original);
    void Draw(gdi::DC& dc, const std::vector<NetConnex>& connections, const std::vector<NetNode>& nodes,
              int aa) override;

    COLORREF m_crColour1 = 0x149B32;
    COLORREF m_crColour2 = 0x789B05;
    int32_t m_iStemSize = 8; // original pixels

private:
    void Stem(gdi::DC& dc, const NetNode& p, const NetNode& q, int aa);
};

// A cluster of one to four leaves at the node.
class CIvyNoderFunc : public CNoderFunc {
public:
    CIvyNoderFunc() = default;
    // Leaf size: percent (2 to 6) of the original's diagonal.
    CIvyNoderFunc(COLORREF fill, COLORREF line, double leafPercent, SIZE original, int aa);
    void Draw(gdi::DC& dc, const NetNode& node) override;

    int32_t m_iLeafSize = 8; // original pixels
    COLORREF m_crFill = 0x00FF00;
    COLORREF m_crLine = 0x0AC800;
};

// Pixels for a percent of the diagonal of `size`, the percent held to 2..6.
int IvySizeFromPercent(double percent, SIZE size);

constexpr int NET_CIRCULAR_GRID = 3;
constexpr int NET_MAX_NODE_INDEX = 750;
constexpr size_t NET_MAX_CONNECTIONS = 499;

struct NetNodesDef {
    const uint8_t* field = nullptr; // W × H
    SIZE size{0, 0};
    int32_t iMinThresh = 127;    // 0..255, else 127
    double Wobbleness = 12.5;    // percent of the diagonal, 0..25, else 12.5
    uint32_t iNumNodes = 377;    // 5..749, else 377
    uint32_t iMaxNodes = 3;      // connections per node, 2..8, else 3
    int32_t gridKind = 0;        // NET_CIRCULAR_GRID, else square
    CConnexFunc* connexFunc = nullptr;
    CNoderFunc* noderFunc = nullptr;
    std::atomic<int>* progress = nullptr;
    const char* texts[3] = {nullptr, nullptr, nullptr}; // drawing connections, drawing nodes, connecting
    const std::atomic<int>* abort = &AbortFlag();
};

class CNetNodes {
public:
    // Checks the definition, builds the nodes and connects them.
    explicit CNetNodes(const NetNodesDef& def);
    // The connections, then the nodes, in drawing pixels at scale aa.
    void Draw(gdi::DC& dc, int aa);

    const std::vector<NetNode>& Nodes() const { return m_Nodes; }
    const std::vector<NetConnex>& Connections() const { return m_Connex; }
    int MaxConnectionLength() const { return m_iMaxLength; }

private:
    bool Stopped() const { return m_pAbort && m_pAbort->load() != 0; }
    void SquareBuild(const uint8_t* field, SIZE size, int threshold, int jitter, int wanted);
    void CircularBuild(const uint8_t* field, SIZE size, int threshold, int jitter, int wanted);
    // Appends the node when the field passes the threshold; false once the
    // node's index passes the limit.
    bool Candidate(const uint8_t* field, SIZE size, gdi::POINT p, int threshold, int jitter);
    void Connect();
    int NearestFree(int i, const std::vector<int>& counts, const std::vector<std::vector<int>>& joined) const;

    CConnexFunc* m_pConnexFunc;
    CNoderFunc* m_pNoderFunc;
    int32_t m_iMaxLength = 0;
    std::atomic<int>* m_pProgress;
    uint32_t m_iMaxNodes;
    int32_t m_iGridKind;
    std::vector<NetNode> m_Nodes;
    std::vector<NetConnex> m_Connex;
    const char* m_Texts[3];
    const std::atomic<int>* m_pAbort;
};
