/*
 * Encodes a picture completely in memory, then writes the bytes to a temporary file, flushes it,
 * closes it and renames it over the target. Encoding comes first, so a picture that cannot be
 * encoded never touches the disk. One flag carries the first failure through the later steps,
 * which are then skipped except for closing and removing the temporary file. The format comes from
 * the caller or from a table of extensions that also supplies the ending for a name without one.
 */
#include "PictureSave.h"

#include "Log.h"
#include "QtPicture.h"
#include "Utils.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Order matters: WithSaveExtension takes the first row of a format, so a JPEG gets "jpg", while
// both spellings are recognised.
const struct {
    const char* extension;
    SaveFormat format;
} kExtensions[] = {
    {"bmp", SaveFormat::Bmp}, {"png", SaveFormat::Png}, {"jpg", SaveFormat::Jpeg}, {"jpeg", SaveFormat::Jpeg},
};

constexpr int kJpegQuality = 90;

// The whole file in memory, so that writing it is one checked step.
bool Encode(const CDADC& picture, SaveFormat format, QByteArray& out, std::string& why)
{
    if (format == SaveFormat::Bmp) {
        const std::vector<uint8_t> headers = picture.BmpHeaders();
        out.append(reinterpret_cast<const char*>(headers.data()), qsizetype(headers.size()));
        out.append(reinterpret_cast<const char*>(picture.Bits()), qsizetype(picture.ImageBytes()));
        return true;
    }
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format == SaveFormat::Png ? "png" : "jpeg");
    if (format == SaveFormat::Jpeg)
        writer.setQuality(kJpegQuality);
    // ImageFromDib gives a null image for a picture that is not 24-bit; the write then fails and
    // the reason is passed on.
    if (!writer.write(ImageFromDib(picture.Dib()))) {
        why = writer.errorString().toStdString();
        return false;
    }
    return true;
}

std::string SystemError(int err)
{
    return std::strerror(err);
}

// Writes every byte, or says why not (a write that stops short is a full disk).
bool WriteWhole(int fd, const char* data, size_t size, std::string& why)
{
    while (size > 0) {
        // The system may take only part of the data: if it takes 6 of 10 bytes, the next round
        // offers the remaining 4.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            why = n < 0 ? SystemError(errno) : SystemError(ENOSPC);
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A new file beside `path` that no other save uses.
int CreateTemporary(const std::string& path, std::string& temp, std::string& why)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = path + FormatText(".%d-%d.part", int(getpid()), attempt);
        // O_EXCL makes the open fail if the name exists, so no other file is overwritten. Only
        // that case tries the next number; any other error ends the search at once.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0)
                why = SystemError(errno);
            return fd;
        }
    }
    why = SystemError(EEXIST);
    return -1;
}

} // namespace
std::optional<SaveFormat> SaveFormatOf(const std::string& path)
{
    // Only the part after the last dot counts: "a.b.PNG" is a PNG.
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix();
    for (const auto& e : kExtensions)
        if (suffix.compare(QLatin1String(e.extension), Qt::CaseInsensitive) == 0)
            return e.format;
    return std::nullopt;
}

std::string WithSaveExtension(const std::string& path, SaveFormat format)
{
    // "cat.png" stays as it is even when BMP is asked for, while "cat.v2" with JPEG becomes
    // "cat.v2.jpg".
    if (SaveFormatOf(path))
        return path;
    for (const auto& e : kExtensions)
        if (e.format == format)
            return path + "." + e.extension;
    return path;
}

bool SavePictureFile(const CDADC& picture, const std::string& path, std::string& why)
{
    const std::optional<SaveFormat> format = SaveFormatOf(path);
    if (!format) {
        why = picture.Ok() ? "the name has no extension of BMP, PNG or JPEG" : "there is no picture";
        return false;
    }
    return SavePictureFile(picture, path, *format, why);
}

bool SavePictureFile(const CDADC& picture, const std::string& path, SaveFormat format, std::string& why)
{
    if (!picture.Ok()) {
        why = "there is no picture";
        return false;
    }
    QByteArray bytes;
    if (!Encode(picture, format, bytes, why))
        return false;
    std::string temp;
    const int fd = CreateTemporary(path, temp, why);
    if (fd < 0)
        return false;
    bool ok = WriteWhole(fd, bytes.constData(), size_t(bytes.size()), why);
    // The new file keeps the permissions of the one it replaces; where that
    // fails it keeps those every new file gets.
    struct stat old {};
    // The mask drops the file type bits from the mode, so 0100644 becomes 0644. A failure here is
    // only logged and does not fail the save.
    if (ok && ::stat(path.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        TheLog().Log(2, "Could not keep the permissions of %s\n", path.c_str());
    // Space the file system only promised is claimed here.
    if (ok && ::fsync(fd) != 0) {
        why = SystemError(errno);
        ok = false;
    }
    // Closing happens even after a failure, to free the descriptor, but its error is reported only
    // when no earlier one is already in `why`.
    if (::close(fd) != 0 && ok) {
        why = SystemError(errno);
        ok = false;
    }
    // Both names lie in the same folder, so the rename swaps the file in one step and a reader
    // sees either the old picture or the whole new one.
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        why = SystemError(errno);
        ok = false;
    }
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}
