#pragma once

#include "Domain/Accounts/ProfileUseCases.h"
#include "Domain/Feed/FeedMeme.h"
#include "Domain/Feed/SearchUseCases.h"
#include "Domain/Memes/TodayMemes.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

namespace Presentation {

// Where the meme picker of a chat takes its memes from.
enum class MemePickerSource { mine, today, favourites, laughed, search };

// "mine", "today", "favourites", "laughed", "search".
QString rawValue(MemePickerSource source);
// Exact raw texts only.
std::optional<MemePickerSource> memePickerSource(QStringView rawValue);

// The sheet in which the user picks a meme for a chat: their own memes, today's ready memes by topic, their
// favourites, the memes they laughed at, or a search. The last list of each source is kept, so switching back
// shows it at once; a list that arrives after the user moved on, or for an older search text, is dropped.
// A ready meme becomes a picture on request, one at a time. Confined to the main thread.
class MemePickerViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString source READ sourceName NOTIFY sourceChanged)
    Q_PROPERTY(QStringList sources READ sourceNames CONSTANT)
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QVariantList memes READ memesForView NOTIFY stateChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString topicsKind READ topicsKindName NOTIFY topicsChanged)
    Q_PROPERTY(QVariant drawing READ drawingForView NOTIFY drawingChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)

public:
    using Memes = QList<Domain::FeedMeme>;
    using Topics = QList<Domain::TopicPack>;

    // Without `search` there is no search source, without `today` no today source.
    MemePickerViewModel(std::shared_ptr<Domain::ProfileUseCases> profiles,
                        std::shared_ptr<Domain::SearchUseCases> search, std::shared_ptr<Domain::TodayMemes> today,
                        QObject* parent = nullptr);
    ~MemePickerViewModel() override;

    MemePickerSource source() const { return m_source; }
    const LoadState<Memes>& state() const { return m_state; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    const LoadState<Topics>& topics() const { return m_topics; }
    const std::optional<QString>& drawing() const { return m_drawing; }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);
    // The sources offered, in their fixed order.
    QList<MemePickerSource> sources() const;

    // Shows the source: its kept list at once, else loads it.
    Support::Task<void> select(MemePickerSource source);
    // Loads the current source again (on opening, to retry, after the search text changed).
    Support::Task<void> load();
    // The ready meme as a picture; none while another is being made or when it cannot be made.
    Support::Task<std::optional<QByteArray>> picture(Domain::TopicPack::ReadyMeme meme);

    Q_INVOKABLE void startSelect(const QString& source);
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }

    QString sourceName() const { return rawValue(m_source); }
    QStringList sourceNames() const;
    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QString topicsKindName() const { return loadKindName(m_topics.kind()); }
    // Each meme as a map of "memeId" and "caption" (null when none).
    QVariantList memesForView() const;
    QVariant drawingForView() const;
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void sourceChanged();
    void stateChanged();
    void queryChanged();
    void topicsChanged();
    void drawingChanged();
    void failureChanged();

private:
    Support::Task<Memes> fetch(MemePickerSource source, QString query);
    Support::Task<void> loadTopics();
    void setSource(MemePickerSource source);
    void setState(LoadState<Memes> state);
    void setTopics(LoadState<Topics> topics);
    void setDrawing(const std::optional<QString>& drawing);

    std::shared_ptr<Domain::ProfileUseCases> m_profiles;
    std::shared_ptr<Domain::SearchUseCases> m_search;
    std::shared_ptr<Domain::TodayMemes> m_today;

    MemePickerSource m_source = MemePickerSource::mine;
    LoadState<Memes> m_state = LoadState<Memes>::loading();
    QString m_query;
    LoadState<Topics> m_topics = LoadState<Topics>::loading();
    std::optional<QString> m_drawing;
    std::optional<QString> m_failure;
    // The last list fetched for each source.
    QHash<MemePickerSource, Memes> m_loaded;
    // Counts loads per source; only the newest one's list is shown (the user typed on).
    QHash<MemePickerSource, quint64> m_loadGenerations;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
