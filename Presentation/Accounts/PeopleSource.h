#pragma once

#include "Domain/Accounts/Account.h"

#include <QString>
#include <optional>

namespace Presentation {

// Which people a people list shows, fixed when the list is made.
struct PeopleSource {
    enum class Kind { followers, following, suggestions, search, contacts, blocked };

    Kind kind = Kind::suggestions;
    // For `followers` and `following`: whose.
    std::optional<Domain::Account> account;

    static PeopleSource followers(Domain::Account of) { return {Kind::followers, std::move(of)}; }
    static PeopleSource following(Domain::Account of) { return {Kind::following, std::move(of)}; }
    static PeopleSource of(Kind kind) { return {kind, std::nullopt}; }

    // The screen's title, localized.
    QString title() const;
    // Whether a search text applies to the list.
    bool isSearchable() const;

    bool operator==(const PeopleSource&) const = default;
};

size_t qHash(const PeopleSource& source, size_t seed = 0);

} // namespace Presentation
