// Peak memory of posting a 50 MB video: the whole file is sent as Base64 inside the JSON body. "repository"
// measures the repository alone, over a client that takes the body and answers at once; "loopback" the whole
// exchange through the network client to a loopback server in this process (which keeps the body it receives,
// so its copy counts too). Each benchmark resets the resident set's high-water mark first and reports it.
// Run: build/<dir>/bench/PostingBenchmark [--benchmark_filter=...]
#include "DataLayer/Api/URLSessionMemeAPI.h"
#include "DataLayer/Creation/PostRepositoryImpl.h"
#include "Support/Kit/LoopbackServer.h"
#include "Support/Kit/RunSync.h"
#include "PeakMemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr qint64 mebibyte = 1024 * 1024;
constexpr qint64 videoBytes = 50'000'000;

// Takes the request, notes the size of its body, and answers with a posted meme.
class DiscardingAPI final : public DataLayer::MemeAPI {
public:
    qint64 bodyBytes = 0;
    Support::Task<QByteArray> send(DataLayer::APIRequest request, Support::CancelToken) override
    {
        bodyBytes = request.writtenJSONBody ? request.writtenJSONBody->size() : 0;
        co_return QByteArray(R"({"result": 0, "meme": {"id": 1}})");
    }
};

struct VideoFiles {
    QTemporaryDir folder;
    Domain::RenderedMeme meme;

    VideoFiles()
    {
        QFile video(folder.filePath("meme.mp4"));
        video.open(QIODevice::WriteOnly);
        const QByteArray block(mebibyte, 'v');
        for (qint64 written = 0; written < videoBytes; written += block.size())
            video.write(block.constData(), std::min<qint64>(block.size(), videoBytes - written));
        video.close();
        QFile preview(folder.filePath("preview.jpg"));
        preview.open(QIODevice::WriteOnly);
        preview.write(QByteArray(100'000, 'p'));
        preview.close();
        meme.format = Domain::RenderedMeme::Format::mp4;
        meme.fileURL = QUrl::fromLocalFile(video.fileName());
        meme.previewURL = QUrl::fromLocalFile(preview.fileName());
    }
};

void report(benchmark::State& state, double base, double peak, qint64 body)
{
    state.counters["base_MiB"] = base;
    state.counters["peak_MiB"] = peak;
    state.counters["growth_MiB"] = peak - base;
    state.counters["file_MiB"] = double(videoBytes) / mebibyte;
    state.counters["body_MiB"] = double(body) / mebibyte;
}

void repositoryAlone(benchmark::State& state)
{
    VideoFiles files;
    auto api = std::make_shared<DiscardingAPI>();
    DataLayer::PostRepositoryImpl repository(api, std::make_shared<DataLayer::APICredentialsStore>(), "en_US", {});
    double base = 0;
    double peak = 0;
    for (auto _ : state) {
        base = PeakMemory::reset();
        TestKit::runSync(repository.post(files.meme, {}), std::chrono::minutes(5));
        peak = PeakMemory::peak();
    }
    report(state, base, peak, api->bodyBytes);
}

void throughTheNetworkClient(benchmark::State& state)
{
    VideoFiles files;
    TestKit::LoopbackServer server;
    server.script("POST", "/api/drollhub/v3/upload/media.php", TestKit::ServedAnswer::json(R"({"result": 0})"));
    auto credentials = std::make_shared<DataLayer::APICredentialsStore>();
    auto api = std::make_shared<DataLayer::URLSessionMemeAPI>(DataLayer::URLSessionMemeAPI::baseURL(server.url()), "1", credentials);
    DataLayer::PostRepositoryImpl repository(api, credentials, "en_US", {});
    double base = 0;
    double peak = 0;
    for (auto _ : state) {
        base = PeakMemory::reset();
        TestKit::runSync(repository.post(files.meme, {}), std::chrono::minutes(5));
        peak = PeakMemory::peak();
    }
    report(state, base, peak, server.requests().isEmpty() ? 0 : server.requests().last().body.size());
}

} // namespace

BENCHMARK(repositoryAlone)->Name("post 50 MB video/repository")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(throughTheNetworkClient)->Name("post 50 MB video/loopback")->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
