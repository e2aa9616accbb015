#pragma once

#include "Presentation/Chat/NewChatViewModel.h"
#include "Presentation/Feed/PeoplePickerFactory.h"

namespace Presentation {

// The people picker that the meme actions open to send a meme into chats: a fresh new-chat view model for
// every call, with an empty query and nobody picked.
class NewChatPickers final : public PeoplePickerFactory {
public:
    std::shared_ptr<NewChatViewModel> makePeoplePicker(std::shared_ptr<Domain::InboxUseCases> inbox,
                                                       SearchPeople searchPeople) const override;
};

} // namespace Presentation
