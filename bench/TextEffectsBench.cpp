// Ideas of Fallen Letters, Indigo, Number Puzzle, Relief Map and Text on a
// 2000 × 1500 photo-like picture at quality 4: the record a new idea
// chooses from its seed, drawn as the worker draws it before the mix. Seed
// 0 draws the effect's default record; the last rows the heaviest records
// the dialogs allow (numbered contours, the largest letters).
#include "EffectBench.h"
#include "FallenLetters.h"
#include "FilSpec.h"
#include "Indigo.h"
#include "NumberPuzzle.h"
#include "ReliefMap.h"
#include "TextEffect.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

namespace {

using effectbench::PaintPhoto;

struct Pictures {
    CDADC in{2000, 1500}, out{8000, 6000}, view{2000, 1500};
    Pictures()
    {
        PaintPhoto(in);
        // Touched once here, so that no idea pays for the first touch of
        // the drawing's pages.
        out.Dib().Fill(0, 0, 0);
    }
};

Pictures& Shared()
{
    static Pictures p;
    return p;
}

// Args: effect, seed, variant (0 as chosen; 1 the heaviest record).
void BM_Idea(benchmark::State& state)
{
    Pictures& p = Shared();
    const bool heaviest = state.range(2) == 1;
    effectbench::DrawSeededIdeaOn(state, p.in, p.out, p.view, [heaviest](CFilSpec& spec) {
        if (!heaviest)
            return;
        RecordOf<38>(spec).m_bContours = RecordOf<38>(spec).m_bNumbered = 1;
        RecordOf<14>(spec).m_dLetterSize = 15.0;
        RecordOf<14>(spec).m_iLetters = 850;
        RecordOf<14>(spec).m_bSizeByImage = 0;
        RecordOf<44>(spec).m_iLettersAcross = 80;
        RecordOf<44>(spec).m_bColorsFromImage = 0;
        RecordOf<19>(spec).m_iLineDensity = 10;
        RecordOf<19>(spec).m_iBackgroundLevel = 0;
        RecordOf<29>(spec).m_iTilesAcross = 15;
    });
}
BENCHMARK(BM_Idea)
    ->ArgsProduct({{14, 19, 29, 38, 44}, {0, 1, 2, 3, 4, 5, 6, 7}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Idea)
    ->ArgsProduct({{14, 19, 29, 38, 44}, {0}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

// The letters are read from the font files through Qt's font engines, which
// need a GUI application.
int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
