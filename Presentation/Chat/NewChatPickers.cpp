/*
 * Builds a fresh new-chat view model for each call, moving the given inbox and wider search into
 * it.
 */
#include "Presentation/Chat/NewChatPickers.h"

namespace Presentation {

std::shared_ptr<NewChatViewModel> NewChatPickers::makePeoplePicker(std::shared_ptr<Domain::InboxUseCases> inbox,
                                                                   SearchPeople searchPeople) const
{
    return std::make_shared<NewChatViewModel>(std::move(inbox), std::move(searchPeople));
}

} // namespace Presentation
