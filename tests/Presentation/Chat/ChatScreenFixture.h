/*
 * Sets up a chat screen view model over fake chat use cases and live updates that share one test
 * clock, so tests can hold, release or fail each fake reply and then read what the screen shows.
 * The constructor builds a screen for each test. make rebuilds the screen, and appear runs its
 * appearing to completion. shownIds turns the message list into short strings that tests compare
 * whole, and changes records every thread the screen reports to its owner.
 */
#pragma once

#include "Presentation/Chat/ChatScreenViewModel.h"

#include "Support/Kit/RunSync.h"
#include "Support/Kit/TestClock.h"
#include "tests/Presentation/Chat/FakeChatServices.h"

#include <gtest/gtest.h>

namespace ChatFakes {

// A chat screen over the fakes; the viewer is account 7 with a token, nothing cached, empty pages.
class ChatScreenFixture : public ::testing::Test {
protected:
    // The viewer reply carries an access token so a test can check that the token never reaches
    // the screen. The live stream is off unless a test turns it on.
    ChatScreenFixture()
    {
        Domain::Account viewer = person(QStringLiteral("7"), QStringLiteral("me"));
        viewer.accessToken = QStringLiteral("secret-token");
        chats->viewerReply.value = viewer;
        live->streams = false;
        make(thread());
    }

    // Replaces the screen with a new one over the same fakes and clock, so replies already set on
    // the fakes stay in force. The one clock fills both of the screen's clock slots, and the
    // change callback is bound again to the new screen.
    void make(Domain::ChatThread shown, bool reactionsEnabled = true)
    {
        model = std::make_unique<Presentation::ChatScreenViewModel>(std::move(shown), chats, live, reactionsEnabled,
                                                                    clock, clock);
        model->setOnChange([this](const Domain::ChatThread& changed) { changes.append(changed); });
    }

    void appear() { TestKit::runSync(model->onAppear()); }

    // "12", "local-…~" for a message on its way, "…!" for a failed one.
    QStringList shownIds() const
    {
        QStringList ids;
        for (const Domain::ChatMessage& item : model->messages()) {
            QString id = item.id.startsWith(u"local-") ? QStringLiteral("local") : item.id;
            if (item.state == Domain::ChatMessage::State::sending)
                id += u'~';
            if (item.state == Domain::ChatMessage::State::failed)
                id += u'!';
            ids.append(id);
        }
        return ids;
    }

    // Authored by account 8 by default, which is not the viewer, so these count as messages from
    // someone else.
    static QList<Domain::ChatMessage> messages(const QStringList& ids, const QString& authorId = QStringLiteral("8"))
    {
        QList<Domain::ChatMessage> result;
        for (const QString& id : ids)
            result.append(message(id, authorId, QStringLiteral("text ") + id));
        return result;
    }

    std::shared_ptr<TestKit::TestClock> clock = std::make_shared<TestKit::TestClock>();
    std::shared_ptr<FakeChatUseCases> chats = std::make_shared<FakeChatUseCases>();
    std::shared_ptr<FakeChatLiveUpdates> live = std::make_shared<FakeChatLiveUpdates>();
    std::unique_ptr<Presentation::ChatScreenViewModel> model;
    QList<Domain::ChatThread> changes;
};

} // namespace ChatFakes
