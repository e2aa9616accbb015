/*
 * Tests LoadState, a value that is loading, empty, failed or ready, where only ready holds a
 * payload. It also tests equality, which compares both the kind and the payload, and loadKindName,
 * which maps each kind to its name.
 */
#include "Presentation/Common/LoadState.h"

#include <QStringList>
#include <gtest/gtest.h>

using Presentation::LoadKind;
using Presentation::LoadState;

TEST(LoadState, OnlyReadyCarriesAValue)
{
    EXPECT_EQ(LoadState<QStringList>::ready({"a"}).value(), std::optional<QStringList>(QStringList{"a"}));
    for (const auto& state : {LoadState<QStringList>::loading(), LoadState<QStringList>::empty(),
                              LoadState<QStringList>::failed()}) {
        // The kind's name goes into the failure message so a broken case says which state it was.
        EXPECT_FALSE(state.value().has_value()) << Presentation::loadKindName(state.kind()).toStdString();
        EXPECT_FALSE(state.isReady());
    }
}

TEST(LoadState, EqualityComparesCaseAndPayload)
{
    using State = LoadState<QStringList>;
    EXPECT_EQ(State::ready({"a"}), State::ready({"a"}));
    EXPECT_NE(State::ready({"a"}), State::ready({"b"}));
    // Ready with an empty list differs from the empty state, so "nothing found" has to be chosen
    // on purpose.
    EXPECT_NE(State::ready({}), State::empty());
    EXPECT_NE(State::loading(), State::empty());
    EXPECT_EQ(State::failed(), State::failed());
}

TEST(LoadState, KindNamesAreTheCaseNames)
{
    const std::pair<LoadKind, const char*> cases[] = {
        {LoadKind::ready, "ready"}, {LoadKind::loading, "loading"}, {LoadKind::empty, "empty"}, {LoadKind::failed, "failed"}};
    for (const auto& [kind, name] : cases)
        EXPECT_EQ(Presentation::loadKindName(kind), QString::fromLatin1(name));
}
