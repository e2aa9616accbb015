#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Chat/ChatLiveUpdates.h"
#include "Domain/Chat/ChatPhotoReading.h"
#include "Domain/Chat/ChatThread.h"
#include "Domain/Chat/ChatUseCases.h"
#include "Domain/Feed/FeedMeme.h"
#include "Presentation/Chat/ChatDraftKeeper.h"
#include "Presentation/Chat/ChatMessageList.h"
#include "Presentation/Chat/ChatMessageRowsModel.h"
#include "Presentation/Chat/ChatReactionsModel.h"
#include "Presentation/Chat/ChatTypists.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Presentation {

// One open conversation: its messages (cached, then the newest page, older pages on demand), kept live by the
// live channel and by polling while shown, read marks, the draft and the typing signal, mention suggestions, a
// reply target, pins and deletes, and sending text, memes, photos, GIFs and stickers with a pending entry each
// that the server's message replaces or that stays failed for a retry. Main thread only.
class ChatScreenViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString threadId READ threadId CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(qint64 memberCount READ memberCount NOTIFY threadChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY hasOlderChanged)
    Q_PROPERTY(bool isLoadingOlder READ isLoadingOlder NOTIFY isLoadingOlderChanged)
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY draftTextChanged)
    Q_PROPERTY(bool animatesScroll READ animatesScroll NOTIFY animatesScrollChanged)
    Q_PROPERTY(QVariant failure READ failureForView WRITE setFailureForView NOTIFY failureChanged)
    Q_PROPERTY(QVariant replyingToId READ replyingToIdForView NOTIFY replyingToChanged)
    Q_PROPERTY(QVariant scrollTarget READ scrollTargetForView NOTIFY scrollTargetChanged)
    Q_PROPERTY(QVariant pinnedMessageId READ pinnedMessageIdForView NOTIFY threadChanged)
    Q_PROPERTY(bool canModerate READ canModerate NOTIFY viewerChanged)
    Q_PROPERTY(bool showsModeration READ showsModeration NOTIFY viewerChanged)
    Q_PROPERTY(bool canPin READ canPin NOTIFY canPinChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY draftTextChanged)
    Q_PROPERTY(QStringList mentionSuggestions READ mentionSuggestionNames NOTIFY mentionSuggestionsChanged)
    Q_PROPERTY(int pollIntervalSeconds READ pollIntervalSeconds NOTIFY threadChanged)
    Q_PROPERTY(QObject* typists READ typistsObject CONSTANT)
    Q_PROPERTY(QObject* reactions READ reactionsObject CONSTANT)
    Q_PROPERTY(QAbstractItemModel* messages READ messagesModel CONSTANT)

public:
    using OnChange = std::function<void(const Domain::ChatThread&)>;

    static constexpr std::chrono::seconds publicPollInterval{5};
    static constexpr std::chrono::seconds privatePollInterval{8};
    // The checks of the draft guard after a text send, each after the previous one.
    static constexpr std::chrono::milliseconds draftGuardWaits[] = {std::chrono::milliseconds(0),
                                                                     std::chrono::milliseconds(60),
                                                                     std::chrono::milliseconds(140),
                                                                     std::chrono::milliseconds(300)};

    // `clock` dates pending messages and tells the typists' end times; `sleeper` (a monotonic clock) measures
    // the polling, the draft's pause and the typing expiry. `photos` reads picked picture files; without it only
    // picture data can be sent.
    ChatScreenViewModel(Domain::ChatThread thread, std::shared_ptr<Domain::ChatUseCases> chats,
                        std::shared_ptr<Domain::ChatLiveUpdates> live, bool reactionsEnabled,
                        std::shared_ptr<Support::Clock> clock, std::shared_ptr<Support::Sleeper> sleeper,
                        std::shared_ptr<Domain::ChatPhotoReading> photos = nullptr, QObject* parent = nullptr);
    ~ChatScreenViewModel() override;

    // MARK: State

    const Domain::ChatThread& thread() const { return m_thread; }
    QString threadId() const { return m_thread.id; }
    const ChatMessageList& list() const { return m_list; }
    const QList<Domain::ChatMessage>& messages() const { return m_list.items; }
    bool isLoading() const { return m_isLoading; }
    bool loadFailed() const { return m_loadFailed; }
    bool hasOlder() const { return m_hasOlder; }
    bool isLoadingOlder() const { return m_isLoadingOlder; }
    const QString& draft() const { return m_draft; }
    void setDraft(const QString& draft);
    ChatTypists& typists() { return *m_typists; }
    bool animatesScroll() const { return m_animatesScroll; }
    // The signed-in account, without its access token.
    const std::optional<Domain::Account>& viewer() const { return m_viewer; }
    const std::optional<QString>& failure() const { return m_failure; }
    void setFailure(const std::optional<QString>& failure);
    const std::optional<Domain::ChatMessage>& replyingTo() const { return m_replyingTo; }
    void setReplyingTo(const std::optional<Domain::ChatMessage>& message);
    ChatReactionsModel& reactions() { return *m_reactions; }
    const std::optional<QString>& scrollTarget() const { return m_scrollTarget; }
    // The data of photos whose send is under way or failed, by their entry's id.
    const QHash<QString, QByteArray>& pendingPhotos() const { return m_pendingPhotos; }
    const std::optional<QString>& markedReadId() const { return m_markedReadId; }
    // Told of every change of the thread made here: read marks, pins, sent messages, `updated`.
    void setOnChange(OnChange onChange) { m_onChange = std::move(onChange); }

    // MARK: Derived

    QString title() const;
    qint64 memberCount() const { return m_thread.memberCount(); }
    bool canModerate() const;
    bool showsModeration() const;
    bool canPin() const { return m_viewer && m_thread.canPin(m_viewer); }
    bool canSend() const;
    QList<Domain::Account> mentionSuggestions() const;
    Support::Duration pollInterval() const;

    bool isMine(const Domain::ChatMessage& message) const;
    bool canDelete(const Domain::ChatMessage& message) const;

    // MARK: Actions

    // Offers no reply to a message still on its way, to the bot, or where reactions are off.
    void reply(const Domain::ChatMessage& message);
    void mention(const Domain::Account& account);
    // The thread as changed elsewhere.
    void updated(const Domain::ChatThread& thread);
    void scrolled();

    // Loads the viewer, restores the draft, shows the cached messages, then the newest page, marks the thread
    // read and fetches the full member list where only some are listed.
    Support::Task<void> onAppear();
    // Follows the live channel and polls until `token` is cancelled.
    Support::Task<void> stayLive(Support::CancelToken token);
    Support::Task<void> loadOlder();
    Support::Task<void> newerMessages();
    Support::Task<void> pin(std::optional<Domain::ChatMessage> message);
    Support::Task<void> deleteMessage(Domain::ChatMessage message);

    // MARK: Sending

    // The draft as a text message, answering `replyingTo` when set.
    Support::Task<void> send();
    Support::Task<void> send(Domain::FeedMeme meme);
    Support::Task<void> sendPhoto(QByteArray jpeg);
    // A picked picture file, read away from the main thread, then sent as `sendPhoto` does.
    Support::Task<void> sendPhotoFile(QUrl file);
    Support::Task<void> sendGIF(QUrl url);
    Support::Task<void> sendSticker(QUrl url);
    // Sends a failed entry's content again, under a new entry.
    Support::Task<void> retry(Domain::ChatMessage message);
    // Removes a failed entry; other messages stay.
    void discard(const Domain::ChatMessage& message);
    // The screen calls it after every change of the draft.
    void draftChanged(bool sharesTyping);
    void stoppedTyping();

    // MARK: For views

    Q_INVOKABLE void startAppearing();
    Q_INVOKABLE void startStayingLive();
    Q_INVOKABLE void stopStayingLive();
    Q_INVOKABLE void startLoadingOlder();
    Q_INVOKABLE void startSending();
    Q_INVOKABLE void startSendingGIF(const QUrl& url);
    Q_INVOKABLE void startSendingSticker(const QUrl& url);
    Q_INVOKABLE void startSendingPhoto(const QByteArray& jpeg);
    Q_INVOKABLE void startSendingPhotoFile(const QUrl& file);
    Q_INVOKABLE void startRetrying(const QString& messageId);
    Q_INVOKABLE void discardMessage(const QString& messageId);
    Q_INVOKABLE void replyTo(const QString& messageId);
    Q_INVOKABLE void cancelReply() { setReplyingTo(std::nullopt); }
    Q_INVOKABLE void mentionUsername(const QString& username);
    Q_INVOKABLE void startPinning(const QString& messageId);
    Q_INVOKABLE void startUnpinning();
    Q_INVOKABLE void startDeleting(const QString& messageId);
    Q_INVOKABLE void startReacting(const QString& emoji, const QString& messageId);
    Q_INVOKABLE bool canDeleteMessage(const QString& messageId) const;
    Q_INVOKABLE void changedDraft(bool sharesTyping) { draftChanged(sharesTyping); }
    Q_INVOKABLE void typingStopped() { stoppedTyping(); }
    Q_INVOKABLE void markScrolled() { scrolled(); }
    Q_INVOKABLE void dismissFailure() { setFailure(std::nullopt); }

    QVariant failureForView() const;
    void setFailureForView(const QVariant& failure);
    QVariant replyingToIdForView() const;
    QVariant scrollTargetForView() const;
    QVariant pinnedMessageIdForView() const;
    QStringList mentionSuggestionNames() const;
    int pollIntervalSeconds() const;
    QObject* typistsObject() { return m_typists; }
    QObject* reactionsObject() { return m_reactions; }
    QAbstractItemModel* messagesModel() { return &m_rows; }

Q_SIGNALS:
    void threadChanged();
    void listChanged();
    void isLoadingChanged();
    void loadFailedChanged();
    void hasOlderChanged();
    void isLoadingOlderChanged();
    // The text of `draft` changed; `draftChanged(bool)` is the screen's own call after it.
    void draftTextChanged();
    void animatesScrollChanged();
    void viewerChanged();
    void failureChanged();
    void replyingToChanged();
    void scrollTargetChanged();
    void titleChanged();
    void canPinChanged();
    void mentionSuggestionsChanged();

private:
    // What a pending entry carries to its use case.
    struct Outgoing {
        enum class Kind { text, meme, photo, gif };
        Kind kind = Kind::text;
        QString text;
        std::optional<Domain::ChatMessage> replyingTo;
        std::optional<Domain::FeedMeme> meme;
        QByteArray photo;
        QUrl url;
        // Set when a refused link put the text back into the draft, which the draft guard then leaves alone.
        std::shared_ptr<bool> textPutBack = std::make_shared<bool>(false);
    };

    void setIsLoading(bool value);
    void setLoadFailed(bool value);
    void setHasOlder(bool value);
    void setIsLoadingOlder(bool value);
    void setAnimatesScroll(bool value);
    void setViewer(std::optional<Domain::Account> viewer);
    void setScrollTarget(std::optional<QString> target);
    void editList(const std::function<void(ChatMessageList&)>& edit);
    void editThread(const std::function<void(Domain::ChatThread&)>& edit);
    void setThread(Domain::ChatThread thread);
    void changed();

    std::optional<Domain::ChatMessage> listed(const QString& messageId) const;
    void applyNewer(const QList<Domain::ChatMessage>& messages);
    Support::Task<void> markRead();
    Support::Task<void> followLiveEvents(Support::CancelToken token);
    Support::Task<void> poll(Support::CancelToken token);

    Domain::ChatMessage pendingEntry(QString id, Outgoing outgoing) const;
    static QString newEntryId();
    Support::Task<void> deliver(Domain::ChatMessage entry, Outgoing outgoing);
    Support::Task<void> sendPhotoAs(QString entryId, QByteArray jpeg);
    static Support::Task<void> guardDraft(QPointer<ChatScreenViewModel> model, std::shared_ptr<Support::Sleeper> sleeper,
                                          QString sentText, std::shared_ptr<bool> textPutBack);

    std::shared_ptr<Domain::ChatUseCases> m_chats;
    std::shared_ptr<Domain::ChatLiveUpdates> m_live;
    std::shared_ptr<Support::Clock> m_clock;
    std::shared_ptr<Support::Sleeper> m_sleeper;
    std::shared_ptr<Domain::ChatPhotoReading> m_photos;

    Domain::ChatThread m_thread;
    ChatMessageList m_list;
    bool m_isLoading = true;
    bool m_loadFailed = false;
    bool m_hasOlder = false;
    bool m_isLoadingOlder = false;
    QString m_draft;
    ChatTypists* m_typists;
    bool m_animatesScroll = false;
    std::optional<Domain::Account> m_viewer;
    std::optional<QString> m_failure;
    std::optional<Domain::ChatMessage> m_replyingTo;
    ChatReactionsModel* m_reactions;
    std::optional<QString> m_scrollTarget;

    QHash<QString, QByteArray> m_pendingPhotos;
    OnChange m_onChange = [](const Domain::ChatThread&) {};
    std::optional<QString> m_markedReadId;
    std::unique_ptr<ChatDraftKeeper> m_drafts;
    // The stored draft is read once per opening, and only into an empty field.
    bool m_draftRestoreAsked = false;
    // The latest pin; a refusal of an earlier one puts nothing back.
    quint64 m_pins = 0;

    ChatMessageRowsModel m_rows;
    std::optional<Support::CancelSource> m_staying;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
