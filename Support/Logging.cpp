/*
 * Defines the program's logging category "daduzed", used for its warnings.
 */
#include "Support/Logging.h"

Q_LOGGING_CATEGORY(lcDaduzed, "daduzed")
