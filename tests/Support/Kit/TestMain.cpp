#include "Support/Kit/Leftovers.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

// Work a test left waiting ends once the test is over, so no test's leftovers outlive it.
class EndLeftoverWork final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { TestKit::endLeftoverWork(); }
};

} // namespace

int main(int argc, char** argv)
{
    // Tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EndLeftoverWork);
    return RUN_ALL_TESTS();
}
