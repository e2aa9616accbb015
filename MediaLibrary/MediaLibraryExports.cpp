// What the media library exports; everything else in it stays hidden, so that its copies of shared code never
// stand in for the program's.
#include "DataLayer/Creation/MediaProbe.h"
#include "Rendering/Video/MediaInput.h"
#include "Rendering/Video/MediaLibraryTable.h"
#include "Rendering/Video/SoundtrackComposition.h"
#include "Rendering/Video/VideoOverlay.h"
#include "Rendering/Video/VideoPreview.h"

#define DADUZED_MEDIA_EXPORT extern "C" __attribute__((visibility("default")))

DADUZED_MEDIA_EXPORT const Rendering::MediaLibraryTable* daduzedRenderingMedia()
{
    static const Rendering::MediaLibraryTable table = [] {
        Rendering::quietMediaLibrary();
        return Rendering::MediaLibraryTable{Rendering::overlayVideo, Rendering::writeVideoPreview,
                                            Rendering::addSoundtrack};
    }();
    return &table;
}

DADUZED_MEDIA_EXPORT void daduzedMeasureVideo(const QString& path, DataLayer::MediaProbe::Video& result)
{
    Rendering::quietMediaLibrary();
    result = DataLayer::MediaProbe::measureVideo(path);
}
