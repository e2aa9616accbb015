#pragma once

#include "DataLayer/Chat/ChatWireRecords.h"
#include "Domain/Chat/ChatThread.h"
#include "Domain/Chat/ReactionUpdates.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>

// The chat records of the server as the domain's chat values. A thread or message without a usable id, a member
// without a usable account and a reaction counted below 1 are left out; only the readers of whole answers fail.
namespace DataLayer {

// The few HTML entities the server writes into message and quote texts, each replaced everywhere in turn, "&amp;"
// last so that a written-out entity stays written out. No other entity is decoded.
QString decodeServerEntities(QString text);

std::optional<Domain::ChatParticipant> mapChatParticipant(const ThreadDTO::ParticipantDTO& dto);
// `viewerId` finds the viewer's own member entry, which says whether the viewer pinned the thread.
std::optional<Domain::ChatThread> mapChatThread(const ThreadDTO& dto, const std::optional<QString>& viewerId);
QList<Domain::ChatThread> mapChatThreads(const std::optional<ThreadListDTO>& records, const std::optional<QString>& viewerId);
// An answer of a thread list in the optional envelope. Throws APIError as the envelope readers do.
QList<Domain::ChatThread> mapThreadList(const QByteArray& answer, const std::optional<QString>& viewerId);

// `threadId` stands in for a missing "threadId"; `people` name authors whose row the message lacks.
std::optional<Domain::ChatMessage> mapChatMessage(const MessageDTO& dto, const QString& threadId,
                                                  const QMap<QString, Domain::Account>& people);
// An answer of a message page in the envelope (data required). Throws APIError as the envelope readers do.
QList<Domain::ChatMessage> mapMessageList(const QByteArray& answer, const QString& threadId);

QList<Domain::MessageReaction> mapMessageReactions(const std::optional<QList<Lossy<MessageReactionDTO>>>& records);
// `since` is the whole seconds since 1970 that the request sent, the time of an answer that names none.
Domain::ReactionUpdates mapReactionUpdates(const ReactionUpdatesDTO& dto, qint64 since);

} // namespace DataLayer
