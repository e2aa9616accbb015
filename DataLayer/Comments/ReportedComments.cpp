#include "DataLayer/Comments/ReportedComments.h"

namespace DataLayer {

UserDefaultsReportedComments::UserDefaultsReportedComments(Platform::SettingsSuites suites,
                                                           std::optional<QString> suiteName)
    : m_suites(std::move(suites)), m_suiteName(std::move(suiteName))
{
}

QSet<QString> UserDefaultsReportedComments::ids() const
{
    const QStringList ids = m_suites.suiteOrStandard(m_suiteName)->textArray(key).value_or(QStringList{});
    return QSet<QString>(ids.cbegin(), ids.cend());
}

void UserDefaultsReportedComments::add(const QString& commentId) const
{
    // Read, change and write run without a pause on the core's one thread, so two reports never interleave.
    const std::shared_ptr<Platform::Settings> settings = m_suites.suiteOrStandard(m_suiteName);
    QStringList ids = settings->textArray(key).value_or(QStringList{});
    ids.removeAll(commentId);
    ids.append(commentId);
    if (ids.size() > limit)
        ids = ids.sliced(ids.size() - limit);
    settings->setArray(key, QVariantList(ids.cbegin(), ids.cend()));
}

} // namespace DataLayer
