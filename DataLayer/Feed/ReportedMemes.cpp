/*
 * Keeps reported meme ids as the keys of one settings dictionary, resolving the suite again on
 * each call; add rewrites the whole dictionary and ids reads back only its keys.
 */
#include "DataLayer/Feed/ReportedMemes.h"

namespace DataLayer {

UserDefaultsReportedMemes::UserDefaultsReportedMemes(Platform::SettingsSuites suites, std::optional<QString> suiteName)
    : m_suites(std::move(suites)), m_suiteName(std::move(suiteName))
{
}

void UserDefaultsReportedMemes::add(const QString& memeId) const
{
    const std::shared_ptr<Platform::Settings> settings = m_suites.suiteOrStandard(m_suiteName);
    QVariantMap reported = settings->dictionary(key).value_or(QVariantMap{});
    // Adding an id already present just sets it to true again.
    reported.insert(memeId, true);
    settings->setDictionary(key, reported);
}

QSet<QString> UserDefaultsReportedMemes::ids() const
{
    const QVariantMap reported = m_suites.suiteOrStandard(m_suiteName)->dictionary(key).value_or(QVariantMap{});
    const QStringList keys = reported.keys();
    return QSet<QString>(keys.cbegin(), keys.cend());
}

} // namespace DataLayer
