#pragma once

#include "Domain/Accounts/AuthUseCases.h"
#include "Presentation/Accounts/AccountEvents.h"
#include "Presentation/Accounts/AppleSignInProvider.h"
#include "Support/Async/Cancellation.h"
#include "Support/Async/Clock.h"
#include "Support/Async/Task.h"

#include <QObject>
#include <QVariant>
#include <memory>
#include <optional>

namespace Presentation {

// The whole sign-in flow: the first choice, sign-in, sign-up, password reset, username lookup and, for a new
// Apple user, picking a username. Confined to the main thread.
//
// The password is write-only from QML (`setPassword`): it never becomes a property, and the signed-in account
// is kept without its access token.
class SignInViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString step READ stepName NOTIFY stepChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool agreedToTerms READ agreedToTerms WRITE setAgreedToTerms NOTIFY agreedToTermsChanged)
    Q_PROPERTY(QString usernameCheck READ usernameCheckName NOTIFY usernameCheckChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(QVariant error READ errorForView WRITE setErrorForView NOTIFY errorChanged)
    Q_PROPERTY(bool resetSent READ resetSent NOTIFY resetSentChanged)
    Q_PROPERTY(QVariant foundUsername READ foundUsernameForView NOTIFY foundUsernameChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY signedInChanged)
    Q_PROPERTY(bool needsTerms READ needsTerms NOTIFY needsTermsChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    Q_PROPERTY(bool offersApple READ offersApple CONSTANT)

public:
    struct Step {
        enum class Kind { choose, signIn, signUp, forgot, forgotUsername, pickUsername };
        Kind kind = Kind::choose;
        // For `pickUsername`: what the system's Apple sign-in delivered, and the address of the new account.
        std::optional<Domain::AppleSignIn> apple;
        QString appleEmail;

        static Step of(Kind kind) { return Step{kind, std::nullopt, {}}; }
        static Step pickUsername(Domain::AppleSignIn apple, QString email)
        {
            return Step{Kind::pickUsername, std::move(apple), std::move(email)};
        }
        bool operator==(const Step&) const = default;
    };

    enum class UsernameCheck { none, checking, available, taken, invalid };

    SignInViewModel(std::shared_ptr<Domain::AuthUseCases> auth, AccountEvents* events,
                    std::shared_ptr<AppleSignInProvider> apple, std::shared_ptr<Support::Sleeper> sleeper,
                    Support::Duration checkDelay, QObject* parent = nullptr);
    ~SignInViewModel() override;

    const Step& step() const { return m_step; }
    // Sets the step as is; `go` is the navigation that also clears the step's transient state.
    void setStep(const Step& step);
    QString username() const { return m_username; }
    void setUsername(const QString& username);
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    Q_INVOKABLE void setPassword(const QString& password);
    bool agreedToTerms() const { return m_agreedToTerms; }
    void setAgreedToTerms(bool agreed);
    UsernameCheck usernameCheck() const { return m_usernameCheck; }
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString>& error() const { return m_error; }
    void setError(const std::optional<QString>& error);
    bool resetSent() const { return m_resetSent; }
    const std::optional<QString>& foundUsername() const { return m_foundUsername; }
    // Without its access token.
    const std::optional<Domain::Account>& signedIn() const { return m_signedIn; }
    bool isSignedIn() const { return m_signedIn.has_value(); }

    bool needsTerms() const;
    bool canSubmit() const;
    // Whether the first step offers Sign in with Apple: only where the system provides it.
    bool offersApple() const { return m_apple->isAvailable(); }

    void go(const Step& step);
    // Asks the server at once about the current username.
    Support::Task<void> checkUsername();
    Support::Task<void> submit();
    Support::Task<void> signedIn(Domain::AppleSignIn apple);
    Q_INVOKABLE void appleFailed();

    // What QML calls. `usernameEdited` checks the username once typing has paused for the check delay.
    Q_INVOKABLE void goTo(const QString& stepName);
    Q_INVOKABLE void usernameEdited();
    Q_INVOKABLE void startSubmit();
    Q_INVOKABLE void dismissError() { setError(std::nullopt); }

    static QString stepName(Step::Kind kind);
    QString stepName() const { return stepName(m_step.kind); }
    static QString usernameCheckName(UsernameCheck check);
    QString usernameCheckName() const { return usernameCheckName(m_usernameCheck); }
    QVariant errorForView() const;
    void setErrorForView(const QVariant& error);
    QVariant foundUsernameForView() const;

Q_SIGNALS:
    void stepChanged();
    void usernameChanged();
    void emailChanged();
    // Carries no value: the password never leaves the view model.
    void passwordChanged();
    void agreedToTermsChanged();
    void usernameCheckChanged();
    void isWorkingChanged();
    void errorChanged();
    void resetSentChanged();
    void foundUsernameChanged();
    void signedInChanged();
    void needsTermsChanged();
    void canSubmitChanged();

private:
    // The working wrapper around one action: `isWorking` while it runs, its failure as the one text.
    void beginWork();
    void endWork(const std::exception_ptr& failure);
    Support::Task<void> submitAction(Step step, QString username, QString email, QString password);
    Support::Task<void> appleAction(Domain::AppleSignIn apple);
    Support::Task<void> checkAfterPause(Support::CancelToken cancel);
    void setUsernameCheck(UsernameCheck check);
    void setIsWorking(bool working);
    void setResetSent(bool sent);
    void setFoundUsername(const std::optional<QString>& username);
    void setSignedIn(const Domain::Account& account);

    std::shared_ptr<Domain::AuthUseCases> m_auth;
    AccountEvents* m_events;
    std::shared_ptr<AppleSignInProvider> m_apple;
    std::shared_ptr<Support::Sleeper> m_sleeper;
    Support::Duration m_checkDelay;

    Step m_step;
    QString m_username;
    QString m_email;
    QString m_password;
    bool m_agreedToTerms = false;
    UsernameCheck m_usernameCheck = UsernameCheck::none;
    bool m_isWorking = false;
    std::optional<QString> m_error;
    bool m_resetSent = false;
    std::optional<QString> m_foundUsername;
    std::optional<Domain::Account> m_signedIn;

    // The pause before an availability check; a new keystroke restarts it.
    Support::CancelSource m_checkPause;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace Presentation
