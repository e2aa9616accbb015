#pragma once

#include "Domain/App/ReviewPrompts.h"
#include "Domain/Chat/InboxUseCases.h"
#include "Domain/Chat/MemeChatSharingUseCases.h"
#include "Domain/Economy/CoinUseCases.h"
#include "Domain/Feed/FeedUseCases.h"
#include "Domain/Feed/MemeUseCases.h"
#include "Domain/Feed/MemeViewer.h"
#include "Domain/Feed/Moderation/ReportReason.h"
#include "Domain/Memes/CreationStart.h"
#include "Presentation/Moderation/ModerationRequest.h"
#include "Presentation/Creation/Sounds/SoundPlaying.h"
#include "Presentation/Feed/MemeEdits.h"
#include "Presentation/Feed/PeoplePickerFactory.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// The app's one action centre for memes, shared by every screen that shows them. It carries out what the
// user does to a meme through the use cases and hands every changed or removed meme to the shared `edits`,
// so every list shows the change at once; it records impressions of memes that stay on screen; and it holds
// the small pieces of screen state those actions produce: the viewer, a toast, a failure, the request to open
// the editor, the memes waiting for a confirmation, the review-prompt request and the boost price.
// Operations report nothing to their caller: every outcome goes to that state. Confined to the main thread.
class MemeActions : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant viewerAccountId READ viewerAccountIdForView NOTIFY viewerChanged)
    Q_PROPERTY(bool viewerIsModerator READ viewerIsModerator NOTIFY viewerChanged)
    Q_PROPERTY(bool viewerIsCurator READ viewerIsCurator NOTIFY viewerChanged)
    Q_PROPERTY(QVariant toast READ toastForView WRITE setToastForView NOTIFY toastChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)
    Q_PROPERTY(bool asksForReview READ asksForReview WRITE setAsksForReview NOTIFY asksForReviewChanged)
    Q_PROPERTY(QVariant boostPrice READ boostPriceForView NOTIFY boostPriceChanged)
    Q_PROPERTY(bool canSendInChat READ canSendInChat CONSTANT)
    Q_PROPERTY(bool canSave READ canSave CONSTANT)

public:
    // Asked afresh at every use: whether the coin shop, and with it boosting, is switched on.
    using ShopIsOn = std::function<bool()>;

    // Optional services may be null. `sleeper` waits `impressionDelay` on a monotonic clock.
    // `peoplePickers` builds the picker of people to send a meme to; without it no picker is offered.
    MemeActions(std::shared_ptr<Domain::FeedUseCases> feed, std::shared_ptr<Domain::MemeUseCases> memes,
                std::shared_ptr<MemeEdits> edits, std::shared_ptr<Domain::ReviewPromptPolicy> reviews,
                std::shared_ptr<Domain::MemeSavingUseCases> saving,
                std::shared_ptr<Domain::MemeChatSharingUseCases> chatSharing,
                std::shared_ptr<Domain::InboxUseCases> inbox, std::shared_ptr<SoundPlaying> sounds,
                SearchPeople searchPeople, std::shared_ptr<Domain::CoinUseCases> coins, ShopIsOn shopIsOn,
                Support::Duration impressionDelay, std::shared_ptr<Support::Sleeper> sleeper,
                std::shared_ptr<const PeoplePickerFactory> peoplePickers, QObject* parent = nullptr);
    ~MemeActions() override;

    const std::shared_ptr<MemeEdits>& edits() const { return m_edits; }
    const SearchPeople& searchPeople() const { return m_searchPeople; }

    // MARK: State

    const Domain::MemeViewer& viewer() const { return m_viewer; }
    const std::optional<QString>& toast() const { return m_toast; }
    void setToast(const std::optional<QString>& toast);
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);
    // A request to open the editor with this start; the view clears it once the editor is open.
    const std::optional<Domain::CreationStart>& editorStart() const { return m_editorStart; }
    void setEditorStart(const std::optional<Domain::CreationStart>& start);
    // Memes (and a moderation request) waiting for the user's confirmation or input. The view sets them from a
    // meme's menu and clears them when dismissed; the confirming operation clears its own first.
    const std::optional<Domain::FeedMeme>& pendingDelete() const { return m_pendingDelete; }
    void setPendingDelete(const std::optional<Domain::FeedMeme>& meme);
    const std::optional<Domain::FeedMeme>& pendingRepost() const { return m_pendingRepost; }
    void setPendingRepost(const std::optional<Domain::FeedMeme>& meme);
    const std::optional<Domain::FeedMeme>& pendingReport() const { return m_pendingReport; }
    void setPendingReport(const std::optional<Domain::FeedMeme>& meme);
    const std::optional<ModerationRequest>& pendingModeration() const { return m_pendingModeration; }
    void setPendingModeration(const std::optional<ModerationRequest>& request);
    const std::optional<Domain::FeedMeme>& pendingUnmark() const { return m_pendingUnmark; }
    void setPendingUnmark(const std::optional<Domain::FeedMeme>& meme);
    const std::optional<Domain::FeedMeme>& pendingChatShare() const { return m_pendingChatShare; }
    void setPendingChatShare(const std::optional<Domain::FeedMeme>& meme);
    // The view shows the store's review prompt, then sets it back to false.
    bool asksForReview() const { return m_asksForReview; }
    void setAsksForReview(bool value);
    // The price of one boost in coins, once known; it never changes after that.
    const std::optional<qint64>& boostPrice() const { return m_boostPrice; }

    // MARK: Viewer and impressions

    // Loads the viewer, and the boost price once while the shop is on.
    Support::Task<void> loadViewer();
    // A meme came on screen: after `impressionDelay` on screen it is reported as seen, once while it stays.
    void appeared(const Domain::FeedMeme& meme);
    void disappeared(const Domain::FeedMeme& meme);

    // MARK: Everyone's actions

    Support::Task<void> vote(Domain::VoteChoice choice, Domain::FeedMeme meme);
    // Shown at once, undone when the server refuses.
    Support::Task<void> toggleBookmark(Domain::FeedMeme meme);
    // Hides the meme everywhere at once; the thanks show whether or not the report reached the server.
    Support::Task<void> report(Domain::FeedMeme meme, Domain::ReportReason reason, std::optional<QString> note);
    // Hides the meme everywhere without any change on the server.
    Support::Task<void> removed(Domain::FeedMeme meme);
    Support::Task<void> makeOneLikeThis(Domain::FeedMeme meme);

    // MARK: Owner and staff tools (the use cases check the rights; a refusal is a failure)

    Support::Task<void> deleteMeme(Domain::FeedMeme meme);
    Support::Task<void> setPrivate(bool isPrivate, Domain::FeedMeme meme);
    Support::Task<void> setCommentsDisabled(bool disabled, Domain::FeedMeme meme);
    // True when the tags were added.
    Support::Task<bool> addTags(QList<QString> tags, Domain::FeedMeme meme);
    Support::Task<void> feature(Domain::FeedMeme meme);
    Support::Task<void> markRepost(Domain::FeedMeme meme, QString originalLink);
    Support::Task<void> unmarkRepost(Domain::FeedMeme meme);

    // MARK: Sharing, saving and boosts

    bool canSendInChat() const { return m_chatSharing && m_inbox; }
    // A new picker for every call; none without inbox use cases.
    std::shared_ptr<NewChatViewModel> makePeoplePicker() const;
    Support::Task<void> send(Domain::FeedMeme meme, QList<Domain::Account> accounts);
    bool canSave() const { return m_saving != nullptr; }
    Support::Task<void> saveToPhotos(Domain::FeedMeme meme);
    bool owns(const Domain::FeedMeme& meme) const;
    // Whether the viewer's rights allow the tool on the meme, for screens deciding which entries to offer.
    bool offers(Domain::MemeAction tool, const Domain::FeedMeme& meme) const { return m_viewer.may(tool, meme); }
    bool canBoost(const Domain::FeedMeme& meme) const;
    Support::Task<void> boost(Domain::FeedMeme meme);

    // MARK: QML

    Q_INVOKABLE void startLoadViewer();
    Q_INVOKABLE void dismissToast() { setToast(std::nullopt); }
    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }
    Q_INVOKABLE void dismissEditorStart() { setEditorStart(std::nullopt); }

    QVariant viewerAccountIdForView() const;
    bool viewerIsModerator() const { return m_viewer.isModerator; }
    bool viewerIsCurator() const { return m_viewer.isCurator; }
    QVariant toastForView() const;
    void setToastForView(const QVariant& toast);
    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);
    QVariant boostPriceForView() const;

Q_SIGNALS:
    void viewerChanged();
    void toastChanged();
    void failureChanged();
    void editorStartChanged();
    void pendingDeleteChanged();
    void pendingRepostChanged();
    void pendingReportChanged();
    void pendingModerationChanged();
    void pendingUnmarkChanged();
    void pendingChatShareChanged();
    void asksForReviewChanged();
    void boostPriceChanged();

private:
    using MemeChange = std::function<Support::Task<Domain::FeedMeme>(Domain::FeedMeme)>;

    // The overlay's copy of the meme, or the meme itself when the overlay has none (it was removed here).
    Domain::FeedMeme currentCopy(const Domain::FeedMeme& meme) const;
    // Clears `failure`, asks `change` with the current copy and stores its answer in the overlay; on refusal
    // `failure` becomes `failureKey`. True on success.
    Support::Task<bool> changeOnServer(Domain::FeedMeme meme, MemeChange change, const char* failureKey);
    void recordForReview(bool shouldAsk);

    std::shared_ptr<Domain::FeedUseCases> m_feed;
    std::shared_ptr<Domain::MemeUseCases> m_memes;
    std::shared_ptr<MemeEdits> m_edits;
    std::shared_ptr<Domain::ReviewPromptPolicy> m_reviews;
    std::shared_ptr<Domain::MemeSavingUseCases> m_saving;
    std::shared_ptr<Domain::MemeChatSharingUseCases> m_chatSharing;
    std::shared_ptr<Domain::InboxUseCases> m_inbox;
    std::shared_ptr<SoundPlaying> m_sounds;
    SearchPeople m_searchPeople;
    std::shared_ptr<Domain::CoinUseCases> m_coins;
    ShopIsOn m_shopIsOn;
    Support::Duration m_impressionDelay;
    std::shared_ptr<Support::Sleeper> m_sleeper;
    std::shared_ptr<const PeoplePickerFactory> m_peoplePickers;

    Domain::MemeViewer m_viewer;
    std::optional<QString> m_toast;
    std::optional<QString> m_failure;
    std::optional<Domain::CreationStart> m_editorStart;
    std::optional<Domain::FeedMeme> m_pendingDelete;
    std::optional<Domain::FeedMeme> m_pendingRepost;
    std::optional<Domain::FeedMeme> m_pendingReport;
    std::optional<ModerationRequest> m_pendingModeration;
    std::optional<Domain::FeedMeme> m_pendingUnmark;
    bool m_asksForReview = false;
    std::optional<Domain::FeedMeme> m_pendingChatShare;
    std::optional<qint64> m_boostPrice;
    // One impression wait per meme on screen, by meme id.
    QHash<QString, Support::CancelSource> m_viewing;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
