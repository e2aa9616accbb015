#pragma once

#include "Domain/Memes/TemplateListing.h"
#include "Support/Async/Task.h"
#include "Support/Errors.h"

#include <QHash>
#include <memory>

namespace Domain {

// Why no ready memes came of an idea. The screens word it.
class MemeIdeaError : public Support::Error {
public:
    enum class Kind {
        // The idea was turned down.
        refused,
        // Too many memes were made for the user today.
        dailyLimit,
        // Nothing could be made of the idea; also an idea that is too short or too long.
        nothingMade,
        // The service gave no usable answer.
        unavailable,
    };

    explicit MemeIdeaError(Kind kind);

    Kind kind() const { return m_kind; }
    bool operator==(const MemeIdeaError& other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

// The server that makes ready memes of an idea. Implemented by the data layer; a refusal with one of the
// server's reasons is a MemeIdeaError.
class MemeIdeaRepository {
public:
    virtual ~MemeIdeaRepository() = default;
    // `seen`: picture keys to avoid, oldest first.
    virtual Support::Task<QList<TopicPack::ReadyMeme>> memes(QString idea, QList<QString> seen) = 0;
};

// The pictures already shown for each idea, so that asking again brings different ones. Kept in memory only,
// shared by every copy of the use case; confined to the thread that owns it.
class ShownIdeaPictures {
public:
    // The most picture keys kept per idea.
    static constexpr qsizetype remembered = 24;

    // The idea in lower case with its words joined by single spaces: "Cats  in SPACE" is "cats in space".
    static QString key(QStringView idea);
    // "t" + a library template's id, "g" + a GIF-service template's id.
    static QString pictureKey(const TopicPack::ReadyMeme& meme);

    // Oldest first.
    QList<QString> pictures(QStringView idea) const;
    // A picture shown again moves to the newest end; the oldest are forgotten first.
    void add(const QList<TopicPack::ReadyMeme>& memes, QStringView idea);

private:
    QHash<QString, QList<QString>> m_shown;
};

class MemeIdeaUseCases {
public:
    virtual ~MemeIdeaUseCases() = default;
    // Ready memes for the idea, avoiding the pictures already shown for it.
    virtual Support::Task<QList<TopicPack::ReadyMeme>> memes(QString idea) = 0;
};

class MemeIdeaUseCasesImpl final : public MemeIdeaUseCases {
public:
    // The accepted length of a trimmed idea, in characters.
    static constexpr qsizetype shortestIdea = 3;
    static constexpr qsizetype longestIdea = 200;

    MemeIdeaUseCasesImpl(std::shared_ptr<MemeIdeaRepository> repository, std::shared_ptr<ShownIdeaPictures> shown);

    // Fails with nothingMade, before anything is asked, for an idea of the wrong length.
    Support::Task<QList<TopicPack::ReadyMeme>> memes(QString idea) override;

private:
    std::shared_ptr<MemeIdeaRepository> m_repository;
    std::shared_ptr<ShownIdeaPictures> m_shown;
};

} // namespace Domain
