/*
 * Builds the manifest as nested quoted blocks in one string and writes it out if the path is free.
 * The writer keeps no record of depth, so the caller passes the level for each line and must close
 * what it opened, innermost first. The same action texts feed both the action blocks and the
 * English section, which ties each title token to its translation.
 */
#include "steam/steam_input_manifest.h"

#include "steam/steam_input_actions.h"

namespace kilnmoth {

namespace {

class KeyValuesWriter {
  public:
    void open_block(int level, std::string_view key) {
        quoted_line(level, key);
        line(level, "{");
    }
    void close_block(int level) { line(level, "}"); }
    void pair(int level, std::string_view key, int tabs, std::string_view value) {
        indent(level);
        quote(key);
        // The caller gives the gap as a count of tabs, which must not be negative: the cast would
        // turn -1 into a huge length.
        text_.append(static_cast<std::size_t>(tabs), '\t');
        quote(value);
        text_ += '\n';
    }
    std::string take() { return std::move(text_); }

  private:
    void indent(int level) { text_.append(static_cast<std::size_t>(level), '\t'); }
    void quote(std::string_view s) {
        // Nothing is escaped, so a double quote inside s would end the string early for the
        // reader.
        text_ += '"';
        text_ += s;
        text_ += '"';
    }
    void line(int level, std::string_view s) {
        indent(level);
        text_ += s;
        text_ += '\n';
    }
    void quoted_line(int level, std::string_view s) {
        indent(level);
        quote(s);
        text_ += '\n';
    }
    std::string text_;
};

// The localisation key is the title token without its leading "#".
void english_pair(KeyValuesWriter& w, const SteamActionText& action) {
    w.pair(3, action.title_token.substr(1), action.english_tabs, action.english);
}

}  // namespace

std::string steam_input_manifest_text() {
    KeyValuesWriter w;
    w.open_block(0, "In Game Actions");
    w.open_block(1, "actions");
    w.open_block(2, STEAM_ACTION_SET_TEXT.name);
    w.pair(3, "title", STEAM_ACTION_SET_TEXT.title_tabs, STEAM_ACTION_SET_TEXT.title_token);
    w.open_block(3, "StickPadGyro");
    w.open_block(4, STEAM_STICK_ACTION_TEXT.name);
    w.pair(5, "title", STEAM_STICK_ACTION_TEXT.title_tabs, STEAM_STICK_ACTION_TEXT.title_token);
    w.pair(5, "input_mode", 1, "joystick_move");
    w.close_block(4);
    w.close_block(3);
    w.open_block(3, "Button");
    for (const SteamActionText& action : STEAM_DIGITAL_ACTIONS) {
        w.pair(4, action.name, action.title_tabs, action.title_token);
    }
    w.close_block(3);
    w.close_block(2);
    w.close_block(1);
    w.open_block(1, "localization");
    w.open_block(2, "english");
    english_pair(w, STEAM_ACTION_SET_TEXT);
    english_pair(w, STEAM_STICK_ACTION_TEXT);
    // Walks the same array as the buttons above, so an action added there gets its title and its
    // text together.
    for (const SteamActionText& action : STEAM_DIGITAL_ACTIONS) english_pair(w, action);
    w.close_block(2);
    w.close_block(1);
    w.close_block(0);
    return w.take();
}

bool ensure_steam_input_manifest(Environment& env) {
    const std::string path(STEAM_INPUT_MANIFEST_PATH);
    if (env.path_exists(path)) return false;
    // An empty optional from write_file means success, so false covers both a kept file and a
    // failed write.
    return !env.write_file(path, steam_input_manifest_text()).has_value();
}

}  // namespace kilnmoth
