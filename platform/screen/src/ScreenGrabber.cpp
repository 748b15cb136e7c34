#include "ScreenGrabber.h"

#include "WindowList.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <algorithm>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace screen {

namespace {

// The shared segment and its attachment; released in the reverse order.
struct ShmSegment {
    ::Display* display = nullptr;
    XShmSegmentInfo info{};
    size_t bytes = 0;
    bool attached = false;

    ~ShmSegment()
    {
        if (attached) {
            XShmDetach(display, &info);
            XSync(display, False);
        }
        if (info.shmaddr && info.shmaddr != reinterpret_cast<char*>(-1))
            shmdt(info.shmaddr);
    }
};

struct ImageDeleter {
    void operator()(XImage* img) const
    {
        img->data = nullptr; // pixel memory belongs to the segment or to us
        XDestroyImage(img);
    }
};
using ImagePtr = std::unique_ptr<XImage, ImageDeleter>;

struct XImageOwner { // an image whose pixels Xlib allocated
    void operator()(XImage* img) const { XDestroyImage(img); }
};

// The server's pixels are already a 32-bit DIB's: blue, green, red, unused.
bool IsBgr32(const XImage* img)
{
    return img->bits_per_pixel == 32 && img->byte_order == LSBFirst && img->red_mask == 0xff0000 &&
           img->green_mask == 0xff00 && img->blue_mask == 0xff;
}

int ShiftOf(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

int WidthOf(unsigned long mask)
{
    mask >>= ShiftOf(mask);
    int n = 0;
    while (mask & 1) {
        mask >>= 1;
        ++n;
    }
    return n;
}

uint8_t Channel(unsigned long pixel, unsigned long mask)
{
    const int width = WidthOf(mask);
    if (width == 0)
        return 0;
    unsigned long v = (pixel & mask) >> ShiftOf(mask);
    if (width >= 8)
        return uint8_t(v >> (width - 8));
    return uint8_t((v * 255) / ((1ul << width) - 1));
}

// Writes w pixels of image row `y` into `dst` (3 or 4 bytes a pixel).
void ConvertRow(const XImage* img, int y, int w, uint8_t* dst, int bytesPerPixel)
{
    const auto* src = reinterpret_cast<const uint8_t*>(img->data) + size_t(y) * img->bytes_per_line;
    if (IsBgr32(img)) {
        // This runs over every pixel of every frame: the rows are the DIB's
        // own layout, so one copy a row (the fourth byte of a 32-bit DIB
        // pixel is unused and keeps what the server sent).
        if (bytesPerPixel == 4) {
            std::memcpy(dst, src, size_t(w) * 4);
        } else if (w > 0) {
            // Each word's fourth byte is overwritten by the next pixel; the
            // last pixel is copied alone so that nothing past the row is touched.
            for (int x = 0; x + 1 < w; ++x, src += 4, dst += 3)
                std::memcpy(dst, src, 4);
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
        return;
    }
    for (int x = 0; x < w; ++x, dst += bytesPerPixel) {
        const unsigned long p = XGetPixel(const_cast<XImage*>(img), x, y);
        dst[0] = Channel(p, img->blue_mask);
        dst[1] = Channel(p, img->green_mask);
        dst[2] = Channel(p, img->red_mask);
        if (bytesPerPixel == 4)
            dst[3] = 0;
    }
}

// An image of GrabShared with a segment of its own.
struct SharedSlot {
    std::unique_ptr<ShmSegment> segment;
    ImagePtr image;
};

// Images lent out at once unless the owner sets another limit: one being
// grabbed into, one being compressed, one waiting between them, and one to
// spare.
constexpr size_t kSharedImages = 4;

} // namespace

struct Grabber::Impl {
    const Connection& conn;
    bool shmAvailable = false;
    std::unique_ptr<ShmSegment> segment;
    ImagePtr shmImage;
    // GrabShared's images; an image is free while only this list holds it.
    std::vector<std::shared_ptr<SharedSlot>> shared;
    size_t sharedLimit = kSharedImages;

    explicit Impl(const Connection& c) : conn(c)
    {
        int major = 0, minor = 0;
        Bool pixmaps = False;
        shmAvailable = XShmQueryVersion(c.Display(), &major, &minor, &pixmaps);
    }

    Rect ScreenBounds() const
    {
        ::Display* d = conn.Display();
        return {0, 0, DisplayWidth(d, conn.ScreenNumber()), DisplayHeight(d, conn.ScreenNumber())};
    }

    // An image of w × h in the screen's format, without pixel memory yet.
    ImagePtr NewShmImage(int w, int h)
    {
        ::Display* d = conn.Display();
        const int scr = conn.ScreenNumber();
        XShmSegmentInfo probe{};
        return ImagePtr(XShmCreateImage(d, DefaultVisual(d, scr), DefaultDepth(d, scr), ZPixmap, nullptr, &probe, w, h));
    }

    // A segment of `bytes` the server has attached; null when it cannot be
    // had (and shared memory is not tried again when the server refused).
    std::unique_ptr<ShmSegment> NewSegment(size_t bytes)
    {
        auto seg = std::make_unique<ShmSegment>();
        seg->display = conn.Display();
        seg->info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (seg->info.shmid < 0)
            return nullptr;
        seg->info.shmaddr = static_cast<char*>(shmat(seg->info.shmid, nullptr, 0));
        seg->info.readOnly = False;
        seg->bytes = bytes;
        bool ok = seg->info.shmaddr != reinterpret_cast<char*>(-1);
        if (ok) {
            ErrorTrap trap(conn);
            XShmAttach(conn.Display(), &seg->info);
            ok = trap.Check() == 0;
            seg->attached = ok;
        }
        // Marked for removal at once, so the segment goes away with us even
        // when the process is killed.
        shmctl(seg->info.shmid, IPC_RMID, nullptr);
        if (!ok) {
            shmAvailable = false; // a remote or refusing server: XGetImage from now on
            return nullptr;
        }
        return seg;
    }

    static void Bind(XImage* image, ShmSegment& segment)
    {
        image->data = segment.info.shmaddr;
        image->obdata = reinterpret_cast<char*>(&segment.info);
    }

    // A shared-memory image of w × h, reusing the segment when it is big enough.
    XImage* ShmImage(int w, int h)
    {
        if (shmImage && shmImage->width == w && shmImage->height == h)
            return shmImage.get();
        shmImage.reset();
        ImagePtr image = NewShmImage(w, h);
        if (!image)
            return nullptr;
        const size_t bytes = size_t(image->bytes_per_line) * size_t(h);
        if (!segment || segment->bytes < bytes) {
            segment.reset();
            segment = NewSegment(bytes);
            if (!segment)
                return nullptr;
        }
        Bind(image.get(), *segment);
        shmImage = std::move(image);
        return shmImage.get();
    }

    // A free image of GrabShared at w × h: one of that size, else a free one
    // made over at that size, else a new one while there are fewer than the
    // most; null when all are lent out or none can be made.
    std::shared_ptr<SharedSlot> FreeSharedImage(int w, int h)
    {
        for (const auto& slot : shared)
            if (slot.use_count() == 1 && slot->image->width == w && slot->image->height == h)
                return slot;
        auto free = std::find_if(shared.begin(), shared.end(), [](const auto& slot) { return slot.use_count() == 1; });
        if (free == shared.end() && shared.size() >= sharedLimit)
            return nullptr;
        auto slot = std::make_shared<SharedSlot>();
        slot->image = NewShmImage(w, h);
        if (!slot->image)
            return nullptr;
        slot->segment = NewSegment(size_t(slot->image->bytes_per_line) * size_t(h));
        if (!slot->segment)
            return nullptr;
        Bind(slot->image.get(), *slot->segment);
        if (free != shared.end())
            *free = slot;
        else
            shared.push_back(slot);
        return slot;
    }

    bool Copy(const Rect& part, dib::Dib& target, int tx, int ty)
    {
        ::Display* d = conn.Display();
        const int w = part.Width(), h = part.Height();
        const int bpp = target.Bits() / 8;
        if (shmAvailable) {
            if (XImage* img = ShmImage(w, h)) {
                ErrorTrap trap(conn);
                if (XShmGetImage(d, conn.Root(), img, part.left, part.top, AllPlanes) && trap.Check() == 0) {
                    for (int y = 0; y < h; ++y)
                        ConvertRow(img, y, w, target.ViewRow(ty + y) + size_t(tx) * bpp, bpp);
                    return true;
                }
            }
        }
        ErrorTrap trap(conn);
        std::unique_ptr<XImage, XImageOwner> img(
            XGetImage(d, conn.Root(), part.left, part.top, unsigned(w), unsigned(h), AllPlanes, ZPixmap));
        if (!img || trap.Check() != 0)
            return false;
        for (int y = 0; y < h; ++y)
            ConvertRow(img.get(), y, w, target.ViewRow(ty + y) + size_t(tx) * bpp, bpp);
        return true;
    }
};

Grabber::Grabber(const Connection& c) : impl_(std::make_unique<Impl>(c)) {}
Grabber::~Grabber() = default;

bool Grabber::UsesShm() const
{
    return impl_->shmAvailable;
}

bool Grabber::Grab(const Rect& area, dib::Dib& target, int bits)
{
    if (area.Empty() || (bits != 24 && bits != 32) || impl_->conn.Broken())
        return false;
    if (target.Width() != area.Width() || target.Height() != area.Height() || target.Bits() != bits) {
        if (!target.Create(area.Width(), area.Height(), bits))
            return false;
    } else if (!impl_->ScreenBounds().Intersect(area).operator==(area)) {
        target.Fill(0, 0, 0);
    }
    return GrabInto(area, target, 0, 0);
}

bool Grabber::GrabShared(const Rect& area, SharedFrame& out)
{
    Impl& m = *impl_;
    if (area.Empty() || m.conn.Broken() || !m.shmAvailable || !(m.ScreenBounds().Intersect(area) == area))
        return false;
    const std::shared_ptr<SharedSlot> slot = m.FreeSharedImage(area.Width(), area.Height());
    if (!slot)
        return false;
    XImage* img = slot->image.get();
    if (!IsBgr32(img))
        return false;
    ErrorTrap trap(m.conn);
    if (!XShmGetImage(m.conn.Display(), m.conn.Root(), img, area.left, area.top, AllPlanes) || trap.Check() != 0)
        return false;
    out.view = dib::FrameView{reinterpret_cast<uint8_t*>(img->data), img->bytes_per_line, img->width, img->height, 32};
    out.keep = slot;
    return true;
}

void Grabber::SetSharedLimit(size_t images)
{
    impl_->sharedLimit = std::max<size_t>(1, images);
}

size_t Grabber::SharedImages(int w, int h) const
{
    return size_t(std::count_if(impl_->shared.begin(), impl_->shared.end(), [w, h](const auto& slot) {
        return slot->image->width == w && slot->image->height == h;
    }));
}

bool Grabber::PrepareShared(const Rect& area, size_t count)
{
    count = std::min(count, impl_->sharedLimit);
    // Holding each grab makes the next one take another image.
    std::vector<SharedFrame> held;
    while (SharedImages(area.Width(), area.Height()) < count) {
        SharedFrame f;
        if (!GrabShared(area, f))
            return false;
        held.push_back(std::move(f));
    }
    return true;
}

bool Grabber::GrabInto(const Rect& area, dib::Dib& target, int tx, int ty)
{
    if ((target.Bits() != 24 && target.Bits() != 32) || impl_->conn.Broken())
        return false;
    // Clip against the screen and the target together, keeping the offsets.
    const Rect targetInScreen{area.left - tx, area.top - ty, area.left - tx + target.Width(),
                              area.top - ty + target.Height()};
    const Rect part = area.Intersect(impl_->ScreenBounds()).Intersect(targetInScreen);
    if (part.Empty())
        return !area.Empty();
    return impl_->Copy(part, target, tx + part.left - area.left, ty + part.top - area.top);
}

bool Grabber::GrabWindow(WindowId window, dib::Dib& target, int bits)
{
    const std::optional<Rect> r = WindowRect(impl_->conn, window);
    return r && Grab(*r, target, bits);
}

} // namespace screen
