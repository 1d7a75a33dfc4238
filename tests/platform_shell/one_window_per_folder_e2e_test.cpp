// End to end under Xvfb: while a window works in a folder, a second window there, an export there and
// an export of the window's project each refuse with a message and a non-zero exit, and change no file; the
// first window then closes and saves as usual.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "persistence/kilnmoth_process.h"
#include "platform_shell/gui_session.h"

namespace kilnmoth {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class OneWindowPerFolder : public GuiEndToEnd {
  protected:
    // The first window whose title matches, or empty when none showed within the time.
    std::string wait_for_window(const std::string& title_regex, Child& app, std::chrono::seconds limit) {
        for (auto until = std::chrono::steady_clock::now() + limit;
             std::chrono::steady_clock::now() < until;) {
            const std::string found = xdotool("search --name '" + title_regex + "'");
            if (!found.empty()) return found.substr(0, found.find('\n'));
            if (app.wait_exit(0ms).has_value()) return {};
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }

    // A headless export in the folder, as a user would run it from a terminal there.
    std::pair<std::optional<int>, std::string> run_export(const fs::path& work, std::vector<std::string> args,
                                                          const std::string& name) {
        args.insert(args.begin(), KILNMOTH_BINARY_PATH);
        Child run(args, work, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null"},
                  dir_ / (name + ".log"));
        const std::optional<int> code = run.wait_exit(60s);
        return {code, read_text(dir_ / (name + ".log"))};
    }
};

TEST_F(OneWindowPerFolder, EveryOtherWriterRefusesAndChangesNothing) {
    display_ = start_xvfb();
    ASSERT_FALSE(display_.empty()) << read_text(dir_ / "xvfb.log");
    const fs::path work = dir_ / "work";
    fs::create_directories(work);

    kilnmoth_ = std::make_unique<Child>(std::vector<std::string>{KILNMOTH_BINARY_PATH}, work,
                                        window_environment(display_), dir_ / "kilnmoth.log");
    ASSERT_FALSE(wait_for_window("^Kilnmoth v" KILNMOTH_VERSION "$", *kilnmoth_, 60s).empty())
        << read_text(dir_ / "kilnmoth.log");
    std::this_thread::sleep_for(1s);  // past its start-up save
    const auto before = snapshot_tree(work);

    {  // a second window: says why (in a message box too, dismissed here when one shows), then leaves
        Child second({KILNMOTH_BINARY_PATH}, work, window_environment(display_), dir_ / "second.log");
        const std::string box = wait_for_window("^Kilnmoth$", second, 30s);
        if (!box.empty()) {
            xdotool("windowfocus --sync " + box);
            xdotool("key Return");
        }
        const std::optional<int> code = second.wait_exit(30s);
        ASSERT_TRUE(code.has_value()) << read_text(dir_ / "second.log");
        EXPECT_NE(*code, 0);
        EXPECT_NE(read_text(dir_ / "second.log").find("KILNMOTH IS ALREADY OPEN IN " + work.string()),
                  std::string::npos)
            << read_text(dir_ / "second.log");
    }
    {  // an export of the same folder
        const auto [code, log] = run_export(work, {"--export"}, "export");
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
        EXPECT_NE(log.find("KILNMOTH IS ALREADY OPEN IN " + work.string()), std::string::npos) << log;
    }
    {  // an export of the window's project folder
        const auto [code, log] = run_export(work, {"--export", "projects/CHIP_SYNTH_16"}, "project_export");
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
        EXPECT_NE(log.find("EXPORT ERR: PROJECT IN USE: projects/CHIP_SYNTH_16"), std::string::npos) << log;
    }
    EXPECT_EQ(snapshot_tree(work), before);

    ::kill(kilnmoth_->pid(), SIGTERM);
    const std::optional<int> code = kilnmoth_->wait_exit(30s);
    ASSERT_TRUE(code.has_value()) << read_text(dir_ / "kilnmoth.log");
    EXPECT_EQ(*code, 0) << read_text(dir_ / "kilnmoth.log");

    // Once it is closed, the folder is free again.
    const auto [after_code, after_log] = run_export(work, {"--export"}, "after");
    EXPECT_EQ(after_code, 0) << after_log;
}

}  // namespace
}  // namespace kilnmoth
