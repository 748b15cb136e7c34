// The whole-picture pass as a person waits for it: the real main window is
// made as start-up makes it, a 4000 x 3000 photo-like picture (the one of
// PagePassBench) is laid in, a page is chosen and set up through its own
// controls, and "Image" is clicked with a mouse press and release; the time
// runs until the call returns and the view has painted the new picture, with
// the undo step taken. Each click is timed on its own; the first click after
// start-up is reported apart from the median of the later ones.
//
// One case per process, so every first run is a true first run:
//   easelwin_window_timing CASE [--runs=N] [--size=WxH] [--pause=MS] [--zoom=PERCENT]
// CASE: draw-normal, draw-xor, adjust-hsv, filter3x3, twist, histo, noise,
// colors, shift, ipl, convolve (the pages with an Image pass).
// Between clicks the window runs its event loop for MS milliseconds (300 by
// default), as it does while a person looks at the result. The view shows
// the picture at PERCENT (100 by default).
// Prints one line: case, first ms, median of the later runs ms, each run's
// wall time, then the CPU time this process spent on each run (all its
// threads; on a machine shared with other work this is the figure to set
// beside a benchmark's CPU time, the X server's share not included).
// Run it under Xvfb (DISPLAY set, QT_QPA_PLATFORM=xcb) or offscreen, pinned
// to one core; window-pass.sh drives it.
//
// Not a Google Benchmark: it links the window library, which the
// benchmarks proper (engine libraries only) must not.
#include "ActionsForm1.h"
#include "Iecoders.h"
#include "IOPreviews1.h"
#include "ImageView.h"
#include "KeyState.h"
#include "NewImage1.h"
#include "PageTable.h"
#include "SDIMain.h"
#include "WngForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Counts the paintings of the picture view.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// PagePassBench's picture: smooth gradients with a little grain.
void FillPhoto(TEaselwinForm& f)
{
    uint32_t seed = 12345;
    for (int r = 0; r < f.ImageHeight; ++r) {
        uint8_t* p = f.DisplayBits + size_t(r) * size_t(f.RowStride24);
        for (int x = 0; x < f.ImageWidth; ++x) {
            seed = seed * 214013u + 2531011u;
            const int grain = int((seed >> 16) & 15) - 7;
            const double v = 128 + 90 * std::sin(x * 0.004) * std::cos(r * 0.003);
            p[x * 3] = uint8_t(std::clamp(int(v) + grain, 0, 255));
            p[x * 3 + 1] = uint8_t(std::clamp(int(v * 0.8 + x % 256 * 0.2) + grain, 0, 255));
            p[x * 3 + 2] = uint8_t(std::clamp(int(255 - v) + grain, 0, 255));
        }
    }
    std::memcpy(f.WorkBits, f.DisplayBits, size_t(f.RowStride24) * size_t(f.ImageHeight));
}

template <class T>
T* Child(QObject* root, const char* name)
{
    T* w = root->findChild<T*>(name);
    if (!w) {
        std::fprintf(stderr, "no control %s\n", name);
        std::exit(2);
    }
    return w;
}

void ChooseRow(QObject* root, const char* list, int row)
{
    Child<QListWidget>(root, list)->setCurrentRow(row);
}

struct Case {
    const char* name;
    const char* page; // object name of the page's row in the page table
    std::function<void(TEaselwinForm&)> setUp;
};

const Case kCases[] = {
    {"draw-normal", "PageDraw", [](TEaselwinForm& f) { ChooseRow(&f, "Draw_LB1", 0); }},
    {"draw-xor", "PageDraw", [](TEaselwinForm& f) { ChooseRow(&f, "Draw_LB1", 1); }},
    // HSV with saturation +20 and value +10, as BM_AdjustHsv.
    {"adjust-hsv", "PageAdjust",
     [](TEaselwinForm& f) {
         ChooseRow(&f, "Adjust_LB1", 3);
         Child<QSlider>(&f, "Adjust_trk1")->setValue(0);
         Child<QSlider>(&f, "Adjust_trk2")->setValue(20);
         Child<QSlider>(&f, "Adjust_trk3")->setValue(10);
     }},
    // The page's first preset, as start-up loads it.
    {"filter3x3", "PageFilterA", [](TEaselwinForm&) {}},
    {"colors", "PageColors", [](TEaselwinForm&) {}},
    {"shift", "PageShift", [](TEaselwinForm&) {}},
    {"ipl", "PageFilterB", [](TEaselwinForm& f) { ChooseRow(&f, "FilterB_LB1", 0); }},
    {"convolve", "PageConvolve", [](TEaselwinForm&) {}},
    {"twist", "PageTwist", [](TEaselwinForm&) {}},
    {"histo", "PageHisto", [](TEaselwinForm&) {}},
    {"noise", "PageNoise", [](TEaselwinForm&) {}},
};

void Click(QPushButton* button)
{
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
}

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

uint64_t Checksum(const TEaselwinForm& f)
{
    uint64_t h = 1469598103934665603ull;
    const size_t n = size_t(f.RowStride24) * size_t(f.ImageHeight);
    for (size_t i = 0; i < n; i += 4099)
        h = (h ^ f.DisplayBits[i]) * 1099511628211ull;
    return h;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CASE [--runs=N] [--size=WxH] [--pause=MS] [--zoom=PERCENT]\n", argv[0]);
        return 2;
    }
    const std::string which = argv[1];
    int runs = 5, width = 4000, height = 3000, pause = 300, zoom = 100;
    for (int i = 2; i < argc; ++i) {
        if (std::sscanf(argv[i], "--runs=%d", &runs) == 1 || std::sscanf(argv[i], "--size=%dx%d", &width, &height) == 2 ||
            std::sscanf(argv[i], "--pause=%d", &pause) == 1 || std::sscanf(argv[i], "--zoom=%d", &zoom) == 1)
            continue;
        std::fprintf(stderr, "unknown argument %s\n", argv[i]);
        return 2;
    }
    const Case* c = nullptr;
    for (const Case& k : kCases)
        if (which == k.name)
            c = &k;
    if (!c) {
        std::fprintf(stderr, "unknown case %s\n", which.c_str());
        return 2;
    }

    // Settings of our own, so a person's preferences change nothing here.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", home.path().toUtf8());

    QApplication app(argc, argv);
    KeyState keys;
    imageio::IEInstallCoders();
    InstallPreviewForm();
    auto form = std::make_unique<TEaselwinForm>();
    EaselwinForm = form.get();
    auto wng = std::make_unique<TWngForm>(form.get());
    WngForm = wng.get();
    auto newImage = std::make_unique<TNewImage>(form.get());
    NewImage = newImage.get();
    ActionsForm = new TActionsForm(form.get());
    form->resize(1280, 900);
    form->show();
    form->FormActivate();
    QApplication::processEvents();

    TEaselwinForm& f = *form;
    f.NewImage = {width, height, 0};
    if (!f.NewImageDocument("timing.bmp")) {
        std::fprintf(stderr, "no picture of %d x %d\n", width, height);
        return 1;
    }
    FillPhoto(f);
    if (zoom > 0 && zoom != 100) {
        f.ZoomPercent = zoom;
        f.Paint1->SetZoom(zoom);
    }
    f.RefreshView();

    const std::span<const PageRow> rows = PageTable();
    int index = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (std::strcmp(rows[i].name, c->page) == 0)
            index = int(i);
    if (index < 0) {
        std::fprintf(stderr, "no page %s\n", c->page);
        return 2;
    }
    f.NoteTool->setCurrentIndex(index);
    c->setUp(f);
    QApplication::processEvents();
    auto* image = Child<QPushButton>(&f, "AppImage");
    if (!image->isEnabled()) {
        std::fprintf(stderr, "the page %s has no Image pass\n", c->page);
        return 2;
    }

    PaintCounter painted;
    f.Paint1->viewport()->installEventFilter(&painted);
    std::vector<double> ms, cpu;
    auto idle = [pause] {
        QEventLoop loop;
        QTimer::singleShot(pause, &loop, &QEventLoop::quit);
        loop.exec();
    };
    for (int r = 0; r < runs; ++r) {
        idle();
        const uint64_t before = Checksum(f);
        const int undoBefore = f.UndoSlots.Index;
        const int paintsBefore = painted.paints;
        const double cpu0 = ProcessCpuMs();
        const Clock::time_point t0 = Clock::now();
        Click(image);
        // The picture is shown once the view has painted it; a page that
        // only asks for a repaint gets it here.
        while (painted.paints == paintsBefore && Clock::now() - t0 < std::chrono::seconds(120))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::processEvents();
        const Clock::time_point t1 = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        cpu.push_back(ProcessCpuMs() - cpu0);
        if (painted.paints == paintsBefore)
            std::fprintf(stderr, "run %d: the view never painted\n", r);
        if (f.UndoSlots.Index == undoBefore || !f.HasSnapshots())
            std::fprintf(stderr, "run %d: no undo step was taken\n", r);
        if (r == 0 && Checksum(f) == before)
            std::fprintf(stderr, "run %d: the picture did not change\n", r);
    }

    std::vector<double> later(ms.begin() + 1, ms.end());
    std::sort(later.begin(), later.end());
    const double median = later.empty() ? 0 : later.size() % 2 ? later[later.size() / 2]
                                                            : (later[later.size() / 2 - 1] + later[later.size() / 2]) / 2;
    std::printf("%-12s first %8.1f ms  later median %8.1f ms  runs", c->name, ms.front(), median);
    for (double v : ms)
        std::printf(" %.1f", v);
    std::printf("  cpu");
    for (double v : cpu)
        std::printf(" %.1f", v);
    std::printf("\n");

    f.Paint1->viewport()->removeEventFilter(&painted);
    ActionsForm = nullptr;
    NewImage = nullptr;
    newImage.reset();
    WngForm = nullptr;
    wng.reset();
    EaselwinForm = nullptr;
    form.reset();
    return 0;
}
