#pragma once

#include "Herald/Notifications/NotificationContent.h"

#include <QByteArray>
#include <QJsonObject>

namespace Herald {

// The host's file forms.
//
// A push request:
//   {"identifier": "…", "title": "…", "subtitle": "…", "body": "…", "userInfo": {…the push payload…}}
// "identifier" is required; the texts default to empty and "userInfo" to an empty object.
// Throws Support::Json::JsonError when the document does not have that shape.
NotificationRequest readPushRequest(const QByteArray& json);

// The delivered content:
//   {"identifier": "…", "title": "…", "subtitle": "…", "body": "…",
//    "attachments": [{"identifier": "meme", "file": "/absolute/path", "type": "gif"}]}
QJsonObject deliveredContentJson(const QString& identifier, const NotificationContent& content);

} // namespace Herald
