#pragma once

#include "Domain/Memes/MemeIdeaUseCases.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>

namespace Presentation {

// Describe-a-meme: the user types an idea in plain words and gets ready-made memes that fit it, or a short
// explanation of why none came. One request runs at a time. Confined to the main thread.
class DescribeMemeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString idea READ idea WRITE setIdea NOTIFY ideaChanged)
    Q_PROPERTY(QString phase READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(QVariantList memes READ memesForView NOTIFY phaseChanged)
    // The text for a failed request; null otherwise.
    Q_PROPERTY(QVariant failureMessage READ failureMessageForView NOTIFY phaseChanged)
    Q_PROPERTY(bool canMake READ canMake NOTIFY canMakeChanged)

public:
    struct Phase {
        enum class Kind {
            // Writing; no request has run, or the last one was cancelled.
            writing,
            making,
            made,
            failed,
        };
        Kind kind = Kind::writing;
        // Only for `made`, in the order received.
        QList<Domain::TopicPack::ReadyMeme> memes;
        // Only for `failed`.
        Domain::MemeIdeaError::Kind error = Domain::MemeIdeaError::Kind::unavailable;

        static Phase writing() { return {}; }
        static Phase making() { return {Kind::making, {}, {}}; }
        static Phase made(QList<Domain::TopicPack::ReadyMeme> memes) { return {Kind::made, std::move(memes), {}}; }
        static Phase failed(Domain::MemeIdeaError::Kind error) { return {Kind::failed, {}, error}; }

        bool operator==(const Phase& other) const
        {
            return kind == other.kind && memes == other.memes && (kind != Kind::failed || error == other.error);
        }
    };

    // The idea's limits, in characters: the longest kept, and the range a request needs once trimmed.
    static constexpr qsizetype longestIdea = 200;
    static constexpr qsizetype shortestRequest = 3;

    DescribeMemeViewModel(std::shared_ptr<Domain::MemeIdeaUseCases> ideas, const QString& idea,
                          QObject* parent = nullptr);
    ~DescribeMemeViewModel() override;

    QString idea() const { return m_idea; }
    // Keeps the first 200 characters; an emoji sequence or flag is never cut apart.
    void setIdea(const QString& idea);
    const Phase& phase() const { return m_phase; }
    bool canMake() const { return mayRequest(m_phase.kind == Phase::Kind::making, m_idea); }

    // When a request may be made: none running, and the idea trimmed of white space at both ends has 3 to 200
    // characters.
    static bool mayRequest(bool isMaking, QStringView idea);
    // The user's text for a failure.
    static QString message(Domain::MemeIdeaError::Kind error);

    // Asks for memes of the idea; nothing when `canMake` is false.
    Support::Task<void> make();

    Q_INVOKABLE void startMake();

    QString phaseName() const;
    QVariantList memesForView() const;
    QVariant failureMessageForView() const;

Q_SIGNALS:
    void ideaChanged();
    void phaseChanged();
    void canMakeChanged();

private:
    void setPhase(Phase phase);

    std::shared_ptr<Domain::MemeIdeaUseCases> m_ideas;
    QString m_idea;
    Phase m_phase;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
