// SPDX-License-Identifier: MIT
// The host build's figures: cost of moving pictures between the virtual
// machine's frame buffer (plain memory) and memory, against memcpy of the
// same number of bytes in the same run. Prints the cost per byte and the
// ratio to memcpy of each routine. The DOS build's figures are PICBENCH's (bench/picbench.py).
#include "common/tgraph50.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

uint8_t PICTURE[PICTUREBYTES];
uint8_t COPY[PICTUREBYTES];

void fillscreen()
{
    plat::fbbyte* fb = plat::fb_map();
    uint32_t x = 12345;
    for (int i = 0; i < 0x8000; ++i) {
        x = x * 1103515245u + 12345u;
        fb[i] = (uint8_t)(x >> 16);
    }
}

struct Case {
    const char* NAME;
    int16_t X1, Y1, X2, Y2;
    bool GET; // GETPIC, else PUTPIC of a picture of that rectangle at X1, Y1
    bool XOR;
};

const Case CASES[] = {
    {"GETPIC whole screen", 0, 0, 319, 199, true, false},
    {"GETPIC odd X (1..318)", 1, 0, 318, 199, true, false},
    {"PUTPIC replace, whole screen", 0, 0, 319, 199, false, false},
    {"PUTPIC XOR, whole screen", 0, 0, 319, 199, false, true},
    {"PUTPIC replace, odd X (1..318)", 1, 0, 318, 199, false, false},
    {"PUTPIC XOR, odd X (1..318)", 1, 0, 318, 199, false, true},
};

int bytesof(const Case& c) { return CLIPSIZE(c.X1, c.Y1, c.X2, c.Y2); }

void BM_routine(benchmark::State& state, const Case* c)
{
    fillscreen();
    GETPIC(PICTURE, c->X1, c->Y1, c->X2, c->Y2);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        if (c->GET)
            GETPIC(PICTURE, c->X1, c->Y1, c->X2, c->Y2);
        else if (c->XOR)
            PUTPICXOR(PICTURE, c->X1, c->Y1);
        else
            PUTPICREPLACE(PICTURE, c->X1, c->Y1);
        benchmark::DoNotOptimize(PICTURE);
        benchmark::DoNotOptimize(plat::fb_map());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * bytesof(*c));
}

void BM_memcpy(benchmark::State& state)
{
    const size_t n = (size_t)state.range(0);
    std::memset(PICTURE, 0x5A, sizeof PICTURE);
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop
        std::memcpy(COPY, PICTURE, n);
        benchmark::DoNotOptimize(COPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)n);
}

// Keeps the time per iteration (ns) of every run and prints nothing: the
// summary below is the table, and the library's context (the machine, and a
// note on how the library itself was built) says nothing about our code.
class Summary : public benchmark::BenchmarkReporter {
public:
    std::map<std::string, double> NS;
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.error_occurred) std::fprintf(stderr, "%s: %s\n", r.benchmark_name().c_str(), r.error_message.c_str());
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) NS[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }
};

std::string memcpyname(int bytes) { return "memcpy/" + std::to_string(bytes); }

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (const Case& c : CASES) {
        benchmark::RegisterBenchmark(c.NAME, BM_routine, &c)->Unit(benchmark::kNanosecond);
        int n = bytesof(c);
        bool have = false;
        for (int s : sizes) have = have || s == n;
        if (!have) sizes.push_back(n);
    }
    for (int n : sizes) benchmark::RegisterBenchmark("memcpy", BM_memcpy)->Arg(n)->Unit(benchmark::kNanosecond);

    benchmark::Initialize(&argc, argv);
    Summary rep;
    benchmark::RunSpecifiedBenchmarks(&rep);

    // No goals here: what users run is the DOS build, timed by PICBENCH.
    std::printf("Host build, for information (no goals; the DOS figures and goals are PICBENCH's): each routine\n"
                "on the frame buffer in memory against memcpy of the same bytes, in this run\n");
    std::printf("%-32s %6s %9s %9s %7s\n", "routine", "bytes", "ns/byte", "memcpy", "ratio");
    for (const Case& c : CASES) {
        int n = bytesof(c);
        auto a = rep.NS.find(c.NAME);
        auto m = rep.NS.find(memcpyname(n));
        if (a == rep.NS.end() || m == rep.NS.end()) continue; // filtered out
        double ratio = a->second / m->second;
        std::printf("%-32s %6d %9.4f %9.4f %7.2f\n", c.NAME, n, a->second / n, m->second / n, ratio);
    }
    benchmark::Shutdown();
    return 0;
}
