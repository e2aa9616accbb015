#include "Support/Text/LinkScanner.h"

#include "Support/Text/UnicodeProperties.h"

#include <QSet>
#include <QStringList>

#include <array>
#include <optional>

namespace Support::Text {

namespace {

// Country codes and the generic top-level domains people actually write without a scheme. A bare "a.b"
// needs one of these, so "e.g.", "v1.2" and "hello.world" stay text; "www." addresses take any TLD.
const QSet<QString>& knownTopLevelDomains()
{
    // Built once, on first use, from a space-separated list. Initialization of a function-local
    // static is thread-safe in C++11 and later.
    static const QSet<QString> domains = [] {
        const QString list = QStringLiteral(
            "ac ad ae af ag ai al am ao aq ar as at au aw ax az ba bb bd be bf bg bh bi bj bm bn bo br bs bt bw "
            "by bz ca cc cd cf cg ch ci ck cl cm cn co cr cu cv cw cx cy cz de dj dk dm do dz ec ee eg er es et "
            "eu fi fj fk fm fo fr ga gb gd ge gf gg gh gi gl gm gn gp gq gr gs gt gu gw gy hk hm hn hr ht hu id "
            "ie il im in io iq ir is it je jm jo jp ke kg kh ki km kn kp kr kw ky kz la lb lc li lk lr ls lt lu "
            "lv ly ma mc md me mg mh mk ml mm mn mo mp mq mr ms mt mu mv mw mx my mz na nc ne nf ng ni nl no np "
            "nr nu nz om pa pe pf pg ph pk pl pm pn pr ps pt pw py qa re ro rs ru rw sa sb sc sd se sg sh si sk "
            "sl sm sn so sr ss st su sv sx sy sz tc td tf tg th tj tk tl tm tn to tr tt tv tw tz ua ug uk us uy "
            "uz va vc ve vg vi vn vu wf ws ye yt za zm zw "
            "com net org edu gov mil int info biz name pro aero coop museum mobi asia tel travel jobs cat post "
            "app dev xyz online site store tech blog club shop live news top wiki page cloud fun space website "
            "art design email link click help lol social video media network digital agency studio games game "
            "world today life love fan fans chat community company tv team tools zone plus one gg");
        const QStringList words = list.split(u' ', Qt::SkipEmptyParts);
        return QSet<QString>(words.begin(), words.end());
    }();
    return domains;
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isLetterOrNumber(char16_t c)
{
    return isLetter(c) || isNumber(c);
}

// Characters that never stand inside an address, so a link ends before them.
bool isBreak(char16_t c)
{
    // Control characters, including tab and newline, and DEL end an address.
    if (c < 0x20 || c == 0x7F)
        return true;
    switch (c) {
    case u'<': case u'>': case u'"': case u'\u201C': case u'\u201D': case u'\u00AB': case u'\u00BB':
    case u'\u3001': case u'\u3002': case u'\uFF0C':
        return true;
    default:
        return isWhiteSpace(c);
    }
}

// Characters that continue a word: a link never starts right after one of them.
bool isWordish(char16_t c)
{
    return isLetterOrNumber(c) || c == u'.' || c == u'-' || c == u'_' || c == u'+' || c == u'%';
}

bool isSchemeChar(char16_t c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == u'+' || c == u'.' || c == u'-';
}

bool isEmailLocalChar(char16_t c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == u'.' || c == u'_' || c == u'%' || c == u'+' || c == u'-';
}

bool isHostChar(char16_t c)
{
    return isLetterOrNumber(c) || c == u'-' || c == u'.';
}

bool isTrailingPunctuation(char16_t c)
{
    switch (c) {
    case u'.': case u',': case u';': case u':': case u'!': case u'?': case u'\'': case u'\u2019': case u'\u2026':
        return true;
    default:
        return false;
    }
}

class Scanner {
public:
    explicit Scanner(QStringView text) : m_text(text), m_size(text.size()) {}

    QList<LinkScanner::Match> run()
    {
        QList<LinkScanner::Match> matches;
        qsizetype i = 0;
        while (i < m_size) {
            // Only a letter or number can start a link, and only where it does not continue a
            // word, an email's host or a path.
            if (!startsCandidate(i)) {
                ++i;
                continue;
            }
            Attempt attempt = tryScheme(i);
            // When a failed attempt gives a resume past i, it has already read up to a break, so
            // the later kinds are not tried there. Email and domain are tried only when the
            // attempt gave no resume.
            if (!attempt.match && attempt.resume <= i)
                attempt = tryEmail(i);
            if (!attempt.match && attempt.resume <= i)
                attempt = tryDomain(i);
            if (attempt.match) {
                matches.append(*attempt.match);
                // Scanning restarts right after the link, so links never overlap.
                i = attempt.match->location + attempt.match->length;
                continue;
            }
            if (attempt.resume > i) {
                i = attempt.resume;
                continue;
            }
            // No link starts inside the rest of this word.
            ++i;
            // Skipping wordish characters loses nothing, because startsCandidate would reject each
            // of them anyway: each one follows a wordish character.
            while (i < m_size && isWordish(at(i)))
                ++i;
        }
        return matches;
    }

private:
    struct Attempt {
        // No match with resume 0 means "not this kind", and the caller then tries the next kind at
        // the same start.
        std::optional<LinkScanner::Match> match;
        // Where scanning goes on after a failure that has already read up to a break; keeps it linear.
        qsizetype resume = 0;
    };

    char16_t at(qsizetype i) const { return m_text[i].unicode(); }

    bool startsCandidate(qsizetype i) const
    {
        if (!isLetterOrNumber(at(i)))
            return false;
        if (i == 0)
            return true;
        const char16_t previous = at(i - 1);
        // Excluding "@" and "/" keeps the host after an email's "@", or a word inside a path, from
        // being found as a separate link.
        return !isWordish(previous) && previous != u'@' && previous != u'/';
    }

    qsizetype breakFrom(qsizetype i) const
    {
        while (i < m_size && !isBreak(at(i)))
            ++i;
        return i;
    }

    // Leaves out trailing punctuation and closing brackets whose opening one is not inside [start, end).
    qsizetype trimmedEnd(qsizetype start, qsizetype end, qsizetype minEnd) const
    {
        constexpr std::array<std::pair<char16_t, char16_t>, 3> pairs{{{u'(', u')'}, {u'[', u']'}, {u'{', u'}'}}};
        std::array<qsizetype, 3> opens{};
        std::array<qsizetype, 3> closes{};
        for (qsizetype i = start; i < end; ++i) {
            for (std::size_t k = 0; k < pairs.size(); ++k) {
                if (at(i) == pairs[k].first)
                    ++opens[k];
                else if (at(i) == pairs[k].second)
                    ++closes[k];
            }
        }
        // minEnd keeps the scheme prefix or the host intact, so trimming never eats into it.
        while (end > minEnd) {
            const char16_t last = at(end - 1);
            if (isTrailingPunctuation(last)) {
                --end;
                continue;
            }
            bool dropped = false;
            for (std::size_t k = 0; k < pairs.size(); ++k) {
                // Each dropped closer lowers its count. In "(x))", with one "(" and two ")", only
                // the last ")" is dropped, and the next ")" then balances and is kept.
                if (last == pairs[k].second && closes[k] > opens[k]) {
                    --closes[k];
                    --end;
                    dropped = true;
                    break;
                }
            }
            // Trimming stops at the first character that is neither trailing punctuation nor a
            // surplus closer, so punctuation before a kept bracket stays.
            if (!dropped)
                break;
        }
        return end;
    }

    // A host name: dot-separated labels of letters, digits and inner hyphens, ending in a top-level domain
    // of letters that is known, or any such domain after "www.".
    bool isHost(QStringView host) const
    {
        // 253 and 63 are the DNS limits for a whole name and for one label.
        if (host.size() > 253)
            return false;
        const auto labels = host.split(u'.');
        // A single label such as "localhost" is never accepted as a host.
        if (labels.size() < 2)
            return false;
        for (const QStringView label : labels) {
            if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
                return false;
        }
        const QStringView topLevel = labels.back();
        for (const QChar c : topLevel) {
            if (!isAsciiLetter(c.unicode()))
                return false;
        }
        const bool www = labels.front().compare(u"www", Qt::CaseInsensitive) == 0;
        if (www && labels.size() >= 3 && topLevel.size() >= 2)
            return true;
        return knownTopLevelDomains().contains(topLevel.toString().toLower());
    }

    // The end of the host that starts at `start`, without a trailing "." or "-".
    qsizetype hostEnd(qsizetype start, qsizetype* runEnd) const
    {
        // runEnd reports where the run of host characters really stopped, so callers can tell
        // whether a trailing "." or "-" was cut off.
        qsizetype end = start;
        while (end < m_size && isHostChar(at(end)))
            ++end;
        *runEnd = end;
        while (end > start && (at(end - 1) == u'.' || at(end - 1) == u'-'))
            --end;
        return end;
    }

    std::optional<LinkScanner::Match> make(qsizetype start, qsizetype end, const QString& prefix) const
    {
        // TolerantMode lets QUrl accept loosely written text. A match needs a valid URL with a
        // scheme, which the prefix supplies for bare emails and domains.
        QUrl url(prefix + m_text.sliced(start, end - start).toString(), QUrl::TolerantMode);
        if (!url.isValid() || url.scheme().isEmpty())
            return std::nullopt;
        return LinkScanner::Match{start, end - start, url};
    }

    // "local@host" starting at `start`; its end, or nothing.
    std::optional<qsizetype> emailEnd(qsizetype start) const
    {
        qsizetype sign = start;
        while (sign < m_size && isEmailLocalChar(at(sign)))
            ++sign;
        if (sign == start || sign >= m_size || at(sign) != u'@' || at(start) == u'.' || at(sign - 1) == u'.')
            return std::nullopt;
        qsizetype runEnd = 0;
        const qsizetype end = hostEnd(sign + 1, &runEnd);
        if (!isHost(m_text.sliced(sign + 1, end - sign - 1)))
            return std::nullopt;
        // The email ends where its host ends, so no path or query after the host is included.
        return end;
    }

    Attempt tryScheme(qsizetype start) const
    {
        // A scheme starts with an ASCII letter and may go on with letters, digits, "+", "." and
        // "-".
        if (!isAsciiLetter(at(start)))
            return {};
        qsizetype colon = start;
        while (colon < m_size && isSchemeChar(at(colon)))
            ++colon;
        if (colon >= m_size || at(colon) != u':')
            return {};
        const QStringView scheme = m_text.sliced(start, colon - start);
        // mailto takes no "//": the part after the colon must be an email. The whole written
        // "mailto:…" text becomes the match, with no prefix added.
        if (scheme.compare(u"mailto", Qt::CaseInsensitive) == 0) {
            if (const auto end = emailEnd(colon + 1))
                return {make(start, *end, QString()), 0};
            // A failed mailto gives resume 0, so the same position is then tried as an email and
            // as a domain.
            return {};
        }
        // Other schemes need "://". Text such as "note:" or "a:b" is not a scheme link and falls
        // through to the other kinds.
        if (!m_text.sliced(colon).startsWith(u"://"))
            return {};
        const qsizetype bodyStart = colon + 3;
        const qsizetype stop = breakFrom(bodyStart);
        const qsizetype end = trimmedEnd(start, stop, bodyStart);
        if (end == bodyStart)
            return {std::nullopt, stop};
        if (auto match = make(start, end, QString()))
            return {match, 0};
        return {std::nullopt, stop};
    }

    Attempt tryEmail(qsizetype start) const
    {
        const auto end = emailEnd(start);
        if (!end)
            return {};
        // A bare email gets "mailto:" so its URL has a scheme, while the match covers only the
        // written text.
        return {make(start, *end, QStringLiteral("mailto:")), 0};
    }

    Attempt tryDomain(qsizetype start) const
    {
        qsizetype runEnd = 0;
        const qsizetype end = hostEnd(start, &runEnd);
        if (!isHost(m_text.sliced(start, end - start)))
            return {};
        if (end < runEnd) // the host ended in "." or "-": the link ends with the host
            return {make(start, end, QStringLiteral("http://")), 0};
        const char16_t next = end < m_size ? at(end) : u' ';
        // A host followed by "@" or "_", as in "example.com@x" or "example.com_x", is part of
        // something else, so it is not a link.
        if (next == u'@' || next == u'_')
            return {};
        // A path, query, fragment, or a colon followed by a port digit extends the link to the
        // next break, as in "example.com:8080/x". A colon followed by other text, as in
        // "example.com: see", ends the link at the host.
        const bool continues = next == u'/' || next == u'?' || next == u'#'
            || (next == u':' && end + 1 < m_size && isAsciiDigit(at(end + 1)));
        if (!continues)
            return {make(start, end, QStringLiteral("http://")), 0};
        const qsizetype stop = breakFrom(end);
        // With minEnd at the host's end, trimming can never cut into the host. For example,
        // "example.com/." links "example.com/".
        if (auto match = make(start, trimmedEnd(start, stop, end), QStringLiteral("http://")))
            return {match, 0};
        // If QUrl rejects the text, scanning resumes at the break instead of re-reading the path.
        return {std::nullopt, stop};
    }

    QStringView m_text;
    qsizetype m_size;
};

} // namespace

QList<LinkScanner::Match> LinkScanner::scan(QStringView text)
{
    return Scanner(text).run();
}

} // namespace Support::Text
