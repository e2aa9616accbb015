#pragma once

#include "Support/Async/Task.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

class QQuickItem;
class QQuickWindow;

namespace Presentation {
class MessagesComposerViewModel;
}

namespace Parlor {

class MessagesHost;

// Drives the extension's real screens through their items, as a user would: picks the kind, types the search,
// taps the N-th template, types the captions, optionally taps a colour, and sends; saves a screenshot of each
// screen. Used by parlor-host --autopilot, so the whole road runs unattended.
class Autopilot {
public:
    struct Script {
        // "memes" or "gifs"; none keeps the composer's kind.
        std::optional<QString> kind;
        QString search;
        // 1 for the first template of the grid.
        int pick = 1;
        QStringList captions;
        // A palette swatch for the first caption line.
        std::optional<int> swatch;
        // Where screenshots go; none takes none.
        std::optional<QString> screenshots;
        std::chrono::milliseconds stepLimit{30000};
    };

    // The outcome: the inserted file on success, else the step that failed and why.
    struct Outcome {
        std::optional<QString> inserted;
        QString failure;
        QStringList screenshots;
    };

    Autopilot(MessagesHost& host, Presentation::MessagesComposerViewModel& composer, Script script);

    Support::Task<Outcome> run();

    // An item of the window by objectName, searched through the visual tree (popups included); none when absent.
    static QQuickItem* find(QQuickWindow* window, const QString& name);

private:
    class Failed;

    Support::Task<void> waitFor(QString what, std::function<bool()> condition);
    Support::Task<void> settle();
    void click(QQuickItem* item);
    void type(QQuickItem* field, const QString& text);
    QQuickItem* require(const QString& name);
    void screenshot(const QString& name);
    QQuickItem* templateCell(int index);

    MessagesHost& m_host;
    QPointer<Presentation::MessagesComposerViewModel> m_composer;
    Script m_script;
    QStringList m_shots;
};

} // namespace Parlor
