/*
 * Runs a scripted pass through the extension's screens by finding QML items by objectName in the
 * host window, scrolling them into view and sending them synthetic clicks and key presses through
 * QTest. run is one coroutine that alternates those actions with waitFor polls on the composer
 * view model and the host state, each poll bounded by the script's step limit, and with settle
 * pauses that let the scene catch up. Any step that cannot proceed throws, and run catches it
 * once, turning it into the outcome's failure text after a last screenshot. Screenshots are taken
 * in both colour schemes and collected in m_shots, which run copies into the outcome.
 */
#include "Parlor/Host/Autopilot.h"

#include "DesignSystem/DesignSystemModule.h"
#include "DesignSystem/Quick/DisplaySettings.h"
#include "Parlor/Host/MessagesHost.h"
#include "Presentation/Creation/MessagesComposerViewModel.h"
#include "Support/Async/Clock.h"
#include "Support/Errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cstdio>

namespace Parlor {

// The exception every step throws; being a Support::Error, run's first catch turns its message
// into the outcome's failure.
class Autopilot::Failed : public Support::Error {
public:
    using Support::Error::Error;
};

namespace {

// Flushes after each line so every line shows at once, even when standard output is a pipe and the
// process ends soon after.
void say(const QString& line)
{
    std::printf("autopilot: %s\n", qPrintable(line));
    std::fflush(stdout);
}

// Depth-first in child order, the item itself before its children, so with duplicate names the
// first one in tree order wins.
QQuickItem* findIn(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findIn(child, name))
            return found;
    }
    return nullptr;
}

// Types `text` into the window's focused item, one key press per character (surrogate pairs together).
void typeText(QWindow* window, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate followed by another unit takes both, so a character such as an emoji
        // goes out as one key event with two-unit text; a lone high surrogate at the end goes
        // alone.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, length);
        const QChar first = character.front();
        // ASCII letters and digits map to their uppercase key code ('a' gives Qt::Key_A, whose
        // value is 'A'), a space to Key_Space, anything else to Key_unknown; the event's text
        // still carries the character itself.
        const auto key = first.unicode() < 128 && first.isLetterOrNumber() ? Qt::Key(first.toUpper().unicode())
                       : first == u' '                                   ? Qt::Key_Space
                                                                          : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, window, key, character, Qt::NoModifier);
        // Skips the second unit of a pair; with the loop's ++i, i advances by `length` in all.
        i += length - 1;
    }
}

// Only visibility, a window and a non-zero size: whether the item lies inside the window is
// checked separately by click.
bool shows(QQuickItem* item)
{
    return item && item->isVisible() && item->window() && item->width() > 0 && item->height() > 0;
}

} // namespace

Autopilot::Autopilot(MessagesHost& host, Presentation::MessagesComposerViewModel& composer, Script script)
    : m_host(host), m_composer(&composer), m_script(std::move(script))
{
}

QQuickItem* Autopilot::find(QQuickWindow* window, const QString& name)
{
    // A null window gives null rather than failing; require turns a null into a failure.
    return window ? findIn(window->contentItem(), name) : nullptr;
}

QQuickItem* Autopilot::require(const QString& name)
{
    // Looks in the host's current window on every call, so items created by a later screen are
    // found.
    QQuickItem* item = find(m_host.window(), name);
    if (!item)
        throw Failed(QStringLiteral("no item named %1").arg(name));
    return item;
}

// The condition is checked before any sleep, so an already true one returns at once; otherwise it
// is polled every 40 ms until the elapsed time passes stepLimit (30 s by default), so a wait can
// last up to one poll longer. `what` and `condition` are taken by value, so they live in the
// coroutine frame across suspensions.
Support::Task<void> Autopilot::waitFor(QString what, std::function<bool()> condition)
{
    Support::SystemSleeper sleeper;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (std::chrono::milliseconds(elapsed.elapsed()) > m_script.stepLimit)
            throw Failed(QStringLiteral("gave up waiting for %1").arg(what));
        co_await sleeper.sleep(std::chrono::milliseconds(40));
    }
}

// Lets bindings, layout and painting catch up before the next step or a screenshot.
Support::Task<void> Autopilot::settle()
{
    // A fixed 250 ms with no condition; run chains two of them where it wants longer.
    Support::SystemSleeper sleeper;
    co_await sleeper.sleep(std::chrono::milliseconds(250));
}

// Scrolls every flickable around `item` until the item is in view.
static void reveal(QQuickItem* item)
{
    // Starts at the parent and walks to the root; any ancestor with both contentX and contentItem
    // properties is scrolled by the smallest amount that brings the item inside it, nearest
    // scroller first.
    for (QQuickItem* scroller = item ? item->parentItem() : nullptr; scroller; scroller = scroller->parentItem()) {
        if (!scroller->property("contentX").isValid() || !scroller->property("contentItem").isValid())
            continue;
        const QRectF shown(QPointF(0, 0), scroller->size());
        const QRectF place = item->mapRectToItem(scroller, QRectF(QPointF(0, 0), item->size()));
        double dx = 0;
        double dy = 0;
        // The far edge wins: in a 100-wide view an item spanning 80..130 gives dx = 30, so it ends
        // at 100; an item wider than the view gets only its right edge shown.
        if (place.right() > shown.right())
            dx = place.right() - shown.right();
        else if (place.left() < 0)
            dx = place.left();
        if (place.bottom() > shown.bottom())
            dy = place.bottom() - shown.bottom();
        else if (place.top() < 0)
            dy = place.top();
        if (dx != 0)
            scroller->setProperty("contentX", scroller->property("contentX").toDouble() + dx);
        if (dy != 0)
            scroller->setProperty("contentY", scroller->property("contentY").toDouble() + dy);
    }
}

// Reveals first, so an item scrolled out of view can still be clicked; the centre must then lie
// within the window, since a click outside it would reach nothing.
void Autopilot::click(QQuickItem* item)
{
    reveal(item);
    if (!shows(item))
        throw Failed(QStringLiteral("%1 is not on screen").arg(item ? item->objectName() : QStringLiteral("an item")));
    // The centre in scene coordinates, which the click uses as window coordinates.
    const QPointF center = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(QPointF(0, 0), item->window()->size()).contains(center))
        throw Failed(QStringLiteral("%1 is outside the window").arg(item->objectName()));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, center.toPoint());
}

void Autopilot::type(QQuickItem* field, const QString& text)
{
    click(field);
    // typeText sends keys to the window's focused item, so the field is made that item whether or
    // not the click gave it focus.
    field->forceActiveFocus();
    typeText(field->window(), text);
}

// Does nothing without a screenshot folder or a window. Each name yields two files, for example
// 1-grid-light.png and 1-grid-dark.png; only saves that succeed are recorded and announced.
void Autopilot::screenshot(const QString& name)
{
    if (!m_script.screenshots || !m_host.window())
        return;
    QDir().mkpath(*m_script.screenshots);
    // Each screen in the light and the dark appearance.
    DesignSystem::DisplaySettings* display = DesignSystem::settings(m_host.engine());
    const auto previous = display->colorScheme();
    for (const auto scheme : {DesignSystem::DisplaySettings::Light, DesignSystem::DisplaySettings::Dark}) {
        display->setColorScheme(scheme);
        // Processes events for 50 ms so the new scheme's bindings and painting apply before the
        // grab.
        QTest::qWait(50);
        const QString suffix = scheme == DesignSystem::DisplaySettings::Dark ? QStringLiteral("-dark.png")
                                                                             : QStringLiteral("-light.png");
        const QString path = QDir(*m_script.screenshots).filePath(name + suffix);
        if (m_host.window()->grabWindow().save(path)) {
            m_shots.append(path);
            say(QStringLiteral("screenshot %1").arg(path));
        }
    }
    // Restores the scheme the run had, so later steps and screenshots start from it.
    display->setColorScheme(previous);
}

// Scrolls the grid to the index, then scans the content item's direct children for a cell whose
// templateIndex matches and whose isTile is false, returning its messages-template item; null
// while no such cell exists yet, which run's waitFor retries.
QQuickItem* Autopilot::templateCell(int index)
{
    QQuickItem* grid = require(QStringLiteral("messages-templates"));
    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 2 /* Contain */));
    const auto* content = grid->property("contentItem").value<QQuickItem*>();
    if (!content)
        return nullptr;
    const QList<QQuickItem*> cells = content->childItems();
    for (QQuickItem* cell : cells) {
        if (cell->property("templateIndex").toInt() == index && !cell->property("isTile").toBool())
            return findIn(cell, QStringLiteral("messages-template"));
    }
    return nullptr;
}

Support::Task<Autopilot::Outcome> Autopilot::run()
{
    Outcome outcome;
    // Every wait is made first and awaited after: GCC 12 mishandles lambdas and temporaries inside co_await.
    try {
        auto* composer = m_composer.data();
        // The QPointer is null once the composer has been destroyed.
        if (!composer)
            throw Failed(QStringLiteral("no composer"));

        const auto gridShows = [composer] { return composer->stateKindName() == QStringLiteral("ready"); };
        auto waiting = waitFor(QStringLiteral("the template grid"), gridShows);
        co_await waiting;
        auto pause = settle();
        co_await pause;
        screenshot(QStringLiteral("1-grid"));

        // Counts stateChanged signals from here on, so the search wait needs a fresh answer and
        // does not accept the ready state from before the change.
        int answers = 0;
        // Disconnects when the run ends, however it ends.
        QObject listening;
        QObject::connect(composer, &Presentation::MessagesComposerViewModel::stateChanged, &listening,
                         [&answers] { ++answers; });
        // Clicks only when the kind differs: --kind gifs while memes show clicks
        // messages-kind-gifs.
        if (m_script.kind && *m_script.kind != composer->kindName())
            click(require(QStringLiteral("messages-kind-") + *m_script.kind));
        if (!m_script.search.isEmpty())
            type(require(QStringLiteral("messages-search")), m_script.search);
        // With neither a kind nor a search there is nothing to wait for, and the ready grid from
        // the first wait stands.
        if (m_script.kind || !m_script.search.isEmpty()) {
            // The grid loads 0.35 s after the last change; wait for that answer.
            const auto answered = [&answers, composer] {
                return answers > 0 && composer->stateKindName() != QStringLiteral("loading");
            };
            auto searching = waitFor(QStringLiteral("the search results"), answered);
            co_await searching;
            auto shown = settle();
            co_await shown;
            screenshot(QStringLiteral("2-search"));
            // Any settled state other than "ready" counts as no results.
            if (composer->stateKindName() != QStringLiteral("ready"))
                throw Failed(QStringLiteral("the search found nothing"));
        }

        // pick counts from 1 and values below 1 become the first: pick 3 gives index 2, pick 0
        // gives index 0.
        const int index = std::max(m_script.pick, 1) - 1;
        if (index >= composer->templatesForView().size())
            throw Failed(QStringLiteral("the grid has no template number %1").arg(index + 1));
        QQuickItem* cell = nullptr;
        // Fetches the cell afresh on each poll, keeping the last one found in `cell` for the click
        // that follows.
        const auto cellShows = [this, &cell, index] {
            cell = templateCell(index);
            return shows(cell);
        };
        auto scrolling = waitFor(QStringLiteral("template number %1").arg(index + 1), cellShows);
        co_await scrolling;
        click(cell);

        // Ends as soon as nothing is chosen or the preparation has finished; the check below then
        // tells success from failure.
        const auto prepared = [composer] { return !composer->chosen() || !composer->isPreparing(); };
        auto preparing = waitFor(QStringLiteral("the caption screen"), prepared);
        co_await preparing;
        if (!composer->chosen())
            throw Failed(QStringLiteral("the template did not open: %1").arg(composer->failure().value_or(QString())));
        auto arrived = settle();
        co_await arrived;

        // Types only lines that exist both in the template and in the script: two lines and three
        // captions types two.
        const int lines = int(composer->captions().size());
        for (int line = 0; line < lines && line < m_script.captions.size(); ++line)
            type(require(QStringLiteral("messages-caption-%1").arg(line)), m_script.captions[line]);
        if (m_script.swatch) {
            click(require(QStringLiteral("messages-caption-0")));
            auto selected = settle();
            co_await selected;
            click(require(QStringLiteral("messages-swatch-%1").arg(*m_script.swatch)));
        }
        const auto pictureLoaded = [this] {
            QQuickItem* picture = find(m_host.window(), QStringLiteral("messages-preview-picture"));
            return picture && picture->property("phase").toInt() != 0;
        };
        auto loading = waitFor(QStringLiteral("the picture of the preview"), pictureLoaded);
        co_await loading;
        auto typed = settle();
        co_await typed;
        screenshot(QStringLiteral("3-captions"));

        // The count before sending, so success means a new entry and not an older one.
        const qsizetype before = m_host.state().attachments().size();
        click(require(QStringLiteral("messages-send")));
        // Stops either on a new attachment or on a reported failure once rendering has stopped;
        // the check below decides which happened.
        const auto sent = [this, before, composer] {
            return m_host.state().attachments().size() > before
                || (composer->failure().has_value() && !composer->isRendering());
        };
        auto sending = waitFor(QStringLiteral("the meme in the conversation"), sent);
        co_await sending;
        if (m_host.state().attachments().size() <= before)
            throw Failed(QStringLiteral("the meme was not sent: %1").arg(composer->failure().value_or(QString())));
        // The newest entry is this one, since the state appends attachments in arrival order.
        outcome.inserted = m_host.state().attachments().constLast().toLocalFile();
        auto listed = settle();
        co_await listed;
        // A second settle, 500 ms in all, before the conversation screenshot.
        auto drawn = settle();
        co_await drawn;
        screenshot(QStringLiteral("4-conversation"));
        say(QStringLiteral("inserted %1").arg(*outcome.inserted));
    } catch (const Support::Error& failure) {
        outcome.failure = failure.message();
    } catch (const std::exception& failure) {
        outcome.failure = QString::fromUtf8(failure.what());
    }
    // Any failure, from any step, also records the screen as it was left.
    if (!outcome.failure.isEmpty()) {
        say(QStringLiteral("failed: %1").arg(outcome.failure));
        screenshot(QStringLiteral("failure"));
    }
    // Includes the failure screenshots, taken after each success.
    outcome.screenshots = m_shots;
    co_return outcome;
}

} // namespace Parlor
