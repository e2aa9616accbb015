/*
 * Races a metadata operation against a time limit. runWithin spawns two detached tasks that share
 * one completion, and each holds the other's cancel source: whichever finishes first resolves the
 * answer and cancels the other. answerOrNone turns a failed or cancelled HTTP exchange into none.
 */
#include "DataLayer/LinkPreviews/LinkMetadataFetching.h"

#include "Support/Async/Completion.h"
#include "Support/Async/Spawn.h"

namespace DataLayer {

namespace {

using MetadataAnswer = std::optional<FetchedLinkMetadata>;

Support::Task<void> answerWithOperation(LinkMetadataOperation operation, Support::CancelToken token,
                                        Support::Completion<MetadataAnswer> answer, Support::CancelSource timer)
{
    // Stays none when the operation throws, so the answer is still resolved and the timer
    // cancelled instead of waiting for the limit.
    MetadataAnswer found;
    try {
        found = co_await operation(token);
    } catch (...) {
        // a fetcher that fails after all gives nothing
    }
    answer.resolve(found);
    timer.cancel(); // the limit no longer matters
}

Support::Task<void> answerAtLimit(Support::Duration limit, std::shared_ptr<Support::Sleeper> sleeper,
                                  Support::CancelToken timerToken, Support::Completion<MetadataAnswer> answer,
                                  Support::CancelSource operation)
{
    try {
        // Cancelling the timer token, done by answerWithOperation once it resolves, makes this
        // sleep throw CancellationError.
        co_await sleeper->sleep(limit, timerToken);
    } catch (const Support::CancellationError&) {
        co_return; // the operation answered first
    }
    // If the operation later resolves too, the completion drops that answer. Example: with a 3 s
    // limit and an operation that would answer at 5 s, the caller gets none at 3 s.
    answer.resolve(MetadataAnswer());
    operation.cancel();
}

} // namespace

Support::Task<std::optional<Platform::HttpResponse>> answerOrNone(std::shared_ptr<Platform::Http> http,
                                                                  Platform::HttpRequest request, Support::CancelToken token)
{
    // Only Support::Error and CancellationError become none; any other exception still leaves this
    // task.
    try {
        Platform::HttpResponse response = co_await http->send(std::move(request), token);
        co_return response;
    } catch (const Support::Error&) {
    } catch (const Support::CancellationError&) {
    }
    co_return std::nullopt;
}

Support::Task<std::optional<FetchedLinkMetadata>> runWithin(Support::Duration limit, LinkMetadataOperation operation,
                                                            std::shared_ptr<Support::Sleeper> sleeper)
{
    // The first answer wins; the other is dropped by the completion.
    Support::Completion<MetadataAnswer> answer;
    Support::CancelSource operationSource;
    Support::CancelSource timerSource;
    // The caller's only link to both tasks is the completion it awaits, so the operation's token
    // is cancelled only by the timer.
    Support::spawn(answerAtLimit(limit, sleeper, timerSource.token(), answer, operationSource));
    Support::spawn(answerWithOperation(std::move(operation), operationSource.token(), answer, timerSource));
    co_return co_await answer;
}

} // namespace DataLayer
