// Feeds arbitrary text to the state file reader. Whatever parses must write back to a file
// that parses to the same record, and must clamp into the model's bounds.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "persistence/boot_state_toml.h"
#include "project/utf8_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kilnmoth;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = parse_boot_state_toml(text);
    const auto* state = std::get_if<BootStateToml>(&result);
    if (state == nullptr) return 0;

    const auto again = parse_boot_state_toml(encode_boot_state_toml(*state));
    const auto* second = std::get_if<BootStateToml>(&again);
    if (second == nullptr || *second != *state) std::abort();

    const BootStateToml c = clamp_boot_state(*state);
    if (c.active_track > 15 || c.cursors[ScreenId::Song].row > 31 || c.cursors[ScreenId::Chain].col > 1 ||
        c.active_table > 63 || c.cursors[ScreenId::Theme].col > 2)
        std::abort();
    return 0;
}
