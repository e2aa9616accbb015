#pragma once

#include <memory>

class QQmlEngine;

namespace DesignSystem {

class DisplaySettings;
class ImagePipeline;

// What the components of one QML engine read from their surroundings.
struct Environment {
    // The display preferences; none: a new object with the defaults (light, motion on, standard text size),
    // owned by the engine.
    DisplaySettings* settings = nullptr;
    // The pipeline of every RemoteImage the engine shows; none: ImagePipeline::shared().
    std::shared_ptr<ImagePipeline> pipeline;
};

// Makes the DesignSystem QML module available to `engine` (`import DesignSystem`): registers its types once per
// process, registers its bundled fonts, and sets the engine's environment. Call it before loading any QML that
// imports the module; calling it again replaces the environment.
void install(QQmlEngine& engine, Environment environment = {});

// The engine's display settings (made with the defaults when install was not given any).
DisplaySettings* settings(QQmlEngine& engine);
// The engine's image pipeline; ImagePipeline::shared() when none was set. `engine` may be null.
std::shared_ptr<ImagePipeline> pipeline(QQmlEngine* engine);

} // namespace DesignSystem
