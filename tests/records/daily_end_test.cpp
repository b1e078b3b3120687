// Tests of the end of a daily attack as the player is told it: the day's result against a replay,
// a clock set back, an attack the database could not take, and a time-out.
#include "records/daily_end.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace corvil::records {
namespace {

AttackRecord Daily(std::int64_t id, const char* date, AttackOutcome outcome, std::int32_t total,
                   std::vector<std::int32_t> splits) {
    AttackRecord attack;
    attack.id = id;
    attack.kind = AttackKind::Daily;
    attack.localDate = date;
    attack.outcome = outcome;
    attack.totalTenths = total;
    attack.splitTenths = std::move(splits);
    return attack;
}

AttackRecord Won(std::int64_t id, const char* date) {
    return Daily(id, date, AttackOutcome::Won, 300, {100, 200, 300});
}

TEST(DailyEnd, TellsTheDaysResultWithItsStreakAndAReplayAsOne) {
    const AttackRecord ordinary = [] {
        AttackRecord attack = Won(4, "2027-01-02");
        attack.kind = AttackKind::Ordinary;
        return attack;
    }();
    const struct {
        const char* what;
        std::vector<AttackRecord> history;  // as stored, the ended attack among it or not
        AttackRecord ended;
        const char* message;
        const char* line;
        bool replay;
    } cases[] = {
        {"the first of all",
         {Won(1, "2027-01-03")},
         Won(1, "2027-01-03"),
         "今日のﾀｲﾑｱﾀｯｸ 2027-01-03、今回の記録：30.0秒、1日連続",
         "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 30.0秒 (10.0 / 10.0 / 10.0) 1日連続",
         false},
        {"the third day in a row, an ordinary attack between",
         {Won(1, "2027-01-01"), Won(2, "2027-01-02"), ordinary, Won(5, "2027-01-03")},
         Daily(5, "2027-01-03", AttackOutcome::Won, 412, {123, 273, 412}),
         "今日のﾀｲﾑｱﾀｯｸ 2027-01-03、今回の記録：41.2秒、3日連続",
         "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 41.2秒 (12.3 / 15.0 / 13.9) 3日連続",
         false},
        {"a replay, faster than the day's result",
         {Won(1, "2027-01-03"), Daily(2, "2027-01-03", AttackOutcome::Won, 90, {30, 60, 90})},
         Daily(2, "2027-01-03", AttackOutcome::Won, 90, {30, 60, 90}),
         "今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦、今回の記録：9.0秒",
         "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦 9.0秒 (3.0 / 3.0 / 3.0)",
         true},
        {"the clock set back to a day not played: that day's result",
         {Won(1, "2027-01-03"), Won(2, "2027-01-02")},
         Won(2, "2027-01-02"),
         "今日のﾀｲﾑｱﾀｯｸ 2027-01-02、今回の記録：30.0秒、1日連続",
         "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-02 30.0秒 (10.0 / 10.0 / 10.0) 1日連続",
         false},
        {"the clock set back to a day played: a replay",
         {Won(1, "2027-01-02"), Won(2, "2027-01-03"), Won(3, "2027-01-02")},
         Won(3, "2027-01-02"),
         "今日のﾀｲﾑｱﾀｯｸ 2027-01-02 再挑戦、今回の記録：30.0秒",
         "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-02 再挑戦 30.0秒 (10.0 / 10.0 / 10.0)",
         true},
        {"not stored, the date's first",
         {Won(1, "2027-01-02")},
         Won(0, "2027-01-03"),
         "今日のﾀｲﾑｱﾀｯｸ 2027-01-03、今回の記録：30.0秒、2日連続",
         "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 30.0秒 (10.0 / 10.0 / 10.0) 2日連続",
         false},
        {"not stored, after the date's result",
         {Won(1, "2027-01-03")},
         Won(0, "2027-01-03"),
         "今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦、今回の記録：30.0秒",
         "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦 30.0秒 (10.0 / 10.0 / 10.0)",
         true},
        {"a history that cannot be read",
         {},
         Won(7, "2027-01-03"),
         "今日のﾀｲﾑｱﾀｯｸ 2027-01-03、今回の記録：30.0秒、1日連続",
         "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 30.0秒 (10.0 / 10.0 / 10.0) 1日連続",
         false},
        {"a day's result lost to the time limit, the day before won",
         {Won(1, "2027-01-02")},
         Daily(0, "2027-01-03", AttackOutcome::TimeUp, 10000, {4000}),
         "時間切れです、今日のﾀｲﾑｱﾀｯｸ 2027-01-03、連続記録なし",
         "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 時間切れ (400.0 / -- / --)",
         false},
        {"a replay after a lost day, won",
         {Daily(1, "2027-01-03", AttackOutcome::TimeUp, 10000, {})},
         Won(2, "2027-01-03"),
         "今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦、今回の記録：30.0秒",
         "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦 30.0秒 (10.0 / 10.0 / 10.0)",
         true},
        {"a game closed during the day's result, then a replay",
         {Daily(1, "2027-01-03", AttackOutcome::Abandoned, 55, {})},
         Won(2, "2027-01-03"),
         "今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦、今回の記録：30.0秒",
         "Corvil 今日のﾀｲﾑｱﾀｯｸ 2027-01-03 再挑戦 30.0秒 (10.0 / 10.0 / 10.0)",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const DailyEnd told = DailyEndOf(c.history, c.ended);
        EXPECT_EQ(told.message, c.message);
        EXPECT_EQ(told.line, c.line);
        EXPECT_EQ(told.replay, c.replay);
    }
}

// The attack as it ended is the one told, whatever its stored copy holds (a copy read back from a
// history that kept less of it, say).
TEST(DailyEnd, TheEndedAttackStandsForItsStoredCopy) {
    AttackRecord stale = Won(3, "");
    stale.kind = AttackKind::Ordinary;
    const DailyEnd told =
        DailyEndOf(std::vector<AttackRecord>{Won(1, "2027-01-02"), stale},
                   Daily(3, "2027-01-03", AttackOutcome::Won, 300, {100, 200, 300}));
    EXPECT_EQ(told.message, "今日のﾀｲﾑｱﾀｯｸ 2027-01-03、今回の記録：30.0秒、2日連続");
}

}  // namespace
}  // namespace corvil::records
