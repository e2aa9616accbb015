#pragma once

#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Memes/MemeIdeaUseCases.h"

#include <functional>
#include <memory>

namespace DataLayer {

// Ready-made memes for an idea the user typed, made by the app's server: library templates or GIFs of the GIF
// service with their caption lines. The caller sees only Domain::MemeIdeaError or a cancellation: code 2 is
// `refused`, code 4 `nothingMade`, an answer without a usable meme `nothingMade`, anything else `unavailable`.
class MemeIdeaRepositoryImpl final : public Domain::MemeIdeaRepository {
public:
    static constexpr double timeLimitSeconds = 60;

    // `language` gives the answer language, once per request; it may be called from any thread.
    MemeIdeaRepositoryImpl(std::shared_ptr<MemeAPI> api, std::function<QString()> language);

    Support::Task<QList<Domain::TopicPack::ReadyMeme>> memes(QString idea, QList<QString> seen) override;

    static APIRequest request(const QString& idea, const QString& language, const QList<QString>& seen);

private:
    std::shared_ptr<MemeAPI> m_api;
    std::function<QString()> m_language;
};

} // namespace DataLayer
