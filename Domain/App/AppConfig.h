#pragma once

#include <QList>
#include <optional>

namespace Domain {

// The app's main tabs, with the integers the remote configuration uses.
enum class AppTab { feed = 0, inbox = 1, create = 2, profile = 3, notifications = 4 };

int rawValue(AppTab tab);
std::optional<AppTab> appTab(qint64 rawValue);
const QList<AppTab>& allAppTabs();

// The start tab and the feature switches that can be set remotely, with their built-in defaults.
struct AppConfig {
    AppTab startTab = AppTab::create;
    bool onboardingEnabled = true;
    bool showsReviewPrompt = true;
    bool templateSorts = false;
    bool leaderboardLongRanges = false;
    bool leaderboardPoints = false;
    bool dadarudoShop = false;
    bool profileSorts = false;
    bool chatReactions = false;
    bool dailyTopics = false;
    bool memeJail = false;
    bool memeAwards = false;
    bool memeIdeas = false;

    static AppConfig defaults() { return AppConfig(); }

    bool operator==(const AppConfig&) const = default;
};

} // namespace Domain
