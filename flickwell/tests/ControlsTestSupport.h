// Helpers shared by the component-set tests: pictures written as files and
// read back through ImageMagick, tool nobody here wrote.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace controlstest {

inline bool HaveMagick()
{
    return !QStandardPaths::findExecutable("convert").isEmpty() && !QStandardPaths::findExecutable("identify").isEmpty();
}

// A picture file as ImageMagick reads it: RGB bytes, top row first.
inline QByteArray MagickRgb(const QString& file)
{
    QProcess p;
    p.start("convert", {file, "-depth", "8", "rgb:-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// "WxH" of a picture file as ImageMagick identifies it.
inline QString MagickSize(const QString& file)
{
    QProcess p;
    p.start("identify", {"-format", "%wx%h", file});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Runs ImageMagick's convert with the arguments; true on success.
inline bool Magick(const QStringList& args)
{
    QProcess p;
    p.start("convert", args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace controlstest
