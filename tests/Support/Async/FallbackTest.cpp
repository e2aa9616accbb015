/*
 * Tests valueOr and ignoringFailure. An ordinary Error becomes the fallback value, or is
 * swallowed, while CancellationError still propagates to the awaiter.
 */
#include "Support/Async/Fallback.h"
#include "Support/Kit/Gate.h"
#include "Support/Kit/RunSync.h"

#include <gtest/gtest.h>

namespace Support {

TEST(Fallback, ValueOrGivesTheFallbackForFailuresButPassesCancellationOn)
{
    TestKit::Gate<int> answered;
    // The fallback is an empty optional; a real answer of 3 passes through unchanged.
    auto pending = valueOr(answered.wait(), std::optional<int>());
    answered.open(3);
    EXPECT_EQ(TestKit::runSync(std::move(pending)), 3);

    TestKit::Gate<int> failed;
    auto failing = valueOr(failed.wait(), -1);
    // Any Error other than cancellation yields the fallback, here -1.
    failed.fail(Error(QStringLiteral("offline")));
    EXPECT_EQ(TestKit::runSync(std::move(failing)), -1);

    TestKit::Gate<int> cancelled;
    auto cancelling = valueOr(cancelled.wait(), -1);
    cancelled.fail(CancellationError());
    // Cancellation is not replaced by the fallback.
    EXPECT_THROW(TestKit::runSync(std::move(cancelling)), CancellationError);
}

TEST(Fallback, IgnoringFailureStillEndsOnCancellation)
{
    TestKit::Gate<void> failed;
    auto failing = ignoringFailure(failed.wait());
    failed.fail(Error(QStringLiteral("offline")));
    EXPECT_NO_THROW(TestKit::runSync(std::move(failing)));

    TestKit::Gate<void> cancelled;
    auto cancelling = ignoringFailure(cancelled.wait());
    cancelled.fail(CancellationError());
    EXPECT_THROW(TestKit::runSync(std::move(cancelling)), CancellationError);
}

} // namespace Support
