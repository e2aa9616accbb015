#pragma once

#include "Domain/Feed/FeaturedRepository.h"
#include "Support/Date.h"

#include <functional>
#include <memory>

namespace Domain {

// The featured drops: the first drop with memes and the ones after it, the unseen count, the next drop's time
// and the drop notifications switch.
class FeaturedUseCases {
public:
    virtual ~FeaturedUseCases() = default;
    // No drop when nothing is unseen.
    virtual Support::Task<std::optional<FeaturedDigest>> firstDrop() = 0;
    // The next drop after `digest` that has memes.
    virtual Support::Task<std::optional<FeaturedDigest>> dropAfter(FeaturedDigest digest) = 0;
    // 0 when the count cannot be had.
    virtual Support::Task<qint64> unseenCount() = 0;
    virtual Support::Task<void> seen(FeedMeme meme) = 0;
    // Absent when unknown, or when the drop is less than a second away.
    virtual Support::Task<std::optional<Support::Date>> nextDropDate() = 0;
    // Absent when the answer cannot be had.
    virtual Support::Task<std::optional<bool>> notificationsEnabled() = 0;
    virtual Support::Task<void> setNotificationsEnabled(bool enabled) = 0;
    virtual Support::Task<QList<FeaturedSlot>> dropSlots() = 0;
    virtual Support::Task<void> flushPending() = 0;
};

class FeaturedUseCasesImpl final : public FeaturedUseCases {
public:
    // The most digest requests one walk makes while it skips empty drops.
    static constexpr int walkLimit = 12;

    FeaturedUseCasesImpl(std::shared_ptr<FeaturedRepository> repository, std::function<Support::Date()> now);

    Support::Task<std::optional<FeaturedDigest>> firstDrop() override;
    Support::Task<std::optional<FeaturedDigest>> dropAfter(FeaturedDigest digest) override;
    Support::Task<qint64> unseenCount() override;
    Support::Task<void> seen(FeedMeme meme) override;
    Support::Task<std::optional<Support::Date>> nextDropDate() override;
    Support::Task<std::optional<bool>> notificationsEnabled() override;
    Support::Task<void> setNotificationsEnabled(bool enabled) override;
    Support::Task<QList<FeaturedSlot>> dropSlots() override;
    Support::Task<void> flushPending() override;

private:
    static Support::Task<std::optional<FeaturedDigest>> walk(std::shared_ptr<FeaturedRepository> repository,
                                                             std::optional<QString> from);

    std::shared_ptr<FeaturedRepository> m_repository;
    std::function<Support::Date()> m_now;
};

} // namespace Domain
