#pragma once

#include <QString>

namespace Platform {

// The media library: the system's FFmpeg work (video export, sound mixing, video measuring) in a shared library
// of its own, loaded the first time a program needs it. A program that never touches video does not load FFmpeg
// and the hundred libraries it links at start. Loaded once per process, never unloaded; safe from any thread.
namespace MediaLibrary {

// The library's file name.
inline constexpr const char* fileName = "libdaduzed-media.so";

// The exported function `name`, or null when the library or the function cannot be found; `failure` (optional)
// then says why. The library is looked for in the installed program's library folder (../lib/daduzed beside
// the program), then the way the dynamic loader looks for the program's own libraries (the build tree's library
// folder for a program that is not installed).
void* function(const char* name, QString* failure = nullptr);

} // namespace MediaLibrary

} // namespace Platform
