#pragma once

#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickItem;

namespace Parlor {

// How much room the Messages app gives the extension.
enum class PresentationStyle { compact, expanded };

// The conversation the extension was opened in.
class Conversation {
public:
    // Called once with no error when the attachment is in, else with the failure. May run on any thread.
    using Completion = std::function<void(std::exception_ptr error)>;

    virtual ~Conversation() = default;

    // Puts a copy of the file into the conversation. Returns at once; the work goes on elsewhere.
    virtual void insertAttachment(QUrl file, std::optional<QString> alternateFilename, Completion completion) = 0;
};

// What the Messages app gives an extension's controller: the active conversation, the presentation style and
// the pane the extension draws in. Used on the main thread; it outlives the controller it hosts.
class MessagesAppHost {
public:
    virtual ~MessagesAppHost() = default;

    // None while no conversation is open.
    virtual std::shared_ptr<Conversation> activeConversation() = 0;
    virtual PresentationStyle presentationStyle() const = 0;
    // Asks for a style; the host answers later through the controller's didTransitionToPresentationStyle.
    virtual void requestPresentationStyle(PresentationStyle style) = 0;

    // The engine of the extension's views, with the DesignSystem and Parlor views installed.
    virtual QQmlEngine& engine() = 0;
    // The extension's pane: the controller's root view fills it.
    virtual QQuickItem* view() = 0;
};

} // namespace Parlor
