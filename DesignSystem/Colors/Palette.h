#pragma once

#include "DesignSystem/Colors/DynamicColor.h"

#include <QList>
#include <QString>

namespace DesignSystem::Palette {

// The named colours of every screen. Each is made once, on first use from any thread, and shared afterwards.
const DynamicColor& accent();
const DynamicColor& onAccent();
const DynamicColor& funGrape();
const DynamicColor& funPink();
const DynamicColor& funSun();
const DynamicColor& funOrange();
const DynamicColor& funGrapeText();
const DynamicColor& funInk();
const DynamicColor& background();
const DynamicColor& surface();
const DynamicColor& separator();
const DynamicColor& textPrimary();
const DynamicColor& textSecondary();
const DynamicColor& danger();
const DynamicColor& dangerBackground();
const DynamicColor& skeleton();

struct Entry {
    QString name;
    const DynamicColor& (*colour)();
};

// Every named colour with its name, in the order above (the QML palette is built from it).
const QList<Entry>& all();

} // namespace DesignSystem::Palette
