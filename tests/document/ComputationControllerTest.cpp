#include "document/ComputationController.h"

#include "DocumentFixture.h"
#include "base/Prefs.h"
#include "common/EventLoop.h"
#include "engine/BitmapRanged.h"
#include "engine/CalculatorThread.h"
#include "engine/QueuedDocument.h"
#include "ui/PaintBoxRanged.h"

#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <set>
#include <vector>

using namespace testjob;

namespace {

// A job that runs until stopped on a loaded machine: the whole box inside the set at the
// highest limit.
TCalcJob LongJob()
{
    return Make(200, 150, -0.1L, 0.1L, 0.1L, -0.1L, 65535, smDefault);
}

TCalcJob ShortJob()
{
    return Make(40, 30, -2, 1.2L, 1, -1.2L, 50, smDefault);
}

struct ControllerFixture : ::testing::Test {
    TQueuedDocument document{200, 150};
    std::vector<const TCalculatorThread*> started, ended;
    std::vector<int> endedMaxIter;
    std::unique_ptr<TComputationController> controller =
        std::make_unique<TComputationController>([this](const TCalcJob& job) {
            auto* worker = new TCalculatorThread(&document, job);
            started.push_back(worker);
            return worker;
        });

    void SetUp() override
    {
        QObject::connect(
            controller.get(), &TComputationController::Finished, [this](TCalculatorThread* worker) {
                EXPECT_FALSE(controller->Running());
                ended.push_back(worker);
                endedMaxIter.push_back(worker->Job().MaxIter); // still readable during the signal
            });
    }
};

} // namespace

// A start while a computation runs stops it at once (its end handed over before the new one
// starts), then the new job runs to its own end; each end comes once, in order.
TEST_F(ControllerFixture, StartWhileRunningReplacesTheComputation)
{
    ASSERT_EQ(controller->Start(LongJob()), TComputationController::TStart::Started);
    ASSERT_TRUE(controller->Running());
    ASSERT_EQ(controller->Start(ShortJob()), TComputationController::TStart::Started);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_EQ(ended[0], started[0]);
    EXPECT_EQ(endedMaxIter[0], 65535);
    EXPECT_EQ(controller->Worker(), started[1]);
    ASSERT_TRUE(testenv::WaitFor([&] { return !controller->Running(); }));
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[1], started[1]);
    EXPECT_EQ(endedMaxIter[1], 50);
    EXPECT_EQ(controller->Ends(), 2u);
    testenv::Settle();
    EXPECT_EQ(ended.size(), 2u); // nothing more comes
}

// Stop works from a pause too (the worker would wait at its gate for ever otherwise): when it
// returns the work is over, and the end comes once; a Stop with nothing running does nothing.
TEST_F(ControllerFixture, StopEndsAPausedComputation)
{
    EXPECT_FALSE(controller->Stop());
    ASSERT_EQ(controller->Start(LongJob()), TComputationController::TStart::Started);
    const TCalculatorThread* worker = controller->Worker();
    controller->Pause();
    EXPECT_TRUE(controller->Paused());
    if (!controller->Stop()) {
        EXPECT_TRUE(worker->Done()); // (its end is on its way)
    }
    ASSERT_TRUE(testenv::WaitFor([&] { return !controller->Running(); }));
    EXPECT_FALSE(controller->Paused());
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_FALSE(controller->Stop());
    testenv::Settle();
    EXPECT_EQ(ended.size(), 1u);
}

// An owner going away ends the worker without hearing of its end.
TEST_F(ControllerFixture, AbandonEndsTheWorkerWithoutHandingItsEndOver)
{
    ASSERT_EQ(controller->Start(LongJob()), TComputationController::TStart::Started);
    controller.reset();
    testenv::Settle();
    EXPECT_TRUE(ended.empty());
}

TEST(ComputationController, AWorkerThatCannotBeMadeLeavesNothingRunning)
{
    TComputationController controller([](const TCalcJob&) -> TCalculatorThread* { throw std::bad_alloc(); });
    QString failure;
    EXPECT_EQ(controller.Start(ShortJob(), &failure), TComputationController::TStart::NoWorker);
    EXPECT_FALSE(failure.isEmpty());
    EXPECT_FALSE(controller.Running());
    EXPECT_EQ(controller.Ends(), 0u);
}

// The document reports every row it draws as bands of the running computation, in each scan.
class ControllerRows : public DocumentFixture<120, 90> {};

TEST_F(ControllerRows, EveryRowOfTheImageIsReportedInABand)
{
    PrefBeep = false;
    for (const TScanMode mode : {smDefault, smSkipLines, smRecursive, smProgressive}) {
        TKestrova& d = MakeDocument();
        d.SetScanMode(mode);
        std::set<int> rows;
        QObject::connect(&d.Controller(), &TComputationController::RowsDrawn, [&](int top, int bottom) {
            EXPECT_LE(0, top);
            EXPECT_LT(top, bottom);
            EXPECT_LE(bottom, d.Image().Height());
            for (int y = top; y < bottom; ++y)
                rows.insert(y);
        });
        d.Compute();
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(int(rows.size()), d.Image().Height()) << "scan " << int(mode);
    }
}
