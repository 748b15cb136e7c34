/*
 * Prints a solid red 40 by 10 picture to an A4 PDF and measures the result from outside the
 * program. The PDF goes to a temporary folder, pdfinfo reports its page count and size, and
 * pdftoppm turns the page into a bitmap that is scanned for the red band. Without those tools the
 * test is skipped after the printing step.
 */
#include "Dadc.h"
#include "QtPicture.h"
#include "TestSupport.h"

#include <QPainter>
#include <QPrinter>
#include <cstdio>
#include <fstream>

namespace {
// Collects the command's standard output until end of file. The result is empty when the pipe
// cannot be opened, and the exit status is dropped, so callers must judge by the text.
std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    pclose(pipe);
    return out;
}
} // namespace

// A wide picture printed to PDF fills the page width on one page; the page
// bitmap shows it centred down the page.
TEST(Print, OnePageStretchedAndCentred)
{
    TempDir dir;
    CDADC picture(40, 10);
    picture.Dib().Fill(0, 0, 255); // red
    {
        // The painter and printer live in this block so that their destructors finish the PDF
        // before pdfinfo reads it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(dir / "out.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        printer.setResolution(72);
        QPainter painter(&printer);
        const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
        ASSERT_TRUE(PrintDadc(painter, page, picture));
    }
    if (std::system("pdfinfo -v >/dev/null 2>&1") != 0 || std::system("pdftoppm -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils (pdfinfo, pdftoppm) are not installed";
    const std::string info = RunCommand("pdfinfo '" + (dir / "out.pdf") + "'");
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
    EXPECT_NE(info.find("595 x 842"), std::string::npos) << info;
    // Render the page at 72 dpi (595 × 842) and find the red band.
    ASSERT_EQ(std::system(("pdftoppm -r 72 -singlefile '" + (dir / "out.pdf") + "' '" + (dir / "page") + "'").c_str()), 0);
    std::ifstream in(dir / "page.ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    // One whitespace byte separates the header from the pixels; left unread, it would shift the
    // colour channels by one.
    in.get();
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
    in.read(reinterpret_cast<char*>(px.data()), std::streamsize(px.size()));
    ASSERT_GT(w, 500);
    auto red = [&](int x, int y) {
        const uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
        return p[0] > 200 && p[1] < 60 && p[2] < 60;
    };
    int top = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
        if (red(w / 2, y)) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    // 40 × 10 across 595 points: a band about 149 high, centred in 842.
    EXPECT_NEAR(bottom - top + 1, 595 * 10 / 40, 3);
    // Integer division makes the band 148 high, so on a page 842 high it should start near row
    // (842 - 148) / 2 = 347.
    EXPECT_NEAR(top, (h - (595 * 10 / 40)) / 2, 3);
    EXPECT_TRUE(red(2, (top + bottom) / 2));
    EXPECT_TRUE(red(w - 3, (top + bottom) / 2));
}
