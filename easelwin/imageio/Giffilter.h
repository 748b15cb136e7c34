// GIF pictures: reading one image of a file, writing a single-image file, and
// the file-level operations on multi-image files (insert, delete, count, loop
// extension). Image data goes through the LZW hooks of the parameters (or
// the defaults); with neither, GIF can be neither read nor written.
#pragma once

#include "Imageio.h"

#include <string>

namespace imageio {

// Reads image number params.GIF_ImageIndex; `imageCount` receives the number
// of image descriptors in the whole file. paramsOnly fills the parameters and
// colour map and leaves the bitmap alone.
void ReadGifStream(TStream& stream, dib::Dib& bitmap, int& imageCount, TIOParamsVals& params,
                   TProgressRec& progress, bool paramsOnly);
void ReadGif(const std::string& fileName, dib::Dib& bitmap, int& imageCount, TIOParamsVals& params,
             TProgressRec& progress);
// Writes a complete single-image GIF at the stream position.
void WriteGifStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress);
void WriteGif(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress);

// Inserts the bitmap as image params.GIF_ImageIndex (last when the index is
// beyond the last image); returns the number of images afterwards, 0 when the
// stream is not a GIF or the insertion failed (the stream is then unchanged).
int _InsertGifImStream(TStream& stream, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress);
int _InsertGifIm(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params, TProgressRec& progress);
// Copies the file without image number `index` (-1 keeps all); returns the
// number of images kept. With `save` the file is replaced by the copy.
int _DeleteGifIm(const std::string& fileName, int index, bool save);
// Rewrites the file as GIF89a with the given logical screen and a looping
// application extension; a file that is not GIF is left unchanged.
bool _GifMakeAnimate(const std::string& fileName, int loopCount, int width, int height);
// True when the first block after the global colour table is a NETSCAPE2.0
// application extension.
bool _CheckGifAnimate(const std::string& fileName);

// The same operations on bytes held in memory (what the file forms use).
std::vector<uint8_t> GifDeleteImage(const std::vector<uint8_t>& file, int index, int& kept);
bool GifMakeAnimate(std::vector<uint8_t>& file, int loopCount, int width, int height);
bool GifCheckAnimate(const std::vector<uint8_t>& file);

// The codec slot for the I/O object; installed by the program's start-up.
// Its insert also makes the file looping for the new logical screen.
TIEBuiltinCodec GIFCodec();
void InstallGIFCodec();

} // namespace imageio
