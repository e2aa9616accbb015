#pragma once

#include "DataLayer/Accounts/AccountDTO.h"
#include "DataLayer/Api/MemeAPI.h"
#include "DataLayer/Chat/ChatWireRecords.h"
#include "Domain/Feed/Comments/CommentText.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

namespace DataLayer {

// The chat endpoints of the app's server: one request per operation, its answer read back as a wire record, the
// raw bytes, a text or only a status. Every request is network-only; only the two inbox lists carry a time limit
// of their own. Failures of the exchange pass through unchanged; answers fail as the envelope readers decide.
class ChatWebService {
public:
    static constexpr double listTimeout = 60;

    explicit ChatWebService(std::shared_ptr<MemeAPI> api);

    // The raw answer; "before" only with a cursor.
    Support::Task<QByteArray> threads(QString accountId, std::optional<QString> before) const;
    // None when the server refuses (a status other than 200).
    Support::Task<std::optional<ThreadDTO>> thread(QString accountId, QString threadId) const;
    Support::Task<QByteArray> publicThreads(QString accountId) const;
    // The threads of a list in the optional envelope; unreadable entries are skipped.
    Support::Task<QList<ThreadDTO>> threadList(QString path, QString accountId, std::optional<double> timeout) const;
    // A GET that changes the server, so it is retried like a POST.
    Support::Task<void> setMuted(bool muted, QString accountId, QString threadId) const;
    // The rows of a bare list, without an envelope.
    Support::Task<QList<Lossy<UserRowDTO>>> messagingList(QString accountId, QString searchText) const;
    // The raw answer; at most one of the cursors.
    Support::Task<QByteArray> messages(QString accountId, QString threadId, std::optional<QString> tailMessageId,
                                       std::optional<QString> headMessageId) const;
    Support::Task<ReactionUpdatesDTO> reactionUpdates(QString threadId, qint64 since) const;
    // The server's complaint about the link, trimmed; none for an answer that is blank or not UTF-8.
    Support::Task<std::optional<QString>> linkProblem(QUrl url) const;
    Support::Task<QList<ThreadDTO::ParticipantDTO>> participants(QString threadId) const;

    Support::Task<ThreadDTO> startChat(QString accountId, QStringList participantIds) const;
    Support::Task<MessageDTO> send(QString text, QList<Domain::CommentText::MentionRange> mentionRanges,
                                   QString threadId, QString accountId, std::optional<QString> replyToMessageId) const;
    // No emoji takes the reaction back.
    Support::Task<ReactionUpdatesDTO::Update> react(std::optional<QString> emoji, QString messageId) const;
    // The uploaded picture's address as the server writes it.
    Support::Task<QString> mediaURL(QByteArray picture, std::optional<QString> directory) const;
    // A POST judged by its status alone.
    Support::Task<void> postAction(QString path, APIRequest::Body body) const;

private:
    std::shared_ptr<MemeAPI> m_api;
};

} // namespace DataLayer
