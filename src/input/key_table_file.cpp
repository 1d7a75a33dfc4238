/*
 * Stores the key table as TOML text and reads it back. Writing lists just the actions that differ
 * from their defaults; reading starts from a default table and replaces the chords of each action
 * listed. Chords are put in unchecked and the finished table is checked once at the end. Any error
 * rejects the whole text, and load_key_file then answers with default keys and a message.
 */
#include "input/key_table_file.h"

#include <toml++/toml.h>
#include <system_error>

#include "input/key_names.h"

namespace kilnmoth {

namespace {

constexpr uint64_t KEYS_FILE_LIMIT = 64 * 1024;  // a file of every action with every key is a few KB
constexpr std::string_view KEYS_TABLE = "keys";

std::string at_line(const toml::node& node) {
    return "line " + std::to_string(node.source().begin.line) + ": ";
}

std::optional<KeyAction> action_by_id(std::string_view id) {
    for (const KeyActionInfo& info : KEY_ACTIONS)
        if (info.id == id) return info.action;
    return std::nullopt;
}

// One entry of [keys]: its chords, or why it is refused.
std::variant<std::vector<KeyChord>, std::string> read_chords(std::string_view id, const toml::node& value) {
    // One bad item refuses the whole entry, and the message gives the line of the item or list at
    // fault.
    const toml::array* list = value.as_array();
    if (list == nullptr) return at_line(value) + std::string(id) + " is not a list of keys";
    // An action cannot be left without keys through the file; leaving its entry out is what gives
    // the defaults.
    if (list->empty()) return at_line(value) + std::string(id) + " has no key";
    std::vector<KeyChord> chords;
    for (const toml::node& item : *list) {
        const std::optional<std::string> text = item.value<std::string>();
        if (!text) return at_line(item) + std::string(id) + ": a key is not a text";
        const std::optional<KeyChord> chord = parse_chord(*text);
        if (!chord) return at_line(item) + std::string(id) + ": unknown key \"" + *text + "\"";
        chords.push_back(*chord);
    }
    return chords;
}

}  // namespace

std::string encode_key_table(const KeyTable& table) {
    std::string out =
        "# Kilnmoth keys: the actions moved from their default keys (the Mapping screen writes this file).\n"
        "# A key is its name with CTRL+, SHIFT+ or ALT+ before it. Remove a line to get the default back.\n";
    out += "[" + std::string(KEYS_TABLE) + "]\n";
    for (const KeyActionInfo& info : KEY_ACTIONS) {
        // An action left out follows the defaults when the file is read again.
        if (table.is_default(info.action)) continue;
        out += std::string(info.id) + " = [";
        const std::vector<KeyChord>& chords = table.chords(info.action);
        // File names contain no quote or backslash, so they go between quotes unescaped: CTRL+S
        // and F5 become ["CTRL+S", "F5"].
        for (std::size_t i = 0; i < chords.size(); ++i)
            out += (i > 0 ? ", \"" : "\"") + chord_file_name(chords[i]) + "\"";
        out += "]\n";
    }
    return out;
}

std::variant<KeyTable, std::string> parse_key_table(std::string_view text) {
    toml::table doc;
    try {
        // Syntax errors arrive as an exception and leave as a message, like the errors found
        // further down.
        doc = toml::parse(text);
    } catch (const toml::parse_error& e) {
        return "line " + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
    }
    KeyTable table;
    for (const auto& [name, node] : doc) {
        if (name.str() != KEYS_TABLE)
            return at_line(node) + "unknown entry \"" + std::string(name.str()) + "\"";
        const toml::table* keys = node.as_table();
        if (keys == nullptr) return at_line(node) + "keys is not a table";
        for (const auto& [id, value] : *keys) {
            const std::optional<KeyAction> action = action_by_id(id.str());
            if (!action) return at_line(value) + "unknown action \"" + std::string(id.str()) + "\"";
            auto chords = read_chords(id.str(), value);
            if (auto* why = std::get_if<std::string>(&chords)) return *why;
            table.set_chords(*action, std::get<std::vector<KeyChord>>(std::move(chords)));
        }
    }
    // Checked after the last entry, because two actions trading F1 and F2 share a chord for a
    // moment while the entries are applied. This also catches a listed chord that clashes with the
    // default of an action not listed.
    if (std::optional<std::string> problem = table.first_problem()) return *problem;
    return table;
}

KeyFileLoad load_key_file(const std::filesystem::path& path) {
    std::error_code ec;
    // An absent file means defaults without a message. If the check itself fails, ec is set and
    // the read below is tried, so its error can be reported.
    if (!std::filesystem::exists(path, ec) && !ec) return {};
    const auto ignored = [](const std::string& why) {
        // Builds a fresh table, so no entry of a rejected file takes effect.
        return KeyFileLoad{KeyTable{}, "KEYS.TOML ERR: " + why + " (DEFAULT KEYS USED)"};
    };
    auto text = read_file_text(path, KEYS_FILE_LIMIT);
    if (auto* error = std::get_if<FileError>(&text)) return ignored(error->description);
    auto table = parse_key_table(std::get<std::string>(text));
    if (auto* why = std::get_if<std::string>(&table)) return ignored(*why);
    return {std::get<KeyTable>(std::move(table)), std::nullopt};
}

std::optional<FileError> save_key_file(const std::filesystem::path& path, const KeyTable& table) {
    // The encoded string is a temporary that lives until the call returns, long enough for the
    // view of it. An all-default table still writes the heading and an empty [keys], which reads
    // back as the defaults.
    return write_file_replacing(path, std::string_view(encode_key_table(table)));
}

}  // namespace kilnmoth
