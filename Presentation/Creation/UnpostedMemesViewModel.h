#pragma once

#include "Domain/Memes/UnpostedMemesUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The drafts screen: the memes the user made but has not posted. Drafts of the current format are reopened in the
// editor; drafts of the older format can only be posted as they are, or deleted. Confined to the main thread.
class UnpostedMemesViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QVariantList drafts READ draftsForView NOTIFY stateChanged)
    Q_PROPERTY(QVariantList legacy READ legacyForView NOTIFY stateChanged)
    Q_PROPERTY(int count READ countForView NOTIFY stateChanged)
    Q_PROPERTY(QVariant postingId READ postingIdForView NOTIFY postingIdChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)
    Q_PROPERTY(QVariant toast READ toastForView WRITE setToastForView NOTIFY toastChanged)

public:
    struct Content {
        QList<Domain::MemeDocument> drafts;
        QList<Domain::LegacyDraft> legacy;

        bool operator==(const Content&) const = default;
    };

    explicit UnpostedMemesViewModel(std::shared_ptr<Domain::UnpostedMemesUseCases> unposted,
                                    QObject* parent = nullptr);
    ~UnpostedMemesViewModel() override;

    const LoadState<Content>& state() const { return m_state; }
    // The older-format draft being posted.
    const std::optional<QString>& postingId() const { return m_postingId; }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);
    // A short message the screen sets and shows; the model never sets it.
    const std::optional<QString>& toast() const { return m_toast; }
    void setToast(const std::optional<QString>& toast);
    // Drafts of both kinds, when loaded.
    qsizetype count() const;

    // Loads both kinds; the list shown stays until the new one replaces it.
    Support::Task<void> load();
    std::optional<QUrl> assetsDirectory(const Domain::MemeDocument& draft) const;
    Support::Task<std::optional<Domain::PreparedMedia>> media(Domain::MemeDocument draft);
    Support::Task<void> delete_(Domain::MemeDocument draft);
    Support::Task<void> delete_(Domain::LegacyDraft draft);
    // Posts an older-format draft as it is; one at a time. Nothing when another post runs or this one failed.
    Support::Task<std::optional<Domain::PostedMeme>> post(Domain::LegacyDraft draft);

    // What QML calls.
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void deleteDraftAt(int index);
    Q_INVOKABLE void deleteLegacyAt(int index);
    Q_INVOKABLE void postLegacyAt(int index);

    QString stateKindName() const { return loadKindName(m_state.kind()); }
    QVariantList draftsForView() const;
    QVariantList legacyForView() const;
    int countForView() const { return static_cast<int>(count()); }
    QVariant postingIdForView() const;
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);
    QVariant toastForView() const;
    void setToastForView(const QVariant& toast);

Q_SIGNALS:
    void stateChanged();
    void postingIdChanged();
    void failureChanged();
    void toastChanged();

private:
    void setState(LoadState<Content> state);
    void setPostingId(const std::optional<QString>& id);

    std::shared_ptr<Domain::UnpostedMemesUseCases> m_unposted;
    LoadState<Content> m_state = LoadState<Content>::loading();
    std::optional<QString> m_postingId;
    std::optional<QString> m_failure;
    std::optional<QString> m_toast;
    // The newest load; an older one that ends later is dropped.
    quint64 m_loadGeneration = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
