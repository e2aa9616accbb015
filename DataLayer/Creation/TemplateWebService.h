#pragma once

#include "DataLayer/Api/APIRequest.h"
#include "DataLayer/Creation/TemplateWireRecords.h"

#include <QByteArray>
#include <optional>

namespace DataLayer {

// The template endpoints of the app's server: how each request is built and how each answer is read. The
// account id, where a request carries one, is the caller's reading of the credentials.
namespace TemplateWebService {

using AccountId = std::optional<QString>;

APIRequest libraryTemplates(int page, const AccountId& accountId);
APIRequest rankedTemplates(Domain::TemplateSort sort, int page, const AccountId& accountId);
APIRequest promotedTemplates(const AccountId& accountId);
APIRequest searchLibrary(const QString& query);
APIRequest topics(const AccountId& accountId);
APIRequest favorites(const QString& accountId);
APIRequest setFavorite(bool favorite, qint64 templateId, const QString& accountId);
APIRequest submittedTemplates(const QString& accountId);
APIRequest submit(const QByteArray& imageData, const QString& title, bool needsApproval, const AccountId& accountId);
APIRequest reviewQueue(int page, const AccountId& accountId);
APIRequest vote(bool approve, qint64 templateId, const AccountId& accountId);
APIRequest decide(bool approve, qint64 templateId, const std::optional<QString>& title, bool demote,
                  const AccountId& accountId);
APIRequest addTextBox(const Domain::TemplateTextBox& box, qint64 templateId);
APIRequest recordUse(qint64 templateId, Domain::TemplateUseKind kind);

// The rows of a listing answer, those that could not be read left out. Throw APIError.
QList<TemplateDTO> bareRows(const QByteArray& answer);
QList<TemplateDTO> envelopeRows(const QByteArray& answer);
QList<TopicPackDTO> topicRows(const QByteArray& answer);

} // namespace TemplateWebService
} // namespace DataLayer
