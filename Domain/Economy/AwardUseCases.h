#pragma once

#include "Domain/Economy/AwardRepository.h"
#include "Domain/Economy/CoinWallet.h"
#include "Domain/Economy/MemeAward.h"
#include "Domain/Feed/FeedMeme.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace Domain {

class AwardUseCases {
public:
    virtual ~AwardUseCases() = default;
    virtual bool enabled() const = 0;
    // The built-in awards when the server fails or offers none. Never fails.
    virtual Support::Task<QList<MemeAward>> awards() = 0;
    // Whether the signed-in viewer may award the meme: a public meme with a creator other than the viewer.
    virtual bool canAward(const FeedMeme& meme, const std::optional<QString>& viewerId) const = 0;
    // `wallet` is the viewer's as last known; without it the server judges the price.
    virtual Support::Task<MemeAward::Outcome> give(MemeAward award, FeedMeme meme, std::optional<QString> viewerId,
                                                   std::optional<CoinWallet> wallet) = 0;
    virtual Support::Task<QList<MemeAward::Given>> given(FeedMeme meme) = 0;
};

class AwardUseCasesImpl final : public AwardUseCases {
public:
    // `enabled` is asked on every call, from any thread.
    AwardUseCasesImpl(std::shared_ptr<AwardRepository> repository, std::function<bool()> enabled);

    static bool mayAward(const FeedMeme& meme, const std::optional<QString>& viewerId);

    bool enabled() const override;
    Support::Task<QList<MemeAward>> awards() override;
    bool canAward(const FeedMeme& meme, const std::optional<QString>& viewerId) const override;
    Support::Task<MemeAward::Outcome> give(MemeAward award, FeedMeme meme, std::optional<QString> viewerId,
                                           std::optional<CoinWallet> wallet) override;
    Support::Task<QList<MemeAward::Given>> given(FeedMeme meme) override;

private:
    std::shared_ptr<AwardRepository> m_repository;
    std::function<bool()> m_on;
};

} // namespace Domain
