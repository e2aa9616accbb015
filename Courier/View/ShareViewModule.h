#pragma once

#include <QUrl>

class QQmlEngine;

namespace Courier {

// Makes the Courier QML module (and the design system it builds on) available to `engine`.
void installShareView(QQmlEngine& engine);

// The share sheet's QML: a ShareView with a required `model`.
QUrl shareViewUrl();

} // namespace Courier
