// Live output against a test consumer that makes the two mappings as a
// virtual camera would: the frames arrive with exact pixels in the
// consumer's depth, nothing arrives without an active consumer, a size
// change ends the take, and whatever the consumer writes is bounded.
#include "LiveOutput.h"

#include "Dib.h"
#include "ProgramTestSupport.h"
#include "Recorder.h"
#include "RecorderTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

using namespace flickwell;

namespace {

// One shared mapping the consumer owns.
struct ShmArea {
    std::string name;
    uint8_t* data = nullptr;
    size_t size = 0;
    ShmArea(std::string n, size_t bytes) : name(std::move(n)), size(bytes)
    {
        const int fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return;
        if (::ftruncate(fd, off_t(size)) == 0) {
            void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            data = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
        }
        ::close(fd);
    }
    ~ShmArea()
    {
        if (data)
            ::munmap(data, size);
        ::shm_unlink(("/" + name).c_str());
    }
    void Put32(size_t at, uint32_t v) { std::memcpy(data + at, &v, 4); }
    uint16_t Get16(size_t at) const
    {
        uint16_t v;
        std::memcpy(&v, data + at, 2);
        return v;
    }
};

// A consumer of width × height × bits, active or not.
struct Consumer {
    ShmArea control, pixels;
    Consumer(const std::string& tag, int w, int h, int bits, size_t pixelBytes)
        : control("fw-live-" + tag + "-" + std::to_string(::getpid()), 4096),
          pixels("fw-live-px-" + tag + "-" + std::to_string(::getpid()), pixelBytes)
    {
        if (!control.data)
            return;
        control.Put32(kLiveWidth, uint32_t(w));
        control.Put32(kLiveHeight, uint32_t(h));
        control.data[kLiveBits] = uint8_t(bits);
        control.Put32(kLiveBytes, uint32_t(CLiveOutput::DibBytes(w, h, bits)));
        control.Put32(kLiveActive, 1);
        std::strcpy(reinterpret_cast<char*>(control.data + kLiveName), pixels.name.c_str());
    }
};

// A 24- or 32-bit frame whose pixel (x, y) is (x, y, x + y) in blue, green, red.
dib::Dib Pattern(int w, int h, int bits)
{
    dib::Dib d;
    d.Create(w, h, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = d.ViewRow(y) + x * (bits / 8);
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y);
        }
    return d;
}

} // namespace

TEST(LiveOutput, TheConsumerGetsEveryFrameWithExactPixelsInItsDepth)
{
    for (int bits : {24, 32, 16, 8}) {
        for (int captureBits : {24, 32}) {
            const int w = 13, h = 7; // rows that need padding
            Consumer c("depth", w, h, bits, size_t(CLiveOutput::DibBytes(w, h, bits)));
            ASSERT_TRUE(c.control.data && c.pixels.data);
            CLiveOutput live(c.control.name);
            EXPECT_EQ(live.Start(), (LiveFormat{w, h, bits}));
            dib::Dib frame = Pattern(w, h, captureBits);
            ASSERT_EQ(live.Deliver(dib::ViewOf(frame)), CLiveOutput::Result::Delivered) << bits;
            EXPECT_EQ(c.control.Get16(kLiveReady), 1);

            const size_t stride = size_t(CLiveOutput::DibBytes(w, 1, bits));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Bottom-up rows: the buffer's first row is the frame's last.
                    const uint8_t* p = c.pixels.data + stride * size_t(h - 1 - y) + size_t(x) * size_t(bits / 8);
                    const uint8_t b = uint8_t(x), g = uint8_t(y), r = uint8_t(x + y);
                    switch (bits) {
                    case 8:
                        EXPECT_EQ(p[0], 10) << "dark colours are the cube's black";
                        break;
                    case 16:
                        EXPECT_EQ(p[0] | p[1] << 8, (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
                        break;
                    default:
                        ASSERT_TRUE(p[0] == b && p[1] == g && p[2] == r)
                            << bits << "/" << captureBits << " at " << x << "," << y;
                    }
                }
            live.ClearReady();
            EXPECT_EQ(c.control.Get16(kLiveReady), 0);
        }
    }
}

TEST(LiveOutput, WithoutAnActiveConsumerNothingIsDelivered)
{
    // No control block at all: the default size, and nothing delivered.
    CLiveOutput none("fw-live-none-" + std::to_string(::getpid()));
    EXPECT_EQ(none.Start(), LiveFormat{});
    dib::Dib frame = Pattern(320, 240, 24);
    EXPECT_EQ(none.Deliver(dib::ViewOf(frame)), CLiveOutput::Result::NotDelivered);

    // A block whose consumer is not active yet: nothing, until it is.
    Consumer c("idle", 320, 240, 24, size_t(CLiveOutput::DibBytes(320, 240, 24)));
    ASSERT_TRUE(c.control.data);
    c.control.Put32(kLiveActive, 0);
    CLiveOutput live(c.control.name);
    EXPECT_EQ(live.Start(), LiveFormat{});
    EXPECT_EQ(live.Deliver(dib::ViewOf(frame)), CLiveOutput::Result::NotDelivered);
    EXPECT_EQ(c.control.Get16(kLiveReady), 0);
    c.control.Put32(kLiveActive, 1);
    EXPECT_EQ(live.Deliver(dib::ViewOf(frame)), CLiveOutput::Result::Delivered);
    EXPECT_EQ(c.pixels.data[2], uint8_t(0 + 239)) << "the bottom row's first pixel, red";
}

TEST(LiveOutput, ASizeChangeEndsTheTakeAndAnImpossibleConsumerIsIgnored)
{
    Consumer c("switch", 64, 48, 24, size_t(CLiveOutput::DibBytes(64, 48, 24)));
    ASSERT_TRUE(c.control.data);
    CLiveOutput live(c.control.name);
    EXPECT_EQ(live.Start(), (LiveFormat{64, 48, 24}));
    dib::Dib frame = Pattern(64, 48, 24);
    ASSERT_EQ(live.Deliver(dib::ViewOf(frame)), CLiveOutput::Result::Delivered);
    c.control.Put32(kLiveWidth, 32);
    EXPECT_EQ(live.Deliver(dib::ViewOf(frame)), CLiveOutput::Result::FormatChanged);
    EXPECT_EQ(c.control.Get16(kLiveReady), 0);
    // The next take follows the consumer.
    c.control.Put32(kLiveBytes, uint32_t(CLiveOutput::DibBytes(32, 48, 24)));
    CLiveOutput next(c.control.name);
    EXPECT_EQ(next.Start(), (LiveFormat{32, 48, 24}));

    // A consumer larger than any screen would restart the take without
    // end: it is treated as no consumer.
    c.control.Put32(kLiveWidth, 100000);
    CLiveOutput huge(c.control.name);
    EXPECT_EQ(huge.Start(), LiveFormat{});
    c.control.Put32(kLiveWidth, 64);
    c.control.data[kLiveBits] = 7;
    CLiveOutput oddDepth(c.control.name);
    EXPECT_EQ(oddDepth.Start(), LiveFormat{});
}

TEST(LiveOutput, WhatTheConsumerWritesIsBounded)
{
    // A byte size beyond the pixel buffer: only the buffer is written.
    Consumer c("bounds", 64, 48, 24, 1000);
    ASSERT_TRUE(c.control.data && c.pixels.data);
    c.control.Put32(kLiveBytes, 0x7FFFFFFF);
    CLiveOutput live(c.control.name);
    EXPECT_EQ(live.Start(), (LiveFormat{64, 48, 24}));
    dib::Dib frame = Pattern(64, 48, 24);
    EXPECT_EQ(live.Deliver(dib::ViewOf(frame)), CLiveOutput::Result::Delivered);

    // A name without its terminator before the block ends, or one that
    // leaves the shared memory folder: no pixel buffer is opened.
    Consumer open("noname", 64, 48, 24, size_t(CLiveOutput::DibBytes(64, 48, 24)));
    ASSERT_TRUE(open.control.data);
    std::memset(open.control.data + kLiveName, 'x', open.control.size - kLiveName);
    CLiveOutput unnamed(open.control.name);
    unnamed.Start();
    EXPECT_EQ(unnamed.Deliver(dib::ViewOf(frame)), CLiveOutput::Result::NotDelivered);
    std::strcpy(reinterpret_cast<char*>(open.control.data + kLiveName), "../../etc/passwd");
    CLiveOutput escaping(open.control.name);
    escaping.Start();
    EXPECT_EQ(escaping.Deliver(dib::ViewOf(frame)), CLiveOutput::Result::NotDelivered);
}

// A live take on a screen of the test's own: the consumer's buffer holds the
// screen scaled to its size, and a new size ends the take for a restart.
TEST(LiveOutput, ALiveTakeFeedsTheConsumerUntilItChangesItsSize)
{
    if (!flicktest::HaveTool("Xvfb"))
        GTEST_SKIP() << "needs Xvfb";
    flicktest::PrivateDisplay display;
    ASSERT_TRUE(display.Start(320, 240));
    display.Paint(); // blue, red top-left quarter, green bottom-right quarter
    Consumer c("take", 160, 120, 24, size_t(CLiveOutput::DibBytes(160, 120, 24)));
    ASSERT_TRUE(c.control.data && c.pixels.data);
    flicktest::Scratch dir("fw-live");

    RecorderSetup setup;
    setup.display = display.Name();
    setup.tempDir = dir.dir.string();
    setup.live = true;
    setup.rate = 10;
    setup.zoomInterpolate = false;
    flicktest::FinishWait fin;
    CRecorder rec(setup, fin.Handler());
    rec.SetLiveControlName(c.control.name);
    ASSERT_TRUE(rec.Start(0, 0, 320, 240)) << rec.StartError();
    EXPECT_EQ(rec.OutputWidth(), 160);
    EXPECT_EQ(rec.OutputHeight(), 120);
    rec.Resume();
    for (int i = 0; i < 600 && c.control.Get16(kLiveReady) != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(c.control.Get16(kLiveReady), 1) << "no frame arrived";

    // Bottom-up rows: row 0 is the screen's bottom.
    auto rgb = [&](int x, int y) {
        const uint8_t* p = c.pixels.data + size_t(CLiveOutput::DibBytes(160, 1, 24)) * size_t(119 - y) + size_t(x) * 3;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    EXPECT_EQ(rgb(10, 10), 0xFF0000u);
    EXPECT_EQ(rgb(150, 10), 0x0000FFu);
    EXPECT_EQ(rgb(150, 110), 0x00FF00u);

    // The consumer switches to another size: the take ends by itself.
    c.control.Put32(kLiveWidth, 320);
    ASSERT_TRUE(fin.Wait(60));
    EXPECT_EQ(fin.reason, kTakeLiveFormat) << fin.errors;
    EXPECT_TRUE(fin.errors.empty()) << "a size change shows no message";
    EXPECT_EQ(c.control.Get16(kLiveReady), 0);
    EXPECT_FALSE(rec.FrameWritten()) << "a live take leaves nothing to save";
}
