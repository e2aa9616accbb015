#pragma once

#include "Domain/Feed/Moderation/ModerationUseCases.h"
#include "Presentation/Common/PagedList.h"
#include "Presentation/Moderation/ModerationRequest.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The moderators' queue: reported memes, reported accounts and the log of actions, each a paged list. Keeping
// happens here; removals and bans wait in `pending` for the confirmation sheet and come back through
// `resolved`. Decided rows leave their queue at once without a reload; the log reloads. Main thread only.
class ModerationScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString section READ sectionName WRITE setSectionName NOTIFY sectionChanged)
    Q_PROPERTY(QObject* memes READ memesList CONSTANT)
    Q_PROPERTY(QObject* accounts READ accountsList CONSTANT)
    Q_PROPERTY(QObject* log READ logList CONSTANT)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY pendingChanged)
    Q_PROPERTY(QVariant toast READ toastForView WRITE setToastForView NOTIFY toastChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)

public:
    enum class Section { memes, accounts, log };
    static const QList<Section>& allSections();

    static constexpr int queuePageSize = 20;
    static constexpr int logPageSize = 30;

    explicit ModerationScreenViewModel(std::shared_ptr<Domain::ModerationUseCases> moderation, QObject* parent = nullptr);
    ~ModerationScreenViewModel() override;

    Section section() const { return m_section; }
    void setSection(Section section);
    PagedList<Domain::ReportedMeme>& memes() { return *m_memes; }
    PagedList<Domain::ReportedAccount>& accounts() { return *m_accounts; }
    PagedList<Domain::ModerationLogEntry>& log() { return *m_log; }
    const std::optional<ModerationRequest>& pending() const { return m_pending; }
    void setPending(const std::optional<ModerationRequest>& pending);
    const std::optional<QString>& toast() const { return m_toast; }
    void setToast(const std::optional<QString>& toast);
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);

    // Loads the shown section's list unless it has been loaded.
    Support::Task<void> appeared();
    // Reloads the shown section's list.
    Support::Task<void> refresh();
    // Clears the row's reports and leaves the target alone.
    Support::Task<void> keep(Domain::ReportedMeme row);
    Support::Task<void> keep(Domain::ReportedAccount row);
    void remove(const Domain::ReportedMeme& row);
    // Bans the meme's poster; the queue does not know their record.
    void ban(const Domain::ReportedMeme& row);
    void ban(const Domain::ReportedAccount& row);
    // The sheet confirmed `request`: drop what it decided and reload the log in the background.
    void resolved(const ModerationRequest& request, bool takingMemeDown, const QString& message);

    QString sectionName() const;
    void setSectionName(const QString& name);
    QObject* memesList() { return m_memes; }
    QObject* accountsList() { return m_accounts; }
    QObject* logList() { return m_log; }
    bool hasPending() const { return m_pending.has_value(); }
    QVariant toastForView() const;
    void setToastForView(const QVariant& toast);
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);

Q_SIGNALS:
    void sectionChanged();
    void pendingChanged();
    void toastChanged();
    void failureChanged();

private:
    Support::Task<void> keepTarget(Domain::ModerationTarget target, std::function<void()> dropRow);
    PagedListBase* shownList() const;
    Support::Task<void> refreshShown();

    std::shared_ptr<Domain::ModerationUseCases> m_moderation;
    Section m_section = Section::memes;
    PagedList<Domain::ReportedMeme>* m_memes;
    PagedList<Domain::ReportedAccount>* m_accounts;
    PagedList<Domain::ModerationLogEntry>* m_log;
    std::optional<ModerationRequest> m_pending;
    std::optional<QString> m_toast;
    std::optional<QString> m_failure;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
