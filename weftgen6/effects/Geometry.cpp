/*
 * Does the vector and matrix arithmetic behind the placed shapes and draws vertex lists through
 * it. A shape is collected in a CVertexList, and scale, angle and position are folded into one
 * matrix. Each vertex then passes through that matrix and is truncated to a pixel before the
 * polygon or polyline is drawn. Matrices act on column vectors, so in a product the right-hand
 * factor is applied first. Matrix elements are reached through the checked accessors, which report
 * a bad index and carry on.
 */
#include "Geometry.h"

#include <algorithm>
#include <cmath>

const CVec g_ZeroVec(0.0, 0.0, 0.0);
const CVec g_XAxis(1.0, 0.0, 0.0);
const CVec g_YAxis(0.0, 1.0, 0.0);
const CVec g_ZAxis(0.0, 0.0, 1.0);
const CVec g_UnitXY(1.0, 1.0, 0.0);
const CVec g_UnitXYZ(1.0, 1.0, 1.0);
// Unlike the vectors above, whose constexpr constructor sets them before any code runs, this one
// is filled in at start-up. Initialisers of globals elsewhere cannot count on it being ready.
const CMatrix g_Identity;

// ---- CVec ----------------------------------------------------------------------

double CVec::operator[](int index) const
{
    switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    }
    WalertBox(MB_ICONEXCLAMATION, "Bad index for CVec operator[%d]", index);
    return 1.0;
}

void CVec::setval(int index, double value)
{
    switch (index) {
    case 0: x = value; return;
    case 1: y = value; return;
    case 2: z = value; return;
    case 3: w = value; return;
    }
    WalertBox(MB_ICONEXCLAMATION, "Bad size in setval:%d", index);
}

// Serves both + and -, with sign 1.0 or -1.0. The fourth component is combined as well, so w stays
// 0 only if both operands have 0 there.
CVec CVec::Combine(const CVec& o, double sign) const
{
    CVec r;
    r.x = x + sign * o.x;
    r.y = y + sign * o.y;
    r.z = z + sign * o.z;
    r.w = w + sign * o.w;
    return r;
}

CVec CVec::operator*(double s) const
{
    CVec r;
    r.x = x * s;
    r.y = y * s;
    r.z = z * s;
    r.w = w * s;
    return r;
}

// The divisor must not be 0: it is not checked, and the components would become infinite or NaN.
CVec CVec::operator/(double s) const
{
    CVec r;
    r.x = x / s;
    r.y = y / s;
    r.z = z / s;
    r.w = w / s;
    return r;
}

void CVec::Jitter(double amount)
{
    x += RandomReal(-amount, amount);
    y += RandomReal(-amount, amount);
    z += RandomReal(-amount, amount);
}

CVec CVec::PlanarJitter(double amount) const
{
    // Two named values fix the order of the random draws; as arguments of one call they could be
    // evaluated in either order.
    const double jx = x + RandomReal(-amount, amount);
    const double jy = y + RandomReal(-amount, amount);
    return CVec(jx, jy, 0.0);
}

double PlanarDistance(const CVec& a, const CVec& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

CVec Interpolate(const CVec& a, const CVec& b, double t)
{
    // t = 0 gives a and t = 1 gives b up to rounding; values outside that range run on past the
    // ends. From 10 to 30, t = 0.25 gives 15.
    return a + (b - a) * t;
}

CVec SumVecs(const CVec* v, int n)
{
    // Starts at zero, so n = 0 returns the zero vector without reading v.
    CVec sum;
    for (int i = 0; i < n; ++i)
        sum += v[i];
    return sum;
}

void VecBounds(CVec& min, CVec& max, const CVec* v, int n)
{
    // With n = 0 these values remain and min is larger than max, which marks an empty box.
    // Otherwise the first vector replaces both, as long as its components lie within ±1e100.
    min = CVec(1e100, 1e100, 1e100);
    max = CVec(-1e100, -1e100, -1e100);
    for (int i = 0; i < n; ++i) {
        min.Set(std::min(min.x, v[i].x), std::min(min.y, v[i].y), std::min(min.z, v[i].z));
        max.Set(std::max(max.x, v[i].x), std::max(max.y, v[i].y), std::max(max.z, v[i].z));
    }
}

// ---- CMatrix ---------------------------------------------------------------------

CMatrix::CMatrix()
{
    // Elements 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix stored row by row.
    for (int i = 0; i < 16; ++i)
        m_d[i] = i % 5 == 0 ? 1.0 : 0.0;
}

double CMatrix::getval(int row, int column) const
{
    if (row < 0 || row >= 4) {
        WalertBox(MB_ICONEXCLAMATION, "CMatrix::getval, bad row:%d", row);
        return 1.0;
    }
    if (column < 0 || column >= 4) {
        WalertBox(MB_ICONEXCLAMATION, "CMatrix::getval, bad column:%d", column);
        return 1.0;
    }
    return m_d[row * 4 + column];
}

void CMatrix::setval(int row, int column, double value)
{
    if (row < 0 || row >= 4) {
        WalertBox(MB_ICONEXCLAMATION, "CMatrix::setval, bad row:%d", row);
        return;
    }
    if (column < 0 || column >= 4) {
        WalertBox(MB_ICONEXCLAMATION, "CMatrix::setval, bad column:%d", column);
        return;
    }
    m_d[row * 4 + column] = value;
}

CMatrix CMatrix::operator*(const CMatrix& b) const
{
    // The product goes into a new matrix because each operand element is read four times and must
    // keep its old value until the end.
    CMatrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += getval(i, k) * b.getval(k, j);
            r.setval(i, j, sum);
        }
    return r;
}

namespace {

// Rows 0..2 of M applied to v, with or without the translation column.
CVec Transform(const CMatrix& m, const CVec& v, bool move)
{
    CVec r;
    for (int row = 0; row < 3; ++row) {
        // The bottom row of the matrix and the w of v are not used, so this suits scaling,
        // rotation and translation but not perspective.
        double sum = m.getval(row, 0) * v.x + m.getval(row, 1) * v.y + m.getval(row, 2) * v.z;
        if (move)
            sum += m.getval(row, 3);
        r.setval(row, sum);
    }
    return r;
}

} // namespace

CVec TransformPoint(const CMatrix& m, const CVec& v)
{
    return Transform(m, v, true);
}

CVec TransformDirection(const CMatrix& m, const CVec& v)
{
    return Transform(m, v, false);
}

CMatrix ScaleMatrix(const CVec& v)
{
    CMatrix m;
    m.setval(0, 0, v.x);
    m.setval(1, 1, v.y);
    m.setval(2, 2, v.z);
    return m;
}

CMatrix TranslationMatrix(const CVec& v)
{
    CMatrix m;
    m.setval(0, 3, v.x);
    m.setval(1, 3, v.y);
    m.setval(2, 3, v.z);
    return m;
}

CMatrix RotationMatrix(double angle, int axis)
{
    CMatrix m;
    // Picks the two axes that turn: axis 2 gives a = 1 (y) and b = 0 (x), axis 0 gives 2 and 1,
    // axis 1 gives 0 and 2. Swapping a and b would reverse the turn.
    const int a = (axis + 2) % 3, b = (axis + 1) % 3;
    // The angle is in radians. About axis 2, a quarter turn takes (1, 0) to (0, 1), which is
    // downwards on the screen.
    const double c = std::cos(angle), s = std::sin(angle);
    m.setval(a, a, c);
    m.setval(b, b, c);
    m.setval(a, b, s);
    m.setval(b, a, -s);
    return m;
}

CMatrix BuildTransform(const CVec& scale, double angle, const CVec& translation)
{
    // Scaling comes first, along the shape's own axes, and moving last, so the turn is about the
    // shape's origin. With scale (2, 1, 1), a quarter turn and translation (10, 20, 0), the point
    // (1, 0) becomes (2, 0), then (0, 2), then (10, 22).
    return TranslationMatrix(translation) * (RotationMatrix(angle, 2) * ScaleMatrix(scale));
}

// ---- CVertexList -------------------------------------------------------------------

void CVertexList::AddVertex(const CVec& v)
{
    if (m_iCount >= kCapacity) {
        WalertBox(MB_ICONEXCLAMATION, "AddVertex overflow error");
        return;
    }
    m_Vertices[m_iCount++] = v;
    // The bounds cover the vertices as added, before any matrix, and ignore z. Clear leaves them
    // alone, so a list refilled after it still counts the old vertices; Reset starts them afresh.
    m_Min.Set(std::min(m_Min.x, v.x), std::min(m_Min.y, v.y), m_Min.z);
    m_Max.Set(std::max(m_Max.x, v.x), std::max(m_Max.y, v.y), m_Max.z);
}

CVec CVertexList::GetVertex(int index) const
{
    // The limit is the capacity, not the count: a slot past the count holds zeros or a vertex left
    // from before Clear. Callers have to stop at GetCount.
    if (index < 0 || index >= kCapacity) {
        WalertBox(MB_ICONEXCLAMATION, "AddVertex out of range error");
        return m_Vertices[0];
    }
    return m_Vertices[index];
}

void CVertexList::Reset()
{
    m_iCount = 0;
    m_Label.assign(1, '0');
    m_iClosed = 1;
    // An inverted box, so that the first vertex added sets both corners.
    m_Min = CVec(1e100, 1e100, 0.0);
    m_Max = CVec(-1e100, -1e100, 0.0);
}

// ---- Drawing -------------------------------------------------------------------------

void DrawTransformedPolygon(gdi::DC& dc, const CVertexList& list, const PolyStyle& style, const CVec& scale,
                            double angle, const CVec& translation)
{
    DrawPolygonWithMatrix(dc, list, style, BuildTransform(scale, angle, translation));
}

void DrawPolygonWithMatrix(gdi::DC& dc, const CVertexList& list, const PolyStyle& style, const CMatrix& m)
{
    const int n = list.GetCount();
    if (n <= 0)
        return;
    // AddVertex stops at the same capacity, so the count cannot run past this array.
    gdi::POINT points[CVertexList::kCapacity];
    for (int i = 0; i < n; ++i) {
        const CVec p = TransformPoint(m, list.GetVertex(i));
        points[i] = {gdi::TruncToInt(p.x), gdi::TruncToInt(p.y)};
    }
    const bool closed = list.m_iClosed != 0;
    const gdi::Pen pen(gdi::PS_SOLID, gdi::TruncToInt(style.m_dOutlineWidth), style.m_crOutline);
    // An open list never gets a fill, even when the style asks for one.
    const gdi::Brush brush =
        style.m_bFilled && closed ? gdi::Brush(style.m_crFill) : gdi::StockBrush(gdi::NULL_BRUSH);
    const gdi::Brush oldBrush = dc.SelectObject(brush);
    const gdi::Pen oldPen = dc.SelectObject(pen);
    // Polygon joins the last point to the first itself, so a closed list need not repeat its first
    // vertex.
    if (closed)
        dc.Polygon(points, n);
    else
        dc.Polyline(points, n);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}
