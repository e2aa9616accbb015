// Peak memory of the HTTP transport with answers far larger than wanted, over a loopback server in this process
// (its generated bodies are made piece by piece, so it adds little). Each benchmark resets the resident set's
// high-water mark first and reports it. Run: build/<dir>/bench/HttpBenchmark [--benchmark_filter=...]
#include "Platform/Http.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "PeakMemory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 mebibyte = 1024 * 1024;
constexpr qint64 stickerCap = 32 * mebibyte;

struct Measured {
    double base = 0;
    double peak = 0;
    qint64 bytes = 0;
    bool failedAtCap = false;
};

void report(benchmark::State& state, const Measured& measured)
{
    state.counters["base_MiB"] = measured.base;
    state.counters["peak_MiB"] = measured.peak;
    state.counters["growth_MiB"] = measured.peak - measured.base;
    state.counters["body_MiB"] = double(measured.bytes) / mebibyte;
    state.counters["failed_at_cap"] = measured.failedAtCap ? 1 : 0;
}

// A 400 MB answer to a request capped at 32 MiB (a sticker's cap). `chunked`: no Content-Length, so only the
// cap checked while reading can stop it; `capped` false reads it whole, for comparison.
void bigAnswerToACappedRequest(benchmark::State& state, bool chunked, bool capped)
{
    TestKit::LoopbackServer server;
    server.script("GET", "/sticker.png",
                  TestKit::ServedAnswer{.generatedBytes = 400'000'000, .chunked = chunked});
    Platform::NetworkHttp http;
    Measured measured;
    for (auto _ : state) {
        measured.base = PeakMemory::reset();
        Platform::HttpRequest request;
        request.url = server.url("/sticker.png");
        if (capped)
            request.maximumBytes = stickerCap;
        try {
            measured.bytes = TestKit::runSync(http.send(request), std::chrono::minutes(5)).body.size();
        } catch (const Platform::TransportError& error) {
            measured.failedAtCap = error.code() == Platform::TransportError::dataLengthExceedsMaximum;
        }
        measured.peak = PeakMemory::peak();
    }
    report(state, measured);
}

// A 200 MB download streamed into a file.
void streamedDownload(benchmark::State& state)
{
    TestKit::LoopbackServer server;
    server.script("GET", "/clip.mp4", TestKit::ServedAnswer{.generatedBytes = 200'000'000, .chunked = true});
    Platform::NetworkHttp http;
    QTemporaryDir folder;
    Measured measured;
    for (auto _ : state) {
        const QString file = folder.filePath("clip.mp4");
        measured.base = PeakMemory::reset();
        Platform::HttpRequest request;
        request.url = server.url("/clip.mp4");
        TestKit::runSync(http.download(request, file), std::chrono::minutes(5));
        measured.peak = PeakMemory::peak();
        measured.bytes = QFileInfo(file).size();
    }
    report(state, measured);
}

} // namespace

BENCHMARK_CAPTURE(bigAnswerToACappedRequest, chunked_capped, true, true)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bigAnswerToACappedRequest, stated_length_capped, false, true)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bigAnswerToACappedRequest, chunked_uncapped, true, false)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(streamedDownload)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
