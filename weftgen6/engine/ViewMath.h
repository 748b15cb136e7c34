// The arithmetic of the main frame and the view, apart from their windows:
// zoom steps, scroll steps, the printed rectangle and the running status text.
#pragma once

#include <string>

constexpr int kMinZoom = 25;
constexpr int kMaxZoom = 200;

int ZoomIn(int zoom);
int ZoomOut(int zoom);
// Zoomed size of `size` pixels (integer division).
inline int Zoomed(int size, int zoom) { return int(int64_t(size) * zoom / 100); }

// Scroll steps over an extent of `extent` pixels.
int ScrollLineStep(int extent);
int ScrollPageStep(int extent);

// Where a picture w × h lands on a page W × H: stretched to fill one side,
// centred along the other.
struct PrintPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PrintPlacement&) const = default;
};
PrintPlacement PrintRect(int pageWidth, int pageHeight, int width, int height);

// The status text of the main frame: at most 40 characters; while a
// progress bar runs it scrolls by one character a tick.
class StatusText {
public:
    static constexpr size_t kChars = 40;
    void Set(const std::string& text);
    const std::string& Text() const { return text_; }
    // The text rotated by the counter, then the counter advances.
    std::string NextScrolled();
    void ResetScroll() { counter_ = 0; }

private:
    std::string text_;
    size_t counter_ = 0;
};
