#pragma once

#include "Domain/Memes/MemeTag.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QString>

namespace Domain {

// The server's hashtags. Implemented by the data layer; both reads may fail with its error.
class TagRepository {
public:
    virtual ~TagRepository() = default;
    virtual Support::Task<QList<MemeTag>> popularTags() = 0;
    // `startingWith` is already a tag text (see SearchUseCasesImpl::tagText).
    virtual Support::Task<QList<MemeTag>> tags(QString startingWith) = 0;
};

} // namespace Domain
