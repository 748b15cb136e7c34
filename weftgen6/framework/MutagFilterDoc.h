// The document of one opened or pasted picture. For now it holds the
// original picture and shows it in its view; the sequence of image ideas
// (effects, the worker, the cache) joins it later behind the same calls:
// OpenImage, SetDocBitmap, GetDocName and the title with the zoom.
#pragma once

#include "Dadc.h"

#include <optional>
#include <string>

class CMutagView;

class CMutagFilterDoc {
public:
    CMutagFilterDoc() = default;
    ~CMutagFilterDoc();
    CMutagFilterDoc(const CMutagFilterDoc&) = delete;
    CMutagFilterDoc& operator=(const CMutagFilterDoc&) = delete;

    void AttachView(CMutagView* view) { m_pView = view; }
    CMutagView* View() const { return m_pView; }

    // Asks for a file with the open dialog when no path is given; false on
    // failure or cancel (the failure has been shown).
    bool OpenImage(const std::optional<std::string>& path);
    bool SetDocBitmap(const PackedDib& packed, const std::string& name);
    const std::string& GetDocName() const { return m_name; }
    // "name (zoom%)" for the child frame's caption.
    std::string Title(int zoom) const;
    void UpdateTitle(int zoom);
    // Whether the view shows an idea rather than the original.
    bool ShowsIdea() const { return false; }

private:
    std::string m_name;
    std::string m_path;
    CMutagView* m_pView = nullptr; // the view shows what the document gives it
};
