/*
 * Defaults for repositories that keep no drafts: every draft reads empty, and saving does nothing.
 */
#include "Domain/Chat/ChatRepository.h"

namespace Domain {

Support::Task<QString> ChatRepository::draft(QString)
{
    co_return QString();
}

Support::Task<void> ChatRepository::saveDraft(QString, QString)
{
    co_return;
}

} // namespace Domain
