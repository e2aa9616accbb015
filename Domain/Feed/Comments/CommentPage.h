#pragma once

#include "Domain/Feed/Comments/MemeComment.h"

#include <QList>

namespace Domain {

// A page of a meme's comments, in the server's order.
struct CommentPage {
    QList<MemeComment> comments;
    // Older comments exist beyond this page.
    bool hasOlder = false;
    bool viewerHasCommented = false;

    bool operator==(const CommentPage&) const = default;
};

} // namespace Domain
