#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace SampleServer {

// The sample templates' pictures, drawn with QPainter: simple scenes of our own, no outside artwork.
enum class Scene {
    sunrise, rocket, cactus, coffee, button, city, pizza, storm, chart, doors, cat, trafficLight,
};

QImage drawScene(Scene scene, QSize size);

// The sample GIFs' frames: small loops.
enum class Loop { spinningStar, bouncingBall, pulsingHeart, rainbowWave, blinkingEyes };

QList<QImage> drawLoop(Loop loop, QSize size, int frameCount);

} // namespace SampleServer
