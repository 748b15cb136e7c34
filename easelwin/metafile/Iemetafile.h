// Windows metafiles (WMF, placeable or not, and EMF) drawn into a 24-bit
// picture by a small renderer of our own on QPainter: the drawing records
// of pens, brushes, fonts, lines, shapes, polygons and text, with the
// window and viewport mapping.
#pragma once

#include "Imageio.h"

#include <cstdint>
#include <string>
#include <vector>

namespace imageio {

class TIEMetafile : public TIEMetafileRenderer {
public:
    bool Load(const std::string& name, int& width, int& height, bool& enhanced) override;
    // Reads a metafile held in memory; the same as Load.
    bool LoadFromBytes(std::vector<uint8_t> data, int& width, int& height, bool& enhanced);
    // Draws the metafile stretched over the picture plus one pixel on each
    // axis (the I/O object makes the picture one pixel smaller than asked).
    void Draw(dib::Dib& target) override;

private:
    std::vector<uint8_t> data_;
    bool enhanced_ = false;
    // Logical rectangle the whole metafile covers.
    int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

} // namespace imageio
