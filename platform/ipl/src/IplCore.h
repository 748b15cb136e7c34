// Image headers over pixel memory, regions of interest, border modes, the
// error status, pixel access, fill and copy: the core every other group of
// image-processing operations builds on.
//
// Layout: pixels in channel order (8u "BGR" or "GRAY", or 32f), rows padded
// to the header's alignment, row 0 first in memory. With the document's
// bottom-up DIBs, y is the DIB row: y = 0 is the bottom row of the picture.
//
// Regions of interest (IplROI) belong to whoever created them; an image only
// refers to one through `roi`. Detach a region (image->roi = nullptr) before
// deleting it. Every operation clips each region to its image, so a region
// may hang over any edge (or start at a negative offset) without anything
// outside a buffer being read or written. When an operation has several
// images, position (u, v) inside one region corresponds to (u, v) inside the
// others; the part that lies inside every image and every region is done.
//
// Channel of interest (roi->coi): 0 = every channel, c = channel c only
// (1-based; above nChannels is refused). A one-channel image always uses its
// only channel whatever its region names, so a grey image can be combined
// with one channel of a colour image, and one region can serve a colour and
// a grey image at once.
//
// Failures never stop the program: an operation with bad arguments does
// nothing and sets the error status (iplGetErrStatus), which stays set until
// it is reset with iplSetErrStatus(IPL_StsOk). The status is per thread.
//
// Thread safety: operations on distinct images may run on distinct threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Depths.
inline constexpr int IPL_DEPTH_8U = 8;
inline constexpr int IPL_DEPTH_32F = 32;

// Data order, origin, alignment.
inline constexpr int IPL_DATA_ORDER_PIXEL = 0;
inline constexpr int IPL_ORIGIN_TL = 0;
inline constexpr int IPL_ORIGIN_BL = 1;
inline constexpr int IPL_ALIGN_4BYTES = 4;

// Border modes and sides (a set of sides is an OR of the side bits).
inline constexpr int IPL_BORDER_CONSTANT = 0;
inline constexpr int IPL_BORDER_REPLICATE = 1;
inline constexpr int IPL_BORDER_REFLECT = 2;
inline constexpr int IPL_BORDER_WRAP = 3;
inline constexpr int IPL_SIDE_TOP = 1;
inline constexpr int IPL_SIDE_BOTTOM = 2;
inline constexpr int IPL_SIDE_LEFT = 4;
inline constexpr int IPL_SIDE_RIGHT = 8;
inline constexpr int IPL_SIDE_ALL = 15;
// Index of each side in IplImage::BorderMode / BorderConst.
inline constexpr int IPL_SIDE_TOP_INDEX = 0;
inline constexpr int IPL_SIDE_BOTTOM_INDEX = 1;
inline constexpr int IPL_SIDE_LEFT_INDEX = 2;
inline constexpr int IPL_SIDE_RIGHT_INDEX = 3;

// What iplDeallocate releases (OR of these).
inline constexpr int IPL_IMAGE_HEADER = 1;
inline constexpr int IPL_IMAGE_DATA = 2;
inline constexpr int IPL_IMAGE_ROI = 4;
inline constexpr int IPL_IMAGE_TILE = 8;
inline constexpr int IPL_IMAGE_MASK = 16;
inline constexpr int IPL_IMAGE_ALL = 31;

// Error status values (negative = failure) and modes.
inline constexpr int IPL_StsOk = 0;
inline constexpr int IPL_StsError = -2;
inline constexpr int IPL_StsNoMem = -4;
inline constexpr int IPL_StsBadArg = -5;
inline constexpr int IPL_StsNullPtr = -8;
inline constexpr int IPL_StsUnsupported = -9;
inline constexpr int IPL_ErrModeLeaf = 0;
inline constexpr int IPL_ErrModeParent = 1;
inline constexpr int IPL_ErrModeSilent = 2;

// Largest pixel block an image may own or describe (as the DIBs).
inline constexpr std::size_t IPL_MAX_IMAGE_BYTES = std::size_t(1) << 31;

struct IplROI {
    int coi = 0;      // channel of interest, 0 = all
    int xOffset = 0;  // first column (may be negative)
    int yOffset = 0;  // first row (may be negative)
    int width = 0;
    int height = 0;
};

struct IplImage {
    IplImage() = default;
    // Not copyable: imageData may point into ownData. Use iplCloneImage.
    IplImage(const IplImage&) = delete;
    IplImage& operator=(const IplImage&) = delete;

    int nChannels = 0;
    int alphaChannel = 0;
    int depth = 0;               // IPL_DEPTH_8U or IPL_DEPTH_32F
    char colorModel[5] = {};     // "RGB", "GRAY"
    char channelSeq[5] = {};     // "BGR", "GRAY"
    int dataOrder = IPL_DATA_ORDER_PIXEL;
    int origin = IPL_ORIGIN_BL;
    int align = IPL_ALIGN_4BYTES;
    int width = 0;
    int height = 0;
    IplROI* roi = nullptr;       // not owned
    std::size_t imageSize = 0;   // widthStep * height
    std::uint8_t* imageData = nullptr;       // row 0; callers may point it at their own memory
    int widthStep = 0;           // bytes per row
    int BorderMode[4] = {};      // by IPL_SIDE_*_INDEX
    int BorderConst[4] = {};
    std::uint8_t* imageDataOrigin = nullptr; // start of the block (same as imageData here)

    // Pixels allocated by iplAllocateImage(FP) or iplCloneImage; empty for a
    // header over someone else's memory. Released with the header.
    std::vector<std::uint8_t> ownData;
};

using IplImagePtr = std::unique_ptr<IplImage>;
using IplROIPtr = std::unique_ptr<IplROI>;

// --- Error status -----------------------------------------------------------
int iplGetErrStatus();
void iplSetErrStatus(int status);
// Returns the previous mode. The mode is recorded only: no mode ever prints,
// shows a dialog or stops the program.
int iplSetErrMode(int mode);

// --- Headers and pixel memory ------------------------------------------------
// A header without pixels (imageData null) for 8u images of 1 or 3 channels or
// 32f images of 1 channel; widthStep is width * pixel bytes rounded up to
// `align` (a power of two, 4 or more). Null (and IPL_StsBadArg) on anything
// else, or when the rows would exceed IPL_MAX_IMAGE_BYTES. `roi` is attached
// as given (not owned).
IplImagePtr iplCreateImageHeader(int nChannels, int alphaChannel, int depth,
                                 const char* colorModel, const char* channelSeq,
                                 int dataOrder, int origin, int align,
                                 int width, int height, IplROI* roi = nullptr);
// Gives an 8u image pixels of its own, filled with fillValue (saturated to a
// byte) when doFill is non-zero, else zeroed.
void iplAllocateImage(IplImage* image, int doFill, int fillValue);
// The same for a 32f image; its pixels are always filled (fillValue, or 0
// when doFill is 0).
void iplAllocateImageFP(IplImage* image, int doFill, float fillValue);
// An exact copy with its own pixels: format, size, row layout, border modes
// and every byte of the pixel block. The region of interest is not carried
// over (regions belong to their creator); attach one if needed.
// A header without pixels gives a header without pixels.
IplImagePtr iplCloneImage(const IplImage* image);
// IPL_IMAGE_DATA drops the pixels (own ones are freed; a pointer to someone
// else's memory is only cleared); IPL_IMAGE_ROI detaches the region (the
// region itself stays with its owner); IPL_IMAGE_HEADER deletes the header,
// own pixels included, and nulls `image`. IPL_IMAGE_ALL does all three.
void iplDeallocate(IplImagePtr& image, int flag);

// --- Regions of interest -------------------------------------------------------
IplROIPtr iplCreateROI(int coi, int xOffset, int yOffset, int width, int height);
void iplSetROI(IplROI* roi, int coi, int xOffset, int yOffset, int width, int height);
// Deletes the region and nulls `roi`. Detach it from every image first.
void iplDeleteROI(IplROIPtr& roi);

// --- Borders -----------------------------------------------------------------
// Records mode and value for each side in `border` (IPL_SIDE_* bits) for the
// neighbourhood operations; IPL_BORDER_CONSTANT 0 means black beyond the edge.
void iplSetBorderMode(IplImage* image, int mode, int border, int constVal);

// --- Pixels, fill, copy ------------------------------------------------------
// One whole pixel (every channel, nChannels bytes for 8u, nChannels floats for
// 32f) at column x, row y; the region of interest is not consulted. Outside
// the image Get gives zeros and Put does nothing.
void iplGetPixel(const IplImage* image, int x, int y, void* pixel);
void iplPutPixel(IplImage* image, int x, int y, const void* pixel);
// Fills the region (the channel of interest, or all channels) with `value`,
// saturated to 0..255 for 8u, converted to float for 32f.
void iplSet(IplImage* image, int value);
// Copies src's region into dst's region (same depth; the selected channel
// counts must agree, see the channel rule above). Source and destination may
// be the same image or overlap.
void iplCopy(const IplImage* src, IplImage* dst);
