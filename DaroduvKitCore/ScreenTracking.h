#pragma once

#include <QString>
#include <optional>

namespace DaroduvKitCore {

// The screen name a view type's printed name stands for: the last component, without a controller or view
// suffix ("ProfileViewController" gives "Profile"), the view type inside a hosting type's generic argument,
// and nothing for containers, system types and wrappers.
std::optional<QString> screenName(const QString& typeName);

namespace ScreenTypeNames {
// The first generic argument of "A<B, C>" (recursively for nested generics), its last component; none.
std::optional<QString> genericArgument(const QString& typeName);
// The last length-prefixed identifier of a mangled runtime name; none.
std::optional<QString> lastMangledIdentifier(const QString& mangled);
} // namespace ScreenTypeNames

} // namespace DaroduvKitCore

#include <functional>

namespace DaroduvKitCore {

// Automatic screen tracking: views that name no screen of their own report their type name here once
// installed; the derived screen name goes to the callback. Main thread. Installing again replaces the callback.
using ScreenCallback = std::function<void(const QString& screenName)>;
void installAutomaticScreenTracking(ScreenCallback callback);
bool isAutomaticScreenTrackingInstalled();
// Hands the screen name of a view type that appeared to the installed callback; nothing without one.
void reportAppearedView(const QString& typeName);

} // namespace DaroduvKitCore
