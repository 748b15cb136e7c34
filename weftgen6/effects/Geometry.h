// Vectors, 4 × 4 matrices and vertex lists for the effects that place
// shapes: leaves, petals, stems and other outlines are built once in unit
// coordinates and drawn at any place, size and angle through a matrix.
// A bad index is reported in an exclamation box and replaced by a harmless
// default, so that drawing goes on.
#pragma once

#include "DC.h"
#include "Utils.h"

#include <cstdint>
#include <string>

class CVec {
public:
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;

    constexpr CVec() = default;
    constexpr CVec(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}

    // Component 0..3; any other index is reported and reads as 1.0.
    double operator[](int index) const;
    // Sets component 0..3; any other index is reported and changes nothing.
    void setval(int index, double value);
    void SetX(double value) { x = value; }
    void SetY(double value) { y = value; }
    void Set(double vx, double vy, double vz)
    {
        x = vx;
        y = vy;
        z = vz;
    }

    CVec operator+(const CVec& o) const { return Combine(o, 1.0); }
    CVec& operator+=(const CVec& o) { return *this = *this + o; }
    CVec operator-(const CVec& o) const { return Combine(o, -1.0); }
    CVec operator*(double s) const;
    CVec operator/(double s) const;

    // x, y and z each move by RandomReal(-amount, amount), in that order.
    void Jitter(double amount);
    // (x + RandomReal(-amount, amount), y + RandomReal(-amount, amount), 0),
    // x drawn first.
    CVec PlanarJitter(double amount) const;

private:
    CVec Combine(const CVec& o, double sign) const;
};

// √((a.x − b.x)² + (a.y − b.y)²)
double PlanarDistance(const CVec& a, const CVec& b);
// a + (b − a) × t
CVec Interpolate(const CVec& a, const CVec& b, double t);
// The component-wise sum of n vectors.
CVec SumVecs(const CVec* v, int n);
// The smallest and largest x, y and z of n vectors; min starts at 1e100 and
// max at -1e100.
void VecBounds(CVec& min, CVec& max, const CVec* v, int n);

// Row by row: element (r, c) is the c-th of row r. A new matrix is the
// identity.
class CMatrix {
public:
    CMatrix();

    // Rows and columns 0..3; others are reported, read as 1.0 and change
    // nothing.
    double getval(int row, int column) const;
    void setval(int row, int column, double value);

    CMatrix operator*(const CMatrix& b) const;

private:
    double m_d[16];
};

// Rows 0..2 of M applied to (x, y, z, 1); the result's w is 0.
CVec TransformPoint(const CMatrix& m, const CVec& v);
// The same without the translation column.
CVec TransformDirection(const CMatrix& m, const CVec& v);
CMatrix ScaleMatrix(const CVec& v);
CMatrix TranslationMatrix(const CVec& v);
// About axis 0, 1 or 2. About 2 (z): (x, y) to (x cos θ − y sin θ,
// x sin θ + y cos θ), which turns shapes clockwise on the screen.
CMatrix RotationMatrix(double angle, int axis);
// translation × (rotation about z × scale)
CMatrix BuildTransform(const CVec& scale, double angle, const CVec& translation);

// The program-wide constants.
extern const CVec g_ZeroVec;  // (0, 0, 0)
extern const CVec g_XAxis;    // (1, 0, 0)
extern const CVec g_YAxis;    // (0, 1, 0)
extern const CVec g_ZAxis;    // (0, 0, 1)
extern const CVec g_UnitXY;   // (1, 1, 0)
extern const CVec g_UnitXYZ;  // (1, 1, 1)
extern const CMatrix g_Identity;

class CVertexList {
public:
    static constexpr int kCapacity = 128;

    // 1 (the default) draws a closed polygon, 0 an open polyline.
    int32_t m_iClosed = 1;
    std::string m_Label = "0";

    // Appends the vector and widens the bounds; a full list reports
    // "AddVertex overflow error" and adds nothing.
    void AddVertex(const CVec& v);
    void AddVertex(double x, double y, double z) { AddVertex(CVec(x, y, z)); }
    // Vertex 0..127 (not checked against the count); any other index is
    // reported and gives vertex 0.
    CVec GetVertex(int index) const;
    int GetCount() const { return m_iCount; }
    // Empties the list; the bounds stay.
    void Clear() { m_iCount = 0; }
    // Empties the list and restores label, closed flag and bounds.
    void Reset();

    // Smallest and largest x and y of the vertices added so far.
    const CVec& GetMin() const { return m_Min; }
    const CVec& GetMax() const { return m_Max; }

private:
    int32_t m_iCount = 0;
    CVec m_Vertices[kCapacity];
    CVec m_Min{1e100, 1e100, 0.0};
    CVec m_Max{-1e100, -1e100, 0.0};
};

struct PolyStyle {
    COLORREF m_crOutline = 0;
    COLORREF m_crFill = 0;
    uint8_t m_bFilled = 0;
    double m_dOutlineWidth = 1.0; // pixels
};

// BuildTransform, then DrawPolygonWithMatrix.
void DrawTransformedPolygon(gdi::DC& dc, const CVertexList& list, const PolyStyle& style, const CVec& scale,
                            double angle, const CVec& translation);
// Each vertex through the matrix, truncated to a pixel; a closed list is
// one polygon (filled when the style says so), an open one a polyline. The
// context's pen and brush are put back afterwards.
void DrawPolygonWithMatrix(gdi::DC& dc, const CVertexList& list, const PolyStyle& style, const CMatrix& m);
