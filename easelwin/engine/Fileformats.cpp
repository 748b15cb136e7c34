#include "Fileformats.h"

#include "Ieutils.h"

#include <utility>

namespace {

// The editor holds 24-bit pictures only; readers may deliver 1 bit.
bool MakeTwentyFour(dib::Dib& picture)
{
    if (picture.Bits() == 24)
        return true;
    dib::Dib full;
    if (!imageio::IECopyTo24(picture, full))
        return false;
    picture = std::move(full);
    return true;
}

} // namespace

TPictureFiles::TPictureFiles()
{
    UndoIO.StreamHeaders = false;
}

bool TPictureFiles::ReadPicture(const std::string& name, dib::Dib& picture, std::string& error)
{
    // A reader leaves what it found in the file (a grey JPEG's colour space,
    // a bilevel BMP's depth) in the parameters. That describes the file read,
    // not how the person wants pictures saved: the options go back to what
    // they were, and only the picture's resolution stays with the picture.
    imageio::TIOParamsVals chosen;
    chosen.Assign(ImageIO.Params);
    dib::Dib loaded;
    ImageIO.SetAttachedBitmap(&loaded);
    ImageIO.LoadFromFile(name);
    ImageIO.SetAttachedBitmap(nullptr);
    const bool read = !ImageIO.Aborting && !loaded.Empty();
    const int32_t dpiX = ImageIO.Params.DpiX, dpiY = ImageIO.Params.DpiY;
    const bool dpiKnown = ImageIO.Params.DpiKnown;
    ImageIO.Params.Assign(chosen);
    if (!read) {
        error = ImageIO.LastError;
        return false;
    }
    ImageIO.Params.DpiX = dpiX;
    ImageIO.Params.DpiY = dpiY;
    ImageIO.Params.DpiKnown = dpiKnown;
    if (!MakeTwentyFour(loaded))
        return false;
    picture = std::move(loaded);
    return true;
}

bool TPictureFiles::WritePicture(const std::string& name, const dib::Dib& picture, std::string& error)
{
    // Writing prepares only pictures that are not 24-bit; a 24-bit picture
    // is read, never changed.
    if (picture.Bits() != 24)
        return false;
    ImageIO.SetAttachedBitmap(const_cast<dib::Dib*>(&picture));
    ImageIO.SaveToFile(name);
    ImageIO.SetAttachedBitmap(nullptr);
    if (ImageIO.Aborting) {
        error = ImageIO.LastError;
        return false;
    }
    return true;
}

bool TPictureFiles::WriteUndoStream(const dib::Dib& picture, int level, std::vector<uint8_t>& stream)
{
    if (picture.Bits() != 24)
        return false;
    imageio::TMemoryStream memory;
    UndoIO.Params.PNG_Compression = level;
    UndoIO.SetAttachedBitmap(const_cast<dib::Dib*>(&picture));
    UndoIO.SaveToStreamPNG(memory);
    UndoIO.SetAttachedBitmap(nullptr);
    if (UndoIO.Aborting || memory.Size() == 0)
        return false;
    stream.assign(memory.Data().begin(), memory.Data().end());
    return true;
}

bool TPictureFiles::ReadUndoStream(const std::vector<uint8_t>& stream, dib::Dib& picture)
{
    imageio::TMemoryStream memory(stream.data(), stream.size());
    dib::Dib loaded;
    UndoIO.SetAttachedBitmap(&loaded);
    UndoIO.LoadFromStreamPNG(memory);
    UndoIO.SetAttachedBitmap(nullptr);
    if (UndoIO.Aborting || loaded.Empty() || !MakeTwentyFour(loaded))
        return false;
    picture = std::move(loaded);
    return true;
}
