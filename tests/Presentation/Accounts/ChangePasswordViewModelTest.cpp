/*
 * Tests the change-password form model against a fake auth service. The three setters feed
 * canSave, isLongEnough and confirmationDiffers. save calls the service's changePassword with the
 * current and new text, maps a refusal to a message of the form's own, and keeps what was typed.
 * Gates in the fake hold a call open so the test can watch the saving state, and runSync drives a
 * save to its end.
 */
#include "Presentation/Accounts/ChangePasswordViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Accounts/FakeAccountServices.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace AccountFakes;
using Domain::AccountError;
using Presentation::ChangePasswordViewModel;
using TestKit::runSync;

namespace {

class ChangePassword : public ::testing::Test {
protected:
    void fill(const QString& current, const QString& newPassword, const QString& confirmation)
    {
        model.setCurrent(current);
        model.setNew(newPassword);
        model.setConfirmation(confirmation);
    }

    std::shared_ptr<FakeAuth> auth = std::make_shared<FakeAuth>();
    ChangePasswordViewModel model{auth};
};

} // namespace

TEST_F(ChangePassword, MaySaveOnlyWithACurrentPasswordAndALongEnoughConfirmedNewOne)
{
    // A fresh form has nothing typed, so it cannot save and is not long enough, and an empty
    // confirmation is not reported as differing.
    EXPECT_FALSE(model.canSave());
    EXPECT_FALSE(model.isLongEnough());
    EXPECT_FALSE(model.confirmationDiffers());

    const struct {
        const char* current;
        const char* newPassword;
        const char* confirmation;
        bool longEnough;
        bool differs;
        bool canSave;
    } cases[] = {
        {"old", "secret", "secret", true, false, true},
        {"old", "secre", "secre", false, false, false},
        {"", "secret", "secret", true, false, false},
        {"old", "secret", "", true, false, false},
        {"old", "secret", "secreT", true, true, false},
        {"old", "secret ", "secret", true, true, false},
        {" ", "      ", "      ", true, false, true},
        {"old", "ñandú!", "ñandú!", true, false, true},
        {"old", "👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧", "👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧👨‍👩‍👧", false, false, false},
    };
    // Rows run on one model in order, and each fill replaces all three fields. Length counts
    // visible characters and nothing is trimmed: six spaces pass and a blank current password
    // counts as given, ñandú! is six characters, and five family emoji are five, below the minimum
    // of six. An empty confirmation shows no mismatch but still blocks saving, while a trailing
    // space or a changed case does show one.
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.current) + "|" + row.newPassword + "|" + row.confirmation);
        fill(row.current, row.newPassword, row.confirmation);
        EXPECT_EQ(model.isLongEnough(), row.longEnough);
        EXPECT_EQ(model.confirmationDiffers(), row.differs);
        EXPECT_EQ(model.canSave(), row.canSave);
    }
}

TEST_F(ChangePassword, RefusalsShowTheFormsOwnWords)
{
    const struct {
        std::exception_ptr failure;
        const char* text;
    } cases[] = {
        {std::make_exception_ptr(AccountError(AccountError::Kind::wrongPassword)), "Your current password isn't right."},
        {std::make_exception_ptr(AccountError(AccountError::Kind::weakPassword)), "Passwords need at least 6 characters."},
        {std::make_exception_ptr(AccountError(AccountError::Kind::needsSignIn)), "Sign in first."},
        {std::make_exception_ptr(AccountError(AccountError::Kind::invalidEmail)),
         "Couldn't change your password. Check your connection and try again."},
        {std::make_exception_ptr(ServerRefusal("Nope")),
         "Couldn't change your password. Check your connection and try again."},
        {std::make_exception_ptr(Offline()), "Couldn't change your password. Check your connection and try again."},
    };
    // Each refusal runs on a fresh fake and form; only wrongPassword, weakPassword and needsSignIn
    // get their own words, and any other AccountError, a server refusal or being offline share the
    // connection message.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        auto fakeAuth = std::make_shared<FakeAuth>();
        fakeAuth->failures["changePassword"] = row.failure;
        ChangePasswordViewModel form(fakeAuth);
        form.setCurrent("old");
        form.setNew("secret");
        form.setConfirmation("secret");
        runSync(form.save());
        EXPECT_EQ(form.error(), QString::fromUtf8(row.text));
        EXPECT_FALSE(form.isSaving());
        EXPECT_FALSE(form.isDone());
        EXPECT_TRUE(form.canSave()) << "the form keeps what was typed";
    }
}

TEST_F(ChangePassword, ASuccessAfterAFailureIsDoneAndKeepsTheOldText)
{
    fill("old", "secret", "secret");
    auth->fail("changePassword", AccountError(AccountError::Kind::wrongPassword));
    runSync(model.save());
    auth->failures.clear();

    // The gate keeps the second changePassword pending, so the model is saving and refuses another
    // save; the save run in between adds no call, and the log holds only the failed call and the
    // gated one.
    TestKit::Gate<> gate;
    auth->gates["changePassword"] = &gate;
    QSignalSpy saving(&model, &ChangePasswordViewModel::isSavingChanged);
    auto save = model.save();
    EXPECT_TRUE(model.isSaving());
    EXPECT_FALSE(model.canSave());
    runSync(model.save());
    gate.open();
    runSync(std::move(save));

    // isSavingChanged fires once when the gated save starts and once when it ends, and the earlier
    // wrong-password message is still shown after the success.
    EXPECT_TRUE(model.isDone());
    EXPECT_FALSE(model.isSaving());
    EXPECT_EQ(saving.count(), 2);
    EXPECT_EQ(model.error(), QStringLiteral("Your current password isn't right."));
    EXPECT_EQ(auth->calls, (QStringList{"changePassword old secret", "changePassword old secret"}));
}

TEST_F(ChangePassword, PasswordsAreWriteOnly)
{
    // No readable property may exist for the three fields, yet their setters must be reachable
    // through the meta-object.
    const QMetaObject* meta = model.metaObject();
    for (const char* name : {"current", "new", "confirmation"})
        EXPECT_EQ(meta->indexOfProperty(name), -1) << name;
    for (const char* setter : {"setCurrent(QString)", "setNew(QString)", "setConfirmation(QString)"})
        EXPECT_GE(meta->indexOfMethod(setter), 0) << setter;
    QSignalSpy fields(&model, &ChangePasswordViewModel::fieldsChanged);
    // Setting the same text again emits nothing, and fieldsChanged carries no arguments, so no
    // password leaves the model through the signal.
    model.setCurrent("old");
    model.setCurrent("old");
    EXPECT_EQ(fields.count(), 1);
    EXPECT_TRUE(fields.first().isEmpty());
}
