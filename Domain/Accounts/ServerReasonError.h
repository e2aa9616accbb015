#pragma once

#include "Support/Errors.h"

namespace Domain {

// A failure that may carry the server's own refusal text in `serverReason()`. Every feature error derives from
// Support::Error, which answers it; the data layer's API error gives the server's message. Screens show an
// AccountError (or AdminError) in their own words first, then a present server reason unchanged, else their
// own fixed text.
using ServerReasonError = Support::Error;

} // namespace Domain
