#pragma once

#include "Domain/Accounts/Account.h"
#include "Domain/Chat/InboxUseCases.h"
#include "Support/Async/Task.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace Presentation {

// The new-chat screen's view model, which doubles as the people picker for sending a meme into chats.
class NewChatViewModel;

// An optional people search: a text to the accounts that match it.
using SearchPeople = std::function<Support::Task<QList<Domain::Account>>(QString)>;

// Builds a people picker: a new NewChatViewModel for every call, starting with an empty query and nobody
// picked. The chat screens supply it; the meme actions use it to let the user choose who gets a meme.
class PeoplePickerFactory {
public:
    virtual ~PeoplePickerFactory() = default;
    // `searchPeople` may be empty.
    virtual std::shared_ptr<NewChatViewModel> makePeoplePicker(std::shared_ptr<Domain::InboxUseCases> inbox,
                                                               SearchPeople searchPeople) const = 0;
};

} // namespace Presentation
