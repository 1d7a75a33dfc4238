// kilnmoth: the tracker's executable. Opens the window by default; --export renders headless.
#include <cstdio>
#include <cstring>

#include "main/export_command.h"
#include "main/kilnmoth_app.h"

namespace {

constexpr const char* USAGE =
    "Usage: kilnmoth [--export | --help | --version]\n"
    "\n"
    "Kilnmoth, a hexadecimal audio utility: a 16-track tracker and synthesizer.\n"
    "All files are read and written relative to the working directory.\n"
    "\n"
    "  (no option)  open the tracker window\n"
    "  --export     load the last project, save it, export it offline and exit\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) {
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (std::strcmp(argv[1], "--version") == 0) {
            std::printf("kilnmoth %s\n", KILNMOTH_VERSION);
            return 0;
        }
        if (std::strcmp(argv[1], "--export") == 0) return kilnmoth::run_export_command();
        std::fprintf(stderr, "kilnmoth: unknown option '%s'\n%s", argv[1], USAGE);
        return 2;
    }
    return kilnmoth::run_tracker_window();
}
