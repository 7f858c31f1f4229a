/*
 * Exercises how work passes between threads: calls posted to a ResultInbox from other threads,
 * jobs run by a BackgroundJobs pool, and an index pass that may hand its reading to such a pool.
 * Posted calls stay pending until a test pumps the message loop, which pumpUntil and pumpMessages
 * do from the test body. Where a test depends on an order between threads, it forces it with
 * waitable events. The last test runs the same pass with a free and with an occupied pool and
 * expects the same stored programs.
 */
#include "file/index/IndexPass.h"
#include "foundation/BackgroundJobs.h"
#include "foundation/ResultInbox.h"
#include "support/ProgramFileFixtures.h"
#include "support/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <numeric>
#include <thread>

using testing_support::pumpMessages;

namespace
{
/** Pumps messages until the condition holds; false when it never did. */
bool pumpUntil (const std::function<bool()>& condition)
{
    // The condition is tried before each round, so one that already holds pumps nothing. The 500
    // rounds put an end to the wait, so a lost call fails the test rather than hanging it.
    for (int i = 0; i < 500 && !condition(); ++i)
        pumpMessages (10);

    // Asked again because the loop may have run out of rounds, and its last pump may just have
    // made the condition true.
    return condition();
}

/** Busy work that takes a noticeable while, so a wait that returns early is caught. */
void workAWhile()
{
    juce::Random random (1);
    juce::int64 sum = 0;

    // Each draw is 0 to 6, so the sum stays at or below 120,000,000.
    for (int i = 0; i < 20000000; ++i)
        sum += random.nextInt (7);

    juce::ignoreUnused (sum);
}
} // namespace

TEST (ResultInbox, CallsFromManyThreadsAllArriveLaterOnTheMessageThreadEachThreadsInOrder)
{
    constexpr int threads = 4, callsEach = 200;
    ResultInbox inbox;
    std::map<int, std::vector<int>> arrived; // message thread only
    bool offTheMessageThread = false;

    std::vector<std::thread> posters;

    // t and i are captured by value because both loops move on before the calls run.
    for (int t = 0; t < threads; ++t)
        posters.emplace_back (
            [&, t]
            {
                for (int i = 0; i < callsEach; ++i)
                    inbox.post (
                        [&, t, i]
                        {
                            // Once true this stays true, so a single wrong delivery among the 800
                            // is still seen by the one check at the end.
                            offTheMessageThread = offTheMessageThread || !juce::MessageManager::getInstance()->isThisTheMessageThread();
                            arrived[t].push_back (i);
                        });
            });

    // All posts are finished after the joins while the loop has not run yet, which gives the check
    // for an empty map its meaning.
    for (auto& poster : posters)
        poster.join();

    EXPECT_TRUE (arrived.empty()) << "nothing is delivered before the message loop runs";

    ASSERT_TRUE (pumpUntil (
        [&]
        {
            size_t total = 0;

            for (const auto& [t, calls] : arrived)
                total += calls.size();

            return total == (size_t) (threads * callsEach);
        }));

    EXPECT_FALSE (offTheMessageThread);

    // Only the order within one poster is checked, as 0 to 199; how the four posters interleave is
    // left open.
    for (const auto& [t, calls] : arrived)
    {
        std::vector<int> expected (callsEach);
        std::iota (expected.begin(), expected.end(), 0);
        EXPECT_EQ (calls, expected) << "poster " << t;
    }
}

TEST (ResultInbox, NoCallReachesAReceiverThatIsGone)
{
    // Owns its inbox, so deleting the receiver also destroys the inbox while calls are still
    // waiting in it.
    struct Receiver
    {
        ResultInbox inbox;
    };

    std::vector<std::string> heard;

    // Each case: what the posted calls do, and what must have been heard once the loop ran.
    struct Case
    {
        const char* name;
        bool deleteBeforeTheLoop;
        bool firstCallDeletes;
        std::vector<std::string> expected;
    };

    for (const auto& test : std::vector<Case>{{"kept", false, false, {"first", "second"}},
                                              {"deleted before the loop", true, false, {}},
                                              {"deleted by the first call", false, true, {"first"}}})
    {
        heard.clear();
        auto receiver = std::make_unique<Receiver>();
        auto* r = receiver.get();

        // Joined at once, so both calls are already queued when the second case deletes the
        // receiver.
        std::thread (
            [&]
            {
                r->inbox.post (
                    [&]
                    {
                        heard.push_back ("first");

                        // Destroys the inbox from within one of its own calls; the second call is
                        // already queued by then and must be dropped.
                        if (test.firstCallDeletes)
                            receiver.reset();
                    });
                r->inbox.post ([&] { heard.push_back ("second"); });
            })
            .join();

        if (test.deleteBeforeTheLoop)
            receiver.reset();

        // A fixed stretch of pumping, since a call that must not arrive gives no event to wait
        // for.
        pumpMessages (50);
        EXPECT_EQ (heard, test.expected) << test.name;
    }
}

TEST (BackgroundJobs, CancelDropsTheOwnersQueuedJobsWaitsForItsRunningOneAndLeavesOthersAlone)
{
    BackgroundJobs jobs (1);
    // Owners are told apart by address; the values are not used.
    int ownerA = 0, ownerB = 0;
    juce::WaitableEvent started, go, goOther;
    std::atomic<bool> runningFinished{false}, queuedRan{false}, othersRan{false};
    std::atomic<bool> ranOnCallingThread{false};
    const auto caller = std::this_thread::get_id();

    jobs.add (&ownerA,
              [&]
              {
                  ranOnCallingThread = std::this_thread::get_id() == caller;
                  started.signal();
                  go.wait (-1.0);
                  workAWhile();
                  runningFinished = true;
              });
    // Holds the pool's one thread until the cancel is done, so the owner's queued job cannot
    // start before it, however the threads are scheduled.
    jobs.add (&ownerB,
              [&]
              {
                  goOther.wait (-1.0);
                  othersRan = true;
              });
    jobs.add (&ownerA, [&] { queuedRan = true; });

    // The owner's first job must be running before the cancel. Were it still queued, it would be
    // dropped and runningFinished would stay false.
    ASSERT_TRUE (started.wait (-1.0));
    // Signalled before the cancel, because the cancel waits for the job and the job waits for this
    // event: the other order would hang.
    go.signal();
    jobs.cancel (&ownerA);

    EXPECT_TRUE (runningFinished) << "cancel returned while the owner's job was still running";
    EXPECT_FALSE (ranOnCallingThread);

    goOther.signal();
    juce::WaitableEvent drained;
    // Added last to the single thread, so its signal shows that the jobs queued before it have had
    // their turn.
    jobs.add (&ownerB, [&] { drained.signal(); });
    ASSERT_TRUE (drained.wait (-1.0));
    EXPECT_TRUE (othersRan);
    EXPECT_FALSE (queuedRan);
}

TEST (BackgroundJobs, DeletingThePoolWaitsForEveryJobThatStarted)
{
    constexpr int count = 6;
    std::atomic<int> startedJobs{0}, finishedJobs{0};
    juce::WaitableEvent firstStarted;

    {
        BackgroundJobs jobs (2);
        int owner = 0;

        for (int i = 0; i < count; ++i)
            jobs.add (&owner,
                      [&]
                      {
                          // Counted before the signal, so the count is at least 1 once the wait
                          // below returns.
                          ++startedJobs;
                          firstStarted.signal();
                          workAWhile();
                          ++finishedJobs;
                      });

        ASSERT_TRUE (firstStarted.wait (-1.0));
    }

    EXPECT_GE (startedJobs.load(), 1);
    // How many of the six jobs start is a matter of timing. Two started and two finished passes;
    // two started and one finished means the pool went too early.
    EXPECT_EQ (finishedJobs.load(), startedJobs.load());
}

TEST (IndexPass, APassOverSeveralBatchesStoresEachFilesOwnProgramsWhetherOrNotThePoolIsFree)
{
    // More files than one batch holds, so batches are read ahead while others are stored.
    constexpr int files = 520;
    testing_support::TemporaryFolder folder;
    const auto tree = folder / "tree";
    tree.createDirectory();

    // File p7.zdrprog holds the name Batch0007. Equal lengths keep one name from being the
    // beginning of another, as Batch1 would be of Batch10.
    for (int i = 0; i < files; ++i)
        ASSERT_TRUE (testing_support::writeProgram (
            tree.getChildFile ("p" + juce::String (i) + ".zdrprog"),
            testing_support::makeProgram ("Batch" + juce::String (i).paddedLeft ('0', 4), (juce::uint64) i + 1)));

    for (const bool poolBusy : {false, true})
    {
        // A database of its own for each run, so the second cannot pass on rows the first one
        // stored.
        const auto databaseFile = folder / (poolBusy ? "busy.sqlite" : "free.sqlite");
        BackgroundJobs jobs (1);
        juce::WaitableEvent release;
        int blocker = 0;

        // A busy pool never starts the read-ahead: the pass reads those batches itself.
        if (poolBusy)
            jobs.add (&blocker, [&] { release.wait (-1.0); });

        file::index::IndexProgress progress;

        {
            file::index::IndexDatabase database (databaseFile);
            progress = file::index::runIndexPass (database, {{tree}, folder / "history", folder / "presets"}, false, {}, jobs);
        }

        // Held back until the pass is over to keep the pool's one thread occupied, then needed so
        // that the pool can be destroyed.
        release.signal();

        EXPECT_TRUE (progress.upToDate) << (poolBusy ? "busy" : "free");
        EXPECT_EQ (progress.filesDone, files);
        EXPECT_EQ (progress.unreadable, 0);

        const file::index::ProgramIndex index (databaseFile);
        EXPECT_EQ (index.programCount(), files);

        int misplaced = 0;

        for (int i = 0; i < files; ++i)
        {
            const auto rows = index.search ("Batch" + juce::String (i).paddedLeft ('0', 4)).rows;

            // Besides the count, the file of the row must match, which catches programs stored
            // under another file of the batch.
            if (rows.size() != 1 || rows[0].file != tree.getChildFile ("p" + juce::String (i) + ".zdrprog"))
                ++misplaced;
        }

        EXPECT_EQ (misplaced, 0) << (poolBusy ? "busy" : "free");
    }
}
