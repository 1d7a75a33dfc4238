/*
 * Runs the Steam start decision and the app id lookup against a fake environment, with no real
 * Steam client involved. Each case fills a fresh FakeEnvironment with variables, file contents and
 * existing paths, then compares the result with the expected reason or number. A start can come
 * from the force variable, from an app or game id, or from a pid file whose process has an entry
 * under /proc.
 */
#include "steam/steam_start_conditions.h"

#include <gtest/gtest.h>

#include "fakes/fake_environment.h"

namespace kilnmoth {
namespace {

constexpr const char* HOME = "/home/deck";
constexpr const char* STEAM_PID = "/home/deck/.steam/steam.pid";
constexpr const char* SHARE_PID = "/home/deck/.local/share/Steam/steam.pid";

// HOME is set here, so the pid files can be looked for, but neither exists.
TEST(SteamStart, NothingSetMeansNoStart) {
    FakeEnvironment env;
    env.vars["HOME"] = HOME;
    EXPECT_EQ(steam_start_reason(env), SteamStartReason::None);
}

TEST(SteamStart, ForceVariableMustBeExactlyOne) {
    struct Case {
        const char* value;
        SteamStartReason expected;
    };
    for (const Case& c : {Case{"1", SteamStartReason::ForcedByVariable}, Case{"true", SteamStartReason::None},
                          Case{" 1", SteamStartReason::None}, Case{"01", SteamStartReason::None},
                          Case{"", SteamStartReason::None}}) {
        FakeEnvironment env;
        env.vars["KILNMOTH_FORCE_STEAM_INIT"] = c.value;
        EXPECT_EQ(steam_start_reason(env), c.expected) << '"' << c.value << '"';
    }
}

TEST(SteamStart, AppAndGameIdsStartWhateverTheirValue) {
    FakeEnvironment app;
    app.vars["SteamAppId"] = "not a number";
    EXPECT_EQ(steam_start_reason(app), SteamStartReason::AppIdSet);

    // An empty value still counts as set here, whereas an empty force variable does not.
    FakeEnvironment game;
    game.vars["SteamGameId"] = "";
    EXPECT_EQ(steam_start_reason(game), SteamStartReason::GameIdSet);

    FakeEnvironment bad;
    bad.vars["SteamAppId"] = "48\xff";  // not valid UTF-8: counts as unset
    EXPECT_EQ(steam_start_reason(bad), SteamStartReason::None);
}

// One row of the pid file table: a "/proc/<pid>" entry in paths stands for a running process, and
// a null home leaves HOME unset. The name becomes part of the test's name, so it must be unique
// and free of spaces.
struct PidCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::set<std::string> paths;
    const char* home;
    SteamStartReason expected;
};

class SteamPidFile : public ::testing::TestWithParam<PidCase> {};

TEST_P(SteamPidFile, StartsOnlyForALiveProcess) {
    const PidCase& c = GetParam();
    FakeEnvironment env;
    if (c.home != nullptr) env.vars["HOME"] = c.home;
    env.files = c.files;
    env.paths = c.paths;
    EXPECT_EQ(steam_start_reason(env), c.expected);
}

// The rejected pids have matching /proc entries, so only the parsing can turn them down.
// 4294967296 is 2^32 and would wrap to 0 in 32 bits, which is why /proc/0 exists too.
INSTANTIATE_TEST_SUITE_P(
    Table, SteamPidFile,
    ::testing::Values(
        PidCase{"LiveProcess",
                {{STEAM_PID, " 4242\n"}},
                {"/proc/4242"},
                HOME,
                SteamStartReason::SteamProcessAlive},
        PidCase{"DeadProcess", {{STEAM_PID, "4242\n"}}, {"/proc/4243"}, HOME, SteamStartReason::None},
        PidCase{"SecondFileWhenFirstIsGarbage",
                {{STEAM_PID, "steam"}, {SHARE_PID, "77"}},
                {"/proc/77"},
                HOME,
                SteamStartReason::SteamProcessAlive},
        PidCase{"SecondFileWhenFirstIsDead",
                {{STEAM_PID, "76"}, {SHARE_PID, "77"}},
                {"/proc/77"},
                HOME,
                SteamStartReason::SteamProcessAlive},
        PidCase{"HomeWithTrailingSlash",
                {{STEAM_PID, "9"}},
                {"/proc/9"},
                "/home/deck/",
                SteamStartReason::SteamProcessAlive},
        PidCase{"NegativePid", {{STEAM_PID, "-1"}}, {"/proc/-1"}, HOME, SteamStartReason::None},
        PidCase{"PidBeyond32Bits",
                {{STEAM_PID, "4294967296"}},
                {"/proc/4294967296", "/proc/0"},
                HOME,
                SteamStartReason::None},
        PidCase{"NoHome", {{STEAM_PID, "9"}}, {"/proc/9"}, nullptr, SteamStartReason::None}),
    [](const ::testing::TestParamInfo<PidCase>& info) { return std::string(info.param.name); });

TEST(SteamAppId, DefaultsTo480UnlessANumber) {
    struct Case {
        std::optional<std::string> value;
        uint32_t expected;
    };
    // 4294967295 is the largest uint32_t, so one more falls back to 480, while "0" is a number and
    // is kept. Whitespace is not trimmed, unlike in the pid file, where " 4242\n" is accepted.
    for (const Case& c :
         {Case{std::nullopt, 480}, Case{"570", 570}, Case{"+570", 570}, Case{"0", 0},
          Case{"4294967295", 4294967295u}, Case{"4294967296", 480}, Case{"-5", 480}, Case{" 570", 480},
          Case{"570\n", 480}, Case{"", 480}, Case{"+", 480}, Case{"5\xff", 480}}) {
        FakeEnvironment env;
        // nullopt leaves the variable unset, which keeps that case distinct from the empty string.
        if (c.value) env.vars["SteamAppId"] = *c.value;
        EXPECT_EQ(steam_app_id(env), c.expected) << c.value.value_or("(unset)");
    }
}

}  // namespace
}  // namespace kilnmoth
