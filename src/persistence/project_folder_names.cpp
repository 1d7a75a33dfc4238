#include "persistence/project_folder_names.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "project/utf8_text.h"

namespace kilnmoth {

namespace {

bool is_kept_folder_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Code points with the Unicode White_Space property.
constexpr std::array<uint32_t, 25> WHITE_SPACE = {
    0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003,
    0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};

bool is_white_space(uint32_t cp) {
    for (uint32_t w : WHITE_SPACE)
        if (w == cp) return true;
    return false;
}

// Bytes of the code point at text[at] of valid text (1 for a stray byte, which valid text has not).
std::size_t utf8_length_at(std::string_view text, std::size_t at) {
    const std::optional<Utf8CodePoint> c = decode_utf8(text, at);
    return c ? c->length : 1;
}

// Characters that some file system the program writes to (or a path on one) cannot hold in a
// file name: separators, NUL and the other control characters, and what Windows reserves.
bool is_unsafe_file_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

// At most max_bytes of valid UTF-8 text, cut before a code point, never inside one.
std::string utf8_prefix(std::string_view text, std::size_t max_bytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t n = utf8_length_at(text, end);
        if (end + n > max_bytes) break;
        end += n;
    }
    return std::string(text.substr(0, end));
}

// FNV-1a of the name, as eight lower-case hex digits: the same name always gives the same tag.
std::string name_hash_hex(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08x", h);
    return buf;
}

}  // namespace

std::string project_folder_name(std::string_view project_name) {
    const std::string text = lossy_utf8(project_name);
    std::string folder;
    for (size_t i = 0; i < text.size();) {
        const size_t n = utf8_length_at(text, i);
        folder += (n == 1 && is_kept_folder_char(text[i])) ? text[i] : '_';
        i += n;
    }
    return folder.empty() ? std::string(FALLBACK_FOLDER_NAME) : folder;
}

bool is_plain_folder_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    const std::filesystem::path p{std::string(name)};
    return !p.has_root_name() && !p.has_root_directory() && p.filename() == p;
}

std::string_view trim_white_space(std::string_view text) {
    while (!text.empty()) {
        const std::optional<Utf8CodePoint> first = decode_utf8(text);
        if (!first || !is_white_space(first->value)) break;
        text.remove_prefix(first->length);
    }
    while (!text.empty()) {
        const std::optional<Utf8CodePoint> last = decode_last_utf8(text);
        if (!last || !is_white_space(last->value)) break;
        text.remove_suffix(last->length);
    }
    return text;
}

std::string sample_file_name(std::string_view slot_name) {
    if (slot_name.ends_with(WAV_EXTENSION)) return std::string(slot_name);
    return std::string(slot_name) + std::string(WAV_EXTENSION);
}

std::string safe_sample_file_name(std::string_view slot_name) {
    const std::string file = sample_file_name(lossy_utf8(slot_name));
    std::string stem = file.substr(0, file.size() - WAV_EXTENSION.size());
    bool changed = file != sample_file_name(slot_name);
    for (char& c : stem) {
        if (is_unsafe_file_char(c)) {
            c = '_';
            changed = true;
        }
    }
    if (!changed && file.size() <= MAX_SAMPLE_FILE_NAME_BYTES) return file;
    // The name had to change: its short hash keeps it apart from a slot whose name reads the same
    // after the change ("a\b.wav" and "a_b.wav" stay two files).
    const std::string tag = "-" + name_hash_hex(slot_name);
    return utf8_prefix(stem, MAX_SAMPLE_FILE_NAME_BYTES - tag.size() - WAV_EXTENSION.size()) + tag +
           std::string(WAV_EXTENSION);
}

std::string numbered_sample_file_name(std::string_view file_name, unsigned number) {
    if (number <= 1) return std::string(file_name);
    const std::string_view stem = file_name.ends_with(WAV_EXTENSION)
                                      ? file_name.substr(0, file_name.size() - WAV_EXTENSION.size())
                                      : file_name;
    const std::string tag = "-" + std::to_string(number);
    return utf8_prefix(stem, MAX_SAMPLE_FILE_NAME_BYTES - tag.size() - WAV_EXTENSION.size()) + tag +
           std::string(WAV_EXTENSION);
}

}  // namespace kilnmoth
