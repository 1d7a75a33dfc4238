// End to end: the real binary is killed with SIGKILL while it saves a new project with a large
// sample (and while it exports). Whatever moment the kill hits, every file it had begun is either
// absent or complete, and the next run finishes the job.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "persistence/boot_state_toml.h"
#include "persistence/export_set_swap.h"
#include "persistence/file_io.h"
#include "persistence/kilnmoth_process.h"
#include "persistence/smf_test_reader.h"
#include "persistence/song_file_codec.h"
#include "platform/folder_lock.h"
#include "sampler/default_wav_bank.h"
#include "state/project_persistence.h"
#include "state/tracker_model.h"
#include "support/temp_dir.h"

extern char** environ;

namespace kilnmoth {
namespace {

using testing::TempDir;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int KILLS_DURING_SAVE = 6;
constexpr int KILLS_DURING_EXPORT = 2;
constexpr sf_count_t LARGE_SAMPLE_FRAMES = 12'000'000;  // 24 MB of 16-bit mono: slow enough to hit

std::vector<uint8_t> bytes_of(const fs::path& p) {
    auto r = read_file_bytes(p);
    return std::holds_alternative<std::vector<uint8_t>>(r) ? std::get<std::vector<uint8_t>>(r)
                                                           : std::vector<uint8_t>{};
}

void write_large_wav(const fs::path& path) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<short> chunk(1 << 16);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<short>((i * 37) % 20000 - 10000);
    for (sf_count_t done = 0; done < LARGE_SAMPLE_FRAMES; done += static_cast<sf_count_t>(chunk.size()))
        sf_write_short(
            f, chunk.data(),
            std::min<sf_count_t>(static_cast<sf_count_t>(chunk.size()), LARGE_SAMPLE_FRAMES - done));
    sf_close(f);
}

// The working directory's sample bank: the built-in files, with a user's long take in place of
// the vocal phrase. A first start copies all of them into the new project's "samples".
void make_bank(const fs::path& samples) {
    (void)ensure_default_wav_bank(samples);
    fs::remove(samples / "mic_take_01.wav");
    write_large_wav(samples / "mic_take_01.wav");
}

// `kilnmoth --export` started in `work` without a shell, so the kill reaches the program itself.
pid_t spawn_export(const fs::path& work, const fs::path& log) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view v(*e);
        if (!v.starts_with("DISPLAY=") && !v.starts_with("WAYLAND_DISPLAY=") && !v.starts_with("SDL_"))
            env.emplace_back(v);
    }
    env.emplace_back("SDL_AUDIODRIVER=disk");
    env.emplace_back("SDL_DISKAUDIOFILE=" + (log.parent_path() / "audio_out.raw").string());
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    const std::string binary = KILNMOTH_BINARY_PATH;
    std::vector<char*> argv = {const_cast<char*>("kilnmoth"), const_cast<char*>("--export"), nullptr};

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(work.c_str()) != 0 || out < 0) _exit(127);
        dup2(out, 1);
        dup2(out, 2);
        execve(binary.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Whether the path lies in a folder of an export that was cut short (its staging folder, or a set
// on its way in or out of "exports"), which the next run finishes or removes.
bool inside_export_swap_folder(const fs::path& rel) {
    for (const fs::path& part : rel.parent_path())
        if (is_export_swap_folder_name(part.string())) return true;
    return false;
}

// Every file under the working directory, except the temporary files of unfinished writes, the
// folders of an unfinished export and the (empty) lock files, is complete: samples equal their
// sources, WAVs hold every frame their header promises, and the song, metadata, state and MIDI
// files parse.
void expect_every_file_absent_or_complete(const fs::path& work) {
    const fs::path bank = work / "samples";
    for (const auto& entry : fs::recursive_directory_iterator(work)) {
        if (!entry.is_regular_file()) continue;
        const fs::path& p = entry.path();
        const std::string name = p.filename().string();
        const std::string rel = fs::relative(p, work).string();
        if (is_replacement_temp_name(name) || name == FOLDER_LOCK_FILE_NAME ||
            inside_export_swap_folder(fs::relative(p, work)))
            continue;
        SCOPED_TRACE(rel);
        if (p.parent_path().filename() == "samples" && p.parent_path() != bank) {
            EXPECT_EQ(bytes_of(p), bytes_of(bank / name)) << "a sample copy is not whole";
        } else if (p.extension() == ".wav") {
            SF_INFO info{};
            SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
            ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
            sf_close(f);
            EXPECT_EQ(fs::file_size(p), 44u + static_cast<uintmax_t>(info.frames * info.channels) * 2u);
        } else if (name == "song.kmb") {
            EXPECT_TRUE(std::holds_alternative<ProjectBinaryBundle>(decode_song_file(bytes_of(p))));
        } else if (name == "project.json") {
            EXPECT_FALSE(nlohmann::json::parse(testing::text_of(p), nullptr, false).is_discarded());
        } else if (name == "state.toml") {
            EXPECT_TRUE(std::holds_alternative<BootStateToml>(parse_boot_state_toml(testing::text_of(p))));
        } else if (name == "song.mid") {
            EXPECT_TRUE(testing::parse_smf(bytes_of(p)).file.has_value());
        } else {
            ADD_FAILURE() << "unexpected file";
        }
    }
}

struct Timings {
    Clock::duration saved{};  // until the state file, the save's last file, appeared
    Clock::duration total{};
};

// One undisturbed run, timed, so that the kills can be spread over its save and its export.
Timings time_one_run(const fs::path& work, const fs::path& log) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn_export(work, log);
    Timings t;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (t.saved == Clock::duration{} && fs::exists(work / "state.toml")) t.saved = Clock::now() - start;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    t.total = Clock::now() - start;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << testing::text_of(log);
    return t;
}

TEST(KilledSave, EveryFileIsAbsentOrCompleteAndTheNextRunFinishes) {
    TempDir outside;
    const fs::path bank = outside.path() / "bank";
    make_bank(bank);
    const fs::path log = outside.path() / "log.txt";

    // A fresh working directory sharing the bank's files (hard links: the program never writes an
    // existing bank file, and every write it does is a rename, which leaves the links alone).
    int runs = 0;
    const auto fresh_work = [&] {
        const fs::path work = outside.path() / ("work" + std::to_string(runs++));
        fs::create_directories(work / "samples");
        for (const auto& e : fs::directory_iterator(bank))
            fs::create_hard_link(e.path(), work / "samples" / e.path().filename());
        return work;
    };

    const Timings timing = time_one_run(fresh_work(), log);
    ASSERT_GT(timing.saved, Clock::duration{});

    std::vector<Clock::duration> kill_after;
    for (int k = 0; k < KILLS_DURING_SAVE; ++k)
        kill_after.push_back(timing.saved * (k + 1) / (KILLS_DURING_SAVE + 1));
    for (int k = 0; k < KILLS_DURING_EXPORT; ++k)
        kill_after.push_back(timing.saved +
                             (timing.total - timing.saved) * (k + 1) / (KILLS_DURING_EXPORT + 1));

    for (const Clock::duration delay : kill_after) {
        SCOPED_TRACE("killed after " +
                     std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(delay).count()) +
                     " ms");
        const fs::path work = fresh_work();
        const pid_t pid = spawn_export(work, log);
        std::this_thread::sleep_for(delay);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        expect_every_file_absent_or_complete(work);
        const fs::path project = work / "projects" / "CHIP_SYNTH_16";
        if (fs::exists(project / "song.kmb")) {
            TrackerModel m;
            EXPECT_TRUE(load_project_folder(m, project).ok);
        }

        // The next run completes the save and the export and leaves no temporary file or export
        // folder behind.
        const testing::CommandRun next = testing::run_kilnmoth(work, outside.path() / "logs", {"--export"});
        EXPECT_EQ(next.exit_code, 0) << next.err;
        expect_every_file_absent_or_complete(work);
        for (const auto& e : fs::recursive_directory_iterator(work)) {
            EXPECT_FALSE(is_replacement_temp_name(e.path().filename().string())) << e.path();
            EXPECT_FALSE(is_export_swap_folder_name(e.path().filename().string())) << e.path();
        }
        EXPECT_EQ(bytes_of(project / "samples" / "mic_take_01.wav"), bytes_of(bank / "mic_take_01.wav"));
        fs::remove_all(work);
    }
}

}  // namespace
}  // namespace kilnmoth
