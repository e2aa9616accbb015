#pragma once

#include "DataLayer/Api/APICredentials.h"
#include "DataLayer/Api/MemeAPI.h"
#include "Domain/App/AppWeb.h"
#include "Domain/Memes/PostRepository.h"

#include <QList>
#include <memory>
#include <utility>

namespace DataLayer {

// Posts a rendered meme to the app's server: the whole file (and a video's preview picture) as Base64 inside one
// JSON body, with the post's texts, tags, privacy, template, attachment counts, the signed-in account (user 0 and
// no account when signed out: the server decides) and the caption's mention ranges. The body is written off the
// main thread straight into one buffer, so memory peaks at about the file plus its Base64 text.
//
// Fails with the file system's error (Platform::FileError) for an unreadable file, before anything is sent; with
// the client's error for a failed exchange; with APIError::decoding for an answer it cannot read; and with
// Domain::PostingRefusal carrying the server's reason for a "result" other than 0.
class PostRepositoryImpl final : public Domain::PostRepository {
public:
    static constexpr double videoTimeLimitSeconds = 120;

    PostRepositoryImpl(std::shared_ptr<MemeAPI> api, std::shared_ptr<APICredentialsStore> credentials, QString locale,
                       Domain::AppWeb web);

    Support::Task<Domain::PostedMeme> post(Domain::RenderedMeme meme, Domain::PostDetails details) override;

    // Each mention of the caption as (offset, length) in the server's units (see serverLength).
    static QList<std::pair<qint64, qint64>> mentionRanges(const QString& caption);
    // The UTF-8 length of the text once the server escaped it: 2 for each NUL, line feed, carriage return,
    // double quote, apostrophe, backslash and substitute byte, 1 for every other byte.
    static qint64 serverLength(QStringView text);

private:
    std::shared_ptr<MemeAPI> m_api;
    std::shared_ptr<APICredentialsStore> m_credentials;
    QString m_locale;
    Domain::AppWeb m_web;
};

} // namespace DataLayer
