#pragma once

#include "Domain/Memes/PostDetails.h"
#include "Domain/Memes/PostedMeme.h"
#include "Domain/Memes/RenderedMeme.h"
#include "Support/Async/Task.h"

namespace Domain {

// Uploads posts to the feed. Implemented by the data layer; a transport failure or the server's refusal is
// thrown unchanged.
class PostRepository {
public:
    virtual ~PostRepository() = default;
    virtual Support::Task<PostedMeme> post(RenderedMeme meme, PostDetails details) = 0;
};

} // namespace Domain
