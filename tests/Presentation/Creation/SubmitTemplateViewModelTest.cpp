/*
 * Tests SubmitTemplateViewModel against FakeSubmissions. Its submissions and lists gates let each
 * test decide when, and how, a submit or a listing of the user's own templates ends. The tests
 * cover when submitting is allowed and the phase going from sending to sent with the published
 * flag. They also check that mine is refreshed after a successful submit, and that failures,
 * cancellations and stale listings keep what is already shown.
 */
#include "Presentation/Creation/SubmitTemplateViewModel.h"

#include "Support/Kit/RunSync.h"
#include "tests/Presentation/Creation/FakeCreationServices.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace CreationFakes;
using Domain::Template;
using Presentation::SubmitTemplateViewModel;
using Phase = SubmitTemplateViewModel::Phase;
using TestKit::runSync;

namespace {

// Image bytes given to the model and expected back, unchanged, in submittedImages.
const QByteArray picture("\x89PNG....");

class SubmitTemplate : public ::testing::Test {
protected:
    std::shared_ptr<FakeSubmissions> submissions = std::make_shared<FakeSubmissions>();
    // The starting title has spaces and newlines around it, which the model trims on construction.
    SubmitTemplateViewModel model{submissions, QStringLiteral(" \n Distracted cat \n")};
};

} // namespace

TEST_F(SubmitTemplate, StartsWithTheTrimmedTitleAndNeedsAPictureAndATitle)
{
    EXPECT_EQ(model.title(), QStringLiteral("Distracted cat"));
    struct Case {
        const char* name;
        std::optional<QByteArray> image;
        QString title;
        bool can;
    };
    // Each case sets both fields. canSubmit needs an image and a title that is not only
    // whitespace.
    const QList<Case> cases{
        {"no picture", std::nullopt, "cat", false},
        {"picture and title", picture, "cat", true},
        {"title of spaces", picture, "   \n", false},
        {"no picture, no title", std::nullopt, QString(), false},
    };
    QSignalSpy canSubmit(&model, &SubmitTemplateViewModel::canSubmitChanged);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.setImageData(c.image);
        model.setTitle(c.title);
        EXPECT_EQ(model.canSubmit(), c.can);
        // The canSubmit property read through QObject must agree with the C++ getter.
        EXPECT_EQ(model.property("canSubmit").toBool(), c.can);
    }
    EXPECT_GE(canSubmit.count(), 4);
    // The last case leaves no picture and no title, so this submit records no call at all.
    runSync(model.submit());
    EXPECT_TRUE(submissions->calls.isEmpty());
}

TEST_F(SubmitTemplate, ASubmissionIsSentOnceAndRefreshesTheUsersList)
{
    model.setProperty("imageData", picture);
    QStringList phases;
    // Each phase change is logged as the phase name plus the published property, which reads empty
    // while sending.
    QObject::connect(&model, &SubmitTemplateViewModel::phaseChanged, [&] {
        phases.append(model.phaseName() + QLatin1Char(' ') + model.property("published").toString());
    });

    for (const bool published : {true, false}) {
        SCOPED_TRACE(published);
        // The first submit is left pending. The second one, made while it runs, ends at once, and
        // the call log below shows that it sends nothing.
        auto sending = model.submit();
        EXPECT_FALSE(model.canSubmit());
        runSync(model.submit());
        // Answering the submission moves the phase to sent with the flag before the refresh of
        // mine has been answered.
        submissions->submissions.back().open(published);
        EXPECT_EQ(model.phase(), Phase::sent(published));
        // lists.back() is the refresh started by this submit. Each round answers with a different
        // template, so the check below proves that the newest answer was stored.
        submissions->lists.back().open(QList<Template>{libraryTemplate(published ? 1 : 2)});
        runSync(std::move(sending));
        EXPECT_EQ(model.mine(), QList<Template>{libraryTemplate(published ? 1 : 2)});
        EXPECT_TRUE(model.canSubmit()) << "another submission may follow";
    }
    // Each round produces exactly two phase changes, sending and then sent with its flag.
    EXPECT_EQ(phases, (QStringList{"sending ", "sent true", "sending ", "sent false"}));
    // The same picture and title went twice, as typed.
    EXPECT_EQ(submissions->calls, (QStringList{"submit Distracted cat", "mine", "submit Distracted cat", "mine"}));
    EXPECT_EQ(submissions->submittedImages, (QList<QByteArray>{picture, picture}));
}

TEST_F(SubmitTemplate, FailuresKeepWhatIsShown)
{
    model.setImageData(picture);
    auto loading = model.loadMine();
    submissions->lists.back().open(QList<Template>{libraryTemplate(1)});
    runSync(std::move(loading));

    // A refusal is a failed phase; the screen words it, and editing does not reset it.
    auto refused = model.submit();
    submissions->submissions.back().fail(Offline());
    runSync(std::move(refused));
    // A failed submission sets the failed phase, and the next line shows that a title edit leaves
    // it there.
    EXPECT_EQ(model.phase(), Phase::failed());
    model.setTitle(QStringLiteral("Another title"));
    EXPECT_EQ(model.phase(), Phase::failed());

    // A failed listing after a success keeps the phase and the list.
    auto sent = model.submit();
    submissions->submissions.back().open(false);
    // The submit succeeds, but the refresh that follows it fails.
    submissions->lists.back().fail(Offline());
    runSync(std::move(sent));
    EXPECT_EQ(model.phase(), Phase::sent(false));
    EXPECT_EQ(model.mine(), QList<Template>{libraryTemplate(1)});

    // A cancelled submission is no failure.
    auto cancelled = model.submit();
    submissions->submissions.back().fail(Support::CancellationError());
    runSync(std::move(cancelled));
    // The phase is still sent(false) from the previous round, so cancelling changes nothing.
    EXPECT_EQ(model.phase(), Phase::sent(false));

    // Of two listings, the later one's answer stands even when the earlier one ends last.
    auto older = model.loadMine();
    auto newer = model.loadMine();
    submissions->lists.back().open(QList<Template>{libraryTemplate(3)});
    runSync(std::move(newer));
    // lists keeps one gate per listing in call order, so size() - 2 is the older listing, opened
    // after the newer one has finished.
    submissions->lists[submissions->lists.size() - 2].open(QList<Template>{libraryTemplate(2)});
    runSync(std::move(older));
    EXPECT_EQ(model.mine(), QList<Template>{libraryTemplate(3)});
}
