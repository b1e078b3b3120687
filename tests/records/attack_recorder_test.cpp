// The recorder of the game's attacks: an attack's end hands the attack over and returns, and the
// store happens on the recorder's own thread, after which the game hears of it.
#include "records/attack_recorder.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "tests/settings/test_support.h"

namespace corvil::records {
namespace {

using settings_test::TemporaryDirectory;
namespace fs = std::filesystem;

// The store, held up until the test lets it go, runs on another thread than the attack's end,
// which has returned by then: the window never waits for the disk.
TEST(AttackRecorder, AnAttacksEndReturnsBeforeItsStoreAndTheStoreFollows) {
    const TemporaryDirectory directory;
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::promise<void> recordedOnce;
    std::atomic<bool> endReturned = false;
    std::atomic<bool> endHadReturned = false;
    std::thread::id recordedOn;
    bool first = true;
    AttackRecorder recorder(directory.path() / "corvil", [&] {
        if (!first) {
            return;
        }
        first = false;
        recordedOn = std::this_thread::get_id();
        // Bounded, so that a store made at the attack's end itself fails here instead of hanging.
        static_cast<void>(released.wait_for(std::chrono::seconds(10)));
        endHadReturned = endReturned.load();
        recordedOnce.set_value();
    });
    recorder.Take({AttackEventKind::PassedCountdown, 0});
    recorder.Take({AttackEventKind::Answered, 12});
    recorder.Take({AttackEventKind::Won, 34});
    endReturned = true;
    release.set_value();
    ASSERT_EQ(recordedOnce.get_future().wait_for(std::chrono::seconds(20)),
              std::future_status::ready);
    EXPECT_TRUE(endHadReturned);
    EXPECT_NE(recordedOn, std::this_thread::get_id());

    // The database, asked for, has every ended attack tried first.
    const std::optional<std::vector<AttackRecord>> all = recorder.database().All();
    ASSERT_TRUE(all) << recorder.database().problem();
    ASSERT_EQ(all->size(), 1u);
    EXPECT_EQ(all->front().totalTenths, 34);
    EXPECT_EQ(all->front().splitTenths, std::vector<std::int32_t>{12});
    EXPECT_TRUE(fs::exists(directory.path() / "corvil.records.sqlite"));
}

// The game's end waits for every attack that ended to be tried, the abandoned one with them.
TEST(AttackRecorder, TheGamesEndLeavesEveryEndedAttackTried) {
    const TemporaryDirectory directory;
    std::atomic<int> recorded = 0;
    {
        AttackRecorder recorder(directory.path() / "corvil", [&recorded] { ++recorded; });
        for (int attack = 0; attack < 5; ++attack) {
            recorder.Take({AttackEventKind::PassedCountdown, 0});
            recorder.Take({AttackEventKind::Won, 100 + attack});
        }
        recorder.Take({AttackEventKind::PassedCountdown, 0});
        recorder.Abandon(7);
        EXPECT_EQ(recorded.load(), 6);
    }
    const RecordsDatabase database =
        RecordsDatabase::Open(directory.path() / "corvil.records.sqlite");
    const std::optional<std::vector<AttackRecord>> all = database.All();
    ASSERT_TRUE(all) << database.problem();
    ASSERT_EQ(all->size(), 6u);
    EXPECT_EQ(all->front().outcome, AttackOutcome::Abandoned);
    EXPECT_EQ(all->back().totalTenths, 100);
}

}  // namespace
}  // namespace corvil::records
