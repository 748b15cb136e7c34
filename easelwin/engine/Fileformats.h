// The editor's picture files: a file read into a 24-bit picture, a picture
// written with the person's format options, and the undo snapshots as bare
// PNG streams. Plain C++ over the picture I/O objects.
//
// ImageIO's parameters hold the person's format options (from the settings
// and the preferences) for every save; a read does not change them.
#pragma once

#include "Dib.h"
#include "Imageio.h"

#include <cstdint>
#include <string>
#include <vector>

class TPictureFiles {
public:
    TPictureFiles();

    // Opens and saves pictures.
    imageio::TImageIO ImageIO;
    // Writes and reads the undo snapshots.
    imageio::TImageIO UndoIO;

    // Reads a picture file into a 24-bit picture. False with the reader's
    // message (empty when it gave none). A picture read only in part
    // succeeds and leaves the reader's warning in ImageIO.LastWarning.
    bool ReadPicture(const std::string& name, dib::Dib& picture, std::string& error);
    // Writes a 24-bit picture in the format its name's extension selects.
    bool WritePicture(const std::string& name, const dib::Dib& picture, std::string& error);
    bool WriteUndoStream(const dib::Dib& picture, int level, std::vector<uint8_t>& stream);
    bool ReadUndoStream(const std::vector<uint8_t>& stream, dib::Dib& picture);
};
