// Writing a picture the user keeps: BMP, PNG or JPEG by the file name's
// extension. The picture goes to a temporary file in the target's folder,
// which replaces the target only once it is complete, so a save that fails
// (a full disk, a folder that cannot be written) leaves an older file of
// that name as it was.
#pragma once

#include "Dadc.h"

#include <optional>
#include <string>

enum class SaveFormat { Bmp, Png, Jpeg };

// The format a name's extension asks for, if it is one this program writes.
std::optional<SaveFormat> SaveFormatOf(const std::string& path);
// `path` as it is when its extension names a format this program writes,
// else with `format`'s extension added.
std::string WithSaveExtension(const std::string& path, SaveFormat format);
// False with the system's reason in `why` when the file was not written.
bool SavePictureFile(const CDADC& picture, const std::string& path, std::string& why);
// The same in `format`, whatever the name's extension.
bool SavePictureFile(const CDADC& picture, const std::string& path, SaveFormat format, std::string& why);
