#pragma once

#include <QString>

namespace Platform {

// The on-demand libraries: the system's FFmpeg work (video export, sound mixing, video measuring) and its MP4
// writer, each a shared library of its own, loaded the first time a program needs it. A program that never
// touches video does not load FFmpeg, x264 and the hundred libraries they link at start. Each is loaded once per
// process, never unloaded; safe from any thread.
namespace MediaLibrary {

// The libraries' file names: the media library (FFmpeg) and the MP4 writer's (x264 and swscale only).
inline constexpr const char* fileName = "libdaduzed-media.so";
inline constexpr const char* mp4FileName = "libdaduzed-mp4.so";

// The exported function `name` of the library `library` (one of the file names above), or null when the library
// or the function cannot be found; `failure` (optional) then says why. The library is looked for in the installed
// program's library folder (../lib/daduzed beside the program), then the way the dynamic loader looks for the
// program's own libraries (the build tree's library folder for a program that is not installed).
void* function(const char* library, const char* name, QString* failure = nullptr);

} // namespace MediaLibrary

} // namespace Platform
