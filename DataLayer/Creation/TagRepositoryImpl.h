#pragma once

#include "DataLayer/Api/MemeAPI.h"
#include "Domain/Memes/TagRepository.h"

#include <memory>

namespace DataLayer {

// The server's hashtags: the popular ones (which may come from the response cache when the network fails) and
// those that begin with a typed text. Both answers are bare lists of tag rows.
class TagRepositoryImpl final : public Domain::TagRepository {
public:
    explicit TagRepositoryImpl(std::shared_ptr<MemeAPI> api);

    Support::Task<QList<Domain::MemeTag>> popularTags() override;
    // The text is sent as it is: not trimmed, not lower-cased.
    Support::Task<QList<Domain::MemeTag>> tags(QString startingWith) override;

private:
    std::shared_ptr<MemeAPI> m_api;
};

} // namespace DataLayer
