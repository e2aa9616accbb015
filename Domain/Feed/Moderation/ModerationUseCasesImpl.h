#pragma once

#include <QString>

namespace Domain {

class ModerationUseCasesImpl {
public:
    // A note as sent with a report: at most 500 UTF-8 bytes, cut after the last whole character that fits.
    static QString clipped(QStringView text);
};

} // namespace Domain
