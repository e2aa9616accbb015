#include "Domain/App/ConfigUseCases.h"

#include "Domain/App/FirstAnswer.h"
#include "Support/Async/Spawn.h"

#include <algorithm>

namespace Domain {

namespace {

using Answer = FirstAnswer<std::optional<AppConfig>>;

Support::Task<void> deliverFetch(std::shared_ptr<ConfigRepository> repository, Answer answer)
{
    std::optional<AppConfig> fetched;
    try {
        fetched = co_await repository->fetch();
    } catch (...) {
        // A failed fetch answers like an empty one.
    }
    answer.deliver(fetched);
}

Support::Task<void> deliverTimeout(std::shared_ptr<Support::Sleeper> sleeper, Support::Duration limit, Answer answer)
{
    try {
        co_await sleeper->sleep(limit);
    } catch (...) {
        // A wait that ends early still answers.
    }
    answer.deliver(std::nullopt);
}

} // namespace

Support::Task<bool> ConfigRepository::hasRemoteValues()
{
    co_return true;
}

Support::Task<AppConfig> ConfigUseCases::load(Support::Duration timeout)
{
    return load(timeout, timeout);
}

ConfigUseCasesImpl::ConfigUseCasesImpl(std::shared_ptr<ConfigRepository> repository,
                                       std::shared_ptr<Support::Sleeper> sleeper)
    : m_repository(std::move(repository)), m_sleeper(std::move(sleeper))
{
}

Support::Task<AppConfig> ConfigUseCasesImpl::load(Support::Duration timeout, Support::Duration firstLaunchTimeout)
{
    // Copied before the first suspension: the race's tasks outlive this call.
    auto repository = m_repository;
    auto sleeper = m_sleeper;

    const bool hasRemoteValues = co_await repository->hasRemoteValues();
    const Support::Duration limit = hasRemoteValues ? timeout : std::max(timeout, firstLaunchTimeout);

    // Neither task is cancelled when the other wins: a late fetch runs to its end and its answer is dropped.
    Answer answer;
    Support::spawn(deliverFetch(repository, answer));
    Support::spawn(deliverTimeout(sleeper, limit, answer));
    if (std::optional<AppConfig> fetched = co_await answer)
        co_return *fetched;
    co_return co_await repository->current();
}

} // namespace Domain
