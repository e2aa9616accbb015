// The old app's keyed archives: its archived session and its archived drafts (binary or XML property lists).
#include "FuzzTarget.h"

#include "DataLayer/Archive/LegacySessionReader.h"
#include "DataLayer/Creation/LegacyDraftReader.h"

#include <QFileInfo>

DADUZED_FUZZ_TARGET(keyed_archive)
{
    // Both never fail: whatever is wrong with an archive gives no session and no drafts.
    (void)DataLayer::LegacySessionReader::session(Fuzz::bytes(data, size));
    const QString archive = Fuzz::scratchFile(data, size, DataLayer::LegacyDraftReader::archiveName);
    (void)DataLayer::LegacyDraftReader(QFileInfo(archive).absolutePath()).drafts();
    return 0;
}
