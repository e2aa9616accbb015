#pragma once

#include <QLocale>
#include <QStringView>
#include <memory>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
class RuleBasedCollator;
class StringSearch;
U_NAMESPACE_END

namespace Support::Text {

// Compares texts as people of a locale sort them (ICU collation), ignoring letter case but not accents.
// One instance per thread: use it for one sort, then let it go.
class CaseInsensitiveCollator {
public:
    explicit CaseInsensitiveCollator(const QLocale& locale = QLocale());
    ~CaseInsensitiveCollator();
    CaseInsensitiveCollator(const CaseInsensitiveCollator&) = delete;
    CaseInsensitiveCollator& operator=(const CaseInsensitiveCollator&) = delete;

    // Negative, zero or positive as `a` sorts before, with or after `b`.
    int compare(QStringView a, QStringView b) const;

private:
    std::unique_ptr<icu::Collator> m_collator;
};

// Finds one text inside others as people of a locale read them (ICU collation search at primary strength):
// letter case and accents are ignored, so "ann" is found in "Joanne" and in "Ánna". One instance per thread:
// make it for one query, then let it go.
class LocalizedContainment {
public:
    explicit LocalizedContainment(QStringView query, const QLocale& locale = QLocale());
    ~LocalizedContainment();
    LocalizedContainment(const LocalizedContainment&) = delete;
    LocalizedContainment& operator=(const LocalizedContainment&) = delete;

    // Whether the query stands anywhere in `text`. An empty query is found in every text.
    bool isFoundIn(QStringView text);

private:
    QString m_query;
    std::unique_ptr<icu::RuleBasedCollator> m_collator;
    std::unique_ptr<icu::StringSearch> m_search;
};

} // namespace Support::Text
