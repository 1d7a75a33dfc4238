// keys.toml in the working folder: the actions whose keys differ from their defaults, one line each
// (`save = ["CTRL+S"]`). A file that is damaged in any way is refused whole: the defaults stay and
// nothing of it is applied.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "input/key_table.h"
#include "platform/durable_file.h"

namespace kilnmoth {

inline constexpr std::string_view KEYS_FILE_NAME = "keys.toml";

// The file's text for a table: only the actions off their defaults, in the Mapping screen's order.
std::string encode_key_table(const KeyTable& table);
// The table a file's text describes, or why it is refused ("line 3: unknown action \"jump\"").
std::variant<KeyTable, std::string> parse_key_table(std::string_view text);

struct KeyFileLoad {
    KeyTable table;                    // the defaults unless the file was read whole
    std::optional<std::string> error;  // "KEYS.TOML ERR: ... (DEFAULT KEYS USED)"; none for a missing file
};
KeyFileLoad load_key_file(const std::filesystem::path& path);

// Writes the table replacing the file whole (a failed write leaves the old file); an all-default
// table leaves only the file's comment. nullopt on success.
std::optional<FileError> save_key_file(const std::filesystem::path& path, const KeyTable& table);

}  // namespace kilnmoth
