#pragma once

#include "Domain/Memes/TemplateSubmissionUseCases.h"
#include "Presentation/Common/LoadState.h"
#include "Presentation/Creation/TemplateListModel.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The community review queue: a paged list of submitted templates on which a reviewer votes to accept or reject,
// or (with the right role) publishes or removes at once; a reviewer with the sweep role can also clear away every
// submission the reviewers clearly declined. The role rules live in the use cases; this model keeps the list, the
// role flags the screen needs for its buttons and the confirmation after an action. Confined to the main thread.
class ReviewTemplatesViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString stateKind READ stateKindName NOTIFY stateChanged)
    Q_PROPERTY(QAbstractItemModel* templates READ templatesModel CONSTANT)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(bool decidesDirectly READ decidesDirectly NOTIFY decidesDirectlyChanged)
    Q_PROPERTY(bool rejectsOutright READ rejectsOutright NOTIFY rejectsOutrightChanged)
    Q_PROPERTY(bool canRemoveDeclined READ canRemoveDeclined NOTIFY canRemoveDeclinedChanged)
    Q_PROPERTY(QVariant lastOutcome READ lastOutcomeForView NOTIFY lastOutcomeChanged)
    Q_PROPERTY(QVariant removedCount READ removedCountForView NOTIFY removedCountChanged)
    Q_PROPERTY(bool actionFailed READ actionFailed WRITE setActionFailed NOTIFY actionFailedChanged)
    Q_PROPERTY(QVariant outcomeMessage READ outcomeMessageForView NOTIFY outcomeMessageChanged)

public:
    // The use cases page the queue by this many; a page this full may have more after it.
    static constexpr qsizetype pageSize = 20;

    explicit ReviewTemplatesViewModel(std::shared_ptr<Domain::TemplateSubmissionUseCases> submissions,
                                      QObject* parent = nullptr);
    ~ReviewTemplatesViewModel() override;

    const LoadState<QList<Domain::Template>>& state() const { return m_state; }
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    bool decidesDirectly() const { return m_decidesDirectly; }
    bool rejectsOutright() const { return m_rejectsOutright; }
    bool canRemoveDeclined() const { return m_canRemoveDeclined; }
    const std::optional<Domain::ReviewOutcome>& lastOutcome() const { return m_lastOutcome; }
    // How many the last sweep removed.
    const std::optional<qsizetype>& removedCount() const { return m_removedCount; }
    // The last action failed; the screen clears it once it has said so.
    bool actionFailed() const { return m_actionFailed; }
    void setActionFailed(bool failed);
    // The number of the next queue page to ask for.
    int nextPage() const { return m_nextPage; }

    // The confirmation of the last action or sweep, the sweep's first; none without one.
    std::optional<QString> outcomeMessage() const;

    // The role flags and the first page; starts over from page 0.
    Support::Task<void> load();
    // A row came into view: the last one loads the next page.
    Support::Task<void> reached(Domain::Template row);
    Support::Task<void> approve(Domain::Template meme, std::optional<QString> searchText, bool demote);
    Support::Task<void> reject(Domain::Template meme);
    // With the sweep role: removes every shown submission the reviewers declined, in one request.
    Support::Task<void> removeDeclined();
    // The confirmation was shown.
    void outcomeShown();

    // What QML calls.
    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void reachedAt(int index);
    // `searchText` is text or null.
    Q_INVOKABLE void approveAt(int index, const QVariant& searchText, bool demote);
    Q_INVOKABLE void rejectAt(int index);
    Q_INVOKABLE void startRemoveDeclined();
    Q_INVOKABLE void confirmOutcomeShown() { outcomeShown(); }

    QString stateKindName() const { return loadKindName(m_state.kind()); }
    TemplateListModel* templatesModel() { return &m_rows; }
    // "voted", "published" or "removed"; null without an outcome.
    QVariant lastOutcomeForView() const;
    QVariant removedCountForView() const;
    QVariant outcomeMessageForView() const;

Q_SIGNALS:
    void stateChanged();
    void hasMoreChanged();
    void isLoadingMoreChanged();
    void decidesDirectlyChanged();
    void rejectsOutrightChanged();
    void canRemoveDeclinedChanged();
    void lastOutcomeChanged();
    void removedCountChanged();
    void actionFailedChanged();
    void outcomeMessageChanged();

private:
    using Review = std::function<Support::Task<Domain::ReviewOutcome>()>;

    Support::Task<void> review(Domain::Template meme, Review action);
    // The shown list without the templates of `gone`; empty when nothing is left. Nothing unless a list shows.
    void removeFromList(const QList<Domain::Template>& gone);
    const Domain::Template* rowAt(int index) const;

    void setState(LoadState<QList<Domain::Template>> state);
    void setHasMore(bool value);
    void setIsLoadingMore(bool value);
    void setLastOutcome(std::optional<Domain::ReviewOutcome> outcome);
    void setRemovedCount(std::optional<qsizetype> count);

    std::shared_ptr<Domain::TemplateSubmissionUseCases> m_submissions;
    LoadState<QList<Domain::Template>> m_state = LoadState<QList<Domain::Template>>::loading();
    bool m_hasMore = false;
    bool m_isLoadingMore = false;
    bool m_decidesDirectly = false;
    bool m_rejectsOutright = false;
    bool m_canRemoveDeclined = false;
    std::optional<Domain::ReviewOutcome> m_lastOutcome;
    std::optional<qsizetype> m_removedCount;
    bool m_actionFailed = false;
    int m_nextPage = 0;
    // The newest load: answers of an older one, and next pages of the list it replaced, are dropped.
    quint64 m_loadGeneration = 0;
    TemplateListModel m_rows;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
