/*
 * Defines the idea error kinds and their messages. ShownIdeaPictures remembers, per normalised
 * idea, the pictures already shown. memes() checks the idea's length, asks the repository for
 * memes while passing the pictures already shown for that idea, and then records the new ones.
 * Repeating an idea therefore passes the pictures it brought before to the repository.
 */
#include "Domain/Memes/MemeIdeaUseCases.h"

#include "Support/Text/ScalarIterator.h"
#include "Support/Text/TextMeasures.h"
#include "Support/Text/Trimming.h"
#include "Support/Text/UnicodeProperties.h"

#include <QStringList>
#include <utility>

namespace Domain {

namespace {
QString describeMemeIdeaError(MemeIdeaError::Kind kind)
{
    switch (kind) {
    case MemeIdeaError::Kind::refused: return QStringLiteral("the idea was refused");
    case MemeIdeaError::Kind::dailyLimit: return QStringLiteral("the daily limit is reached");
    case MemeIdeaError::Kind::nothingMade: return QStringLiteral("no meme was made of the idea");
    case MemeIdeaError::Kind::unavailable: return QStringLiteral("the idea service gave no usable answer");
    }
    return {};
}
} // namespace

MemeIdeaError::MemeIdeaError(Kind kind) : Support::Error(describeMemeIdeaError(kind)), m_kind(kind) {}

QString ShownIdeaPictures::key(QStringView idea)
{
    // Lower-cases the idea, splits it on white space and joins the words with single spaces: "
    // Cats  vs DOGS" gives "cats vs dogs".
    const QString lower = Support::Text::lowercased(idea);
    QStringList words;
    QString word;
    Support::Text::ScalarIterator it(lower);
    while (it.hasNext()) {
        const qsizetype start = it.index();
        if (Support::Text::isWhiteSpace(it.next())) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word.append(QStringView(lower).sliced(start, it.index() - start));
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words.join(u' ');
}

QString ShownIdeaPictures::pictureKey(const TopicPack::ReadyMeme& meme)
{
    // The 't' and 'g' prefixes keep a library id and a GIF-service id with the same digits apart.
    if (const auto* library = meme.template_.source.asLibrary())
        return u't' + QString::number(library->id);
    return u'g' + meme.template_.source.asGiphy()->id;
}

QList<QString> ShownIdeaPictures::pictures(QStringView idea) const
{
    return m_shown.value(key(idea));
}

void ShownIdeaPictures::add(const QList<TopicPack::ReadyMeme>& memes, QStringView idea)
{
    QList<QString> fresh;
    for (const auto& meme : memes)
        fresh.append(pictureKey(meme));
    QList<QString>& kept = m_shown[key(idea)];
    // Pictures shown again move to the end, and then the oldest beyond `remembered` are dropped.
    kept.removeIf([&fresh](const QString& picture) { return fresh.contains(picture); });
    kept.append(fresh);
    if (kept.size() > remembered)
        kept.remove(0, kept.size() - remembered);
}

MemeIdeaUseCasesImpl::MemeIdeaUseCasesImpl(std::shared_ptr<MemeIdeaRepository> repository,
                                           std::shared_ptr<ShownIdeaPictures> shown)
    : m_repository(std::move(repository)), m_shown(std::move(shown))
{
}

Support::Task<QList<TopicPack::ReadyMeme>> MemeIdeaUseCasesImpl::memes(QString idea)
{
    // The shared pointers are copied into the coroutine frame, so they stay alive while it waits.
    const auto repository = m_repository;
    const auto shown = m_shown;
    const QString trimmed = Support::Text::trimmedWhitespaceAndNewlines(idea);
    const qsizetype length = Support::Text::graphemeCount(trimmed);
    // The length is counted in graphemes of the trimmed idea; an idea out of range throws
    // nothingMade before any request is made.
    if (length < shortestIdea || length > longestIdea)
        throw MemeIdeaError(MemeIdeaError::Kind::nothingMade);
    QList<TopicPack::ReadyMeme> memes = co_await repository->memes(trimmed, shown->pictures(trimmed));
    // Pictures are recorded only after the repository call succeeds.
    shown->add(memes, trimmed);
    co_return memes;
}

} // namespace Domain
