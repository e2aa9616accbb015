/*
 * Turns a printed view type name into a screen name and hands it to an installed callback.
 * screenName starts screenNameOfType at depth 0. A mangled name ("_Tt…") that mentions
 * UIHostingController yields its last length-prefixed identifier, and a generic name yields its
 * first generic argument. Either result goes through screenNameOfFound, which drops wrapper types
 * and recurses one level deeper. A plain name loses its dotted path, is rejected by the ignore
 * lists, loses one suffix and is rejected when too short; otherwise EventRules::screenName
 * finishes it. The callback lives in one function-local static that reportAppearedView reads on
 * each call.
 */
#include "DaroduvKitCore/ScreenTracking.h"

#include "DaroduvKitCore/EventRules.h"
#include "Support/Text/TextMeasures.h"

#include <QStringList>

namespace DaroduvKitCore {

namespace {

// Exact matches only, tested against the last dotted component after any generic or mangled
// unwrapping.
const QStringList& ignoredClasses()
{
    static const QStringList names{
        QStringLiteral("UINavigationController"), QStringLiteral("UITabBarController"),
        QStringLiteral("UISplitViewController"), QStringLiteral("UIPageViewController"),
        QStringLiteral("UIInputWindowController"), QStringLiteral("UIPredictionViewController"),
        QStringLiteral("UICompatibilityInputViewController"), QStringLiteral("UISystemInputAssistantViewController"),
        QStringLiteral("UIEditingOverlayViewController"), QStringLiteral("UIAlertController"),
        QStringLiteral("UIActivityViewController"), QStringLiteral("UIApplicationRotationFollowingController"),
        QStringLiteral("UIKeyboardHiddenViewController"), QStringLiteral("_UIAlertControllerTextFieldViewController"),
        QStringLiteral("UITransitionView"), QStringLiteral("UIDropShadowView"),
    };
    return names;
}

// A name starting with any of these is rejected outright. This also covers longer names such as
// "UIViewControllerWrapper".
const QStringList& ignoredPrefixes()
{
    static const QStringList prefixes{QStringLiteral("_UI"), QStringLiteral("UIHostingController"),
                                      QStringLiteral("UIViewController"), QStringLiteral("PU"),
                                      QStringLiteral("SF"), QStringLiteral("AV"), QStringLiteral("SKStoreReview")};
    return prefixes;
}

// Order matters because the first match is chopped and the loop stops. "ViewController" comes
// before "Controller" and "View", so "ProfileViewController" gives "Profile" and not
// "ProfileView". Only one suffix is ever removed.
const QStringList& strippedSuffixes()
{
    static const QStringList suffixes{QStringLiteral("ViewController"), QStringLiteral("ViewModel"),
                                      QStringLiteral("Controller"), QStringLiteral("Model"), QStringLiteral("VC"),
                                      QStringLiteral("View")};
    return suffixes;
}

// Compared exactly against an extracted argument. A wrapper with its own generic arguments is
// never seen here, because genericArgument descends into those arguments first.
const QStringList& wrapperTypes()
{
    static const QStringList names{QStringLiteral("AnyView"), QStringLiteral("ModifiedContent"),
                                   QStringLiteral("TupleView"), QStringLiteral("EmptyView"),
                                   QStringLiteral("_ConditionalContent"), QStringLiteral("NavigationStack"),
                                   QStringLiteral("Group")};
    return names;
}

// "MyApp.ProfileView" gives "ProfileView"; text without a dot comes back whole.
QString afterLastDot(const QString& text)
{
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.mid(dot + 1);
}

// ASCII letters, digits and underscore only; any other character disqualifies a mangled candidate.
bool isIdentifierCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool isMangledDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Declared ahead because the two functions call each other: found names re-enter screenNameOfType
// with depth + 1.
std::optional<QString> screenNameOfFound(const QString& found, int depth);

std::optional<QString> screenNameOfType(const QString& typeName, int depth)
{
    // Names nest only as deep as their generic arguments; a hostile name cannot recurse without end.
    if (depth > 32)
        return std::nullopt;
    // Mangled runtime names are only understood for hosting controllers; any other mangled name
    // gives no screen.
    if (typeName.startsWith(QStringLiteral("_Tt"))) {
        if (!typeName.contains(QStringLiteral("UIHostingController")))
            return std::nullopt;
        const auto hosted = ScreenTypeNames::lastMangledIdentifier(typeName);
        if (!hosted)
            return std::nullopt;
        return screenNameOfFound(*hosted, depth);
    }
    // "UIHostingController<MyApp.ProfileView>" yields "ProfileView", which re-enters at depth 1
    // and ends as "Profile".
    if (const auto argument = ScreenTypeNames::genericArgument(typeName))
        return screenNameOfFound(*argument, depth);

    QString name = afterLastDot(typeName);
    if (ignoredClasses().contains(name))
        return std::nullopt;
    for (const QString& prefix : ignoredPrefixes()) {
        if (name.startsWith(prefix))
            return std::nullopt;
    }
    for (const QString& suffix : strippedSuffixes()) {
        // The size check keeps a name that is only the suffix: "Controller" stays "Controller"
        // instead of becoming empty.
        if (name.endsWith(suffix) && name.size() > suffix.size()) {
            name.chop(suffix.size());
            break;
        }
    }
    // This catches leftovers after chopping, e.g. "ABViewController" becomes "AB" (two graphemes)
    // and is dropped.
    if (Support::Text::graphemeCount(name) <= 2 || name == u"View" || name == u"Base")
        return std::nullopt;
    return EventRules::screenName(name);
}

std::optional<QString> screenNameOfFound(const QString& found, int depth)
{
    if (wrapperTypes().contains(found))
        return std::nullopt;
    return screenNameOfType(found, depth + 1);
}

} // namespace

namespace ScreenTypeNames {

// Works on the text between the first '<' and a final '>', and follows the first top-level
// argument inward for up to 32 levels. Example: "A<B<C, D>, E>" gives inner "B<C, D>, E", first
// "B<C, D>", then inner "C, D", so the result is "C".
std::optional<QString> genericArgument(const QString& typeName)
{
    QString text = typeName;
    for (int depth = 0; depth < 32; ++depth) {
        const qsizetype open = text.indexOf(QLatin1Char('<'));
        if (open < 0 || !text.endsWith(QLatin1Char('>')))
            return std::nullopt;
        // Drops the opening '<' and the closing '>' the loop just checked.
        const QString inner = text.mid(open + 1, text.size() - open - 2);
        int level = 0;
        qsizetype end = inner.size();
        // Commas inside nested angle brackets are skipped, so only a top-level comma ends the
        // first argument.
        for (qsizetype i = 0; i < inner.size(); ++i) {
            const QChar c = inner[i];
            if (c == u'<')
                ++level;
            else if (c == u'>')
                --level;
            else if (c == u',' && level == 0) {
                end = i;
                break;
            }
        }
        QString first = inner.left(end);
        while (!first.isEmpty() && (first.front() == u' ' || first.front() == u'\t'))
            first.remove(0, 1);
        while (!first.isEmpty() && (first.back() == u' ' || first.back() == u'\t'))
            first.chop(1);
        if (first.contains(QLatin1Char('<'))) {
            text = first;
            continue;
        }
        const QString last = afterLastDot(first);
        // "A<>" or "A<Mod.>" leaves nothing and gives none.
        if (last.isEmpty())
            return std::nullopt;
        return last;
    }
    return std::nullopt;
}

// Tries suffixes from longest to shortest. A candidate must not start with a digit, must hold only
// identifier characters, and must be directly preceded by its own decimal length. Example:
// "AB11ProfileView_" loses the '_'; "B11ProfileView" fails because no "14" precedes it, and
// "ProfileView" (11) is preceded by "11", so it is returned.
std::optional<QString> lastMangledIdentifier(const QString& mangled)
{
    QString text = mangled;
    while (text.endsWith(QLatin1Char('_')))
        text.chop(1);
    const qsizetype n = text.size();
    for (qsizetype length = n; length >= 1; --length) {
        const QString candidate = text.right(length);
        if (isMangledDigit(candidate.front()))
            continue;
        if (!std::all_of(candidate.cbegin(), candidate.cend(), isIdentifierCharacter))
            continue;
        const QString digits = QString::number(length);
        const qsizetype digitsStart = n - length - digits.size();
        if (digitsStart < 0 || text.mid(digitsStart, digits.size()) != digits)
            continue;
        // A digit before the length means the prefix is part of a longer number, e.g.
        // "111ProfileView", so that reading is rejected.
        if (digitsStart > 0 && isMangledDigit(text[digitsStart - 1]))
            continue;
        return candidate;
    }
    return std::nullopt;
}

} // namespace ScreenTypeNames

std::optional<QString> screenName(const QString& typeName)
{
    return screenNameOfType(typeName, 0);
}

} // namespace DaroduvKitCore

namespace DaroduvKitCore {

namespace {
// Default-constructed empty, and shared by the three functions below. An empty function means
// tracking is off.
ScreenCallback& installedScreenCallback()
{
    static ScreenCallback callback;
    return callback;
}
} // namespace

void installAutomaticScreenTracking(ScreenCallback callback)
{
    installedScreenCallback() = std::move(callback);
}

bool isAutomaticScreenTrackingInstalled()
{
    return static_cast<bool>(installedScreenCallback());
}

void reportAppearedView(const QString& typeName)
{
    // A copy, so the call runs on its own object even if the callback installs a replacement
    // meanwhile.
    const ScreenCallback callback = installedScreenCallback();
    if (!callback)
        return;
    // Types that map to no screen are not reported at all.
    if (const auto name = screenName(typeName))
        callback(*name);
}

} // namespace DaroduvKitCore
