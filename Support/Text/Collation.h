#pragma once

#include <QLocale>
#include <QStringView>
#include <memory>
#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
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

} // namespace Support::Text
