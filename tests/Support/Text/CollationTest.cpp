/*
 * Checks that LocalizedContainment matches English text regardless of letter case and accents,
 * whether the accent is precomposed or combining.
 */
#include "Support/Text/Collation.h"

#include <gtest/gtest.h>

namespace Support::Text {

TEST(LocalizedContainment, FindsTheQueryIgnoringLetterCaseAndAccents)
{
    const QLocale english(QLocale::English);
    LocalizedContainment ann(u"ann", english);
    EXPECT_TRUE(ann.isFoundIn(u"Joanne"));
    EXPECT_TRUE(ann.isFoundIn(u"\u00C1nna"));
    EXPECT_TRUE(ann.isFoundIn(u"A\u0301NNA"));
    EXPECT_FALSE(ann.isFoundIn(u"an na"));
    EXPECT_FALSE(ann.isFoundIn(u""));

    // Accents in the query are ignored as well, but the letters still have to match.
    LocalizedContainment accented(u"CAF\u00C9", english);
    EXPECT_TRUE(accented.isFoundIn(u"the cafe"));
    EXPECT_FALSE(accented.isFoundIn(u"caff"));

    // An empty query is found in any text.
    LocalizedContainment empty(u"", english);
    EXPECT_TRUE(empty.isFoundIn(u"anything"));
}

} // namespace Support::Text
