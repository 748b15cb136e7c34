// The image-processing headers and drawing contexts that the document lays
// over the memory of its four buffers, so that every kind of operation works
// on the same bytes without copying.
#pragma once

#include "Dib.h"

struct DocumentViews {
    DocumentViews() = default;
    ~DocumentViews() { Release(); }
    DocumentViews(const DocumentViews&) = delete;
    DocumentViews& operator=(const DocumentViews&) = delete;

    // Lays headers and contexts over the buffers; any earlier ones are
    // released first.
    bool Lay(dib::Dib& display, dib::Dib& work, dib::Dib& level, dib::Dib& mask);
    void Release();
    bool Laid() const { return laid_; }

private:
    bool laid_ = false;
};
