// A small picture with a context over it, drawn and read back as rows of
// characters (one per pixel) so that expected pictures read as pictures.
#pragma once

#include "DC.h"

#include <map>
#include <string>

namespace gdi::test {

// The colours the pictures use, and the character each shows as.
constexpr COLORREF kGround = 0x000010;
constexpr COLORREF kPen = 0x002000;
constexpr COLORREF kBrush = 0x300000;
const std::map<COLORREF, char> kLegend = {
    {kGround, '.'}, {kPen, '#'}, {kBrush, 'o'}, {kPen | kGround, 'P'}, {kBrush | kGround, 'B'},
};

struct Canvas {
    dib::Dib picture;
    std::unique_ptr<DC> dc;

    Canvas(int width, int height)
    {
        picture.Create(width, height, 24);
        dc = std::make_unique<DC>(picture);
        dc->FillSolidRect(0, 0, width, height, kGround);
    }

    // Rows from the top, one character per pixel, each row ending in '\n'.
    // Read through a context of its own, so that a clip does not hide pixels.
    std::string Art()
    {
        const DC reader(picture);
        std::string s;
        for (int y = 0; y < picture.Height(); ++y) {
            for (int x = 0; x < picture.Width(); ++x) {
                const auto it = kLegend.find(reader.GetPixel(x, y));
                s += it == kLegend.end() ? '?' : it->second;
            }
            s += '\n';
        }
        return s;
    }
};

} // namespace gdi::test
