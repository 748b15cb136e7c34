// TIFF pictures: reading one image (IFD) of a file in either byte order and
// the usual layouts and compressions, writing single-strip images as new files
// or as pages added to existing files, counting and deleting pages.
#pragma once

#include "Imageio.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imageio {

// Reads the IFD numbered params->TIFF_ImageIndex. `imageCount` receives the
// number of IFDs in the file. With no params nothing is decoded (counting);
// with paramsOnly the parameters are filled and the bitmap is left alone.
// `size` is the number of bytes the TIFF occupies from the stream position,
// 0 when unknown (then up to the end of the stream).
void TIFFReadStream(dib::Dib& bitmap, TStream& stream, int& imageCount, TIOParamsVals* params,
                    TProgressRec& progress, bool paramsOnly, int64_t size = 0);
// Number of IFDs of the TIFF at the stream position; 0 when it is not TIFF.
int _EnumTIFFImStream(TStream& stream);

// Writes the bitmap as one page: a new little-endian file at the stream
// position, or (append) a page added to the little-endian TIFF that starts
// there, placed at params.TIFF_ImageIndex. Returns the number of images in
// the stream afterwards, 0 after a failure.
int TIFFWriteStream(TStream& stream, bool append, dib::Dib& bitmap, TIOParamsVals& params,
                    TProgressRec& progress);
// Removes IFD number `index` from the TIFF in `stream`, which must begin at
// position 0; the stream receives the rebuilt file. Returns the number of
// IFDs the stream had, 0 when it is not TIFF.
int _DeleteTIFFImStream(TMemoryStream& stream, int index);
// The same for a file, rewritten in place.
int _DeleteTIFFIm(const std::string& fileName, int index);
// Adds the bitmap as a page of an existing TIFF file (see TIFFWriteStream).
int _InsertTIFFIm(const std::string& fileName, dib::Dib& bitmap, TIOParamsVals& params,
                  TProgressRec& progress);

// The codec slot for the I/O object; installed by the program's start-up.
TIEBuiltinCodec TIFFCodec();
void InstallTIFFCodec();

// Row helpers the reader and writer share (exposed for tests).
// PackBits: appends the coded row.
void PackBitsRow(const uint8_t* row, size_t length, std::vector<uint8_t>& out);
// Unpacks PackBits data from `data` into `row` (length bytes); returns the
// bytes consumed (and in `produced` the row bytes filled) and never reads or
// writes outside either buffer. Bytes the data does not reach are left as
// they are.
size_t UnpackBitsRow(const uint8_t* data, size_t size, uint8_t* row, size_t length, size_t* produced = nullptr);
// Horizontal differencing of 8-bit samples with `channels` interleaved samples.
void PredictorEncode(uint8_t* row, size_t pixels, int channels);
void PredictorDecode(uint8_t* row, size_t pixels, int channels);
// Differencing undone on a row of red, green and blue samples and the row
// stored blue first at `dst` (which must not overlap `src`), with
// streaming stores where `streaming` (a large picture).
void PredictorDecodeToBgr(const uint8_t* src, uint8_t* dst, size_t pixels, bool streaming);

} // namespace imageio
