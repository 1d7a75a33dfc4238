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

// Byte length of the UTF-8 sequence introduced by a lead byte of valid text.
size_t sequence_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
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

uint32_t decode_code_point(std::string_view seq) {
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(seq[i])); };
    switch (seq.size()) {
        case 1:
            return b(0);
        case 2:
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    }
}

// The last complete code point of text, when text ends in valid UTF-8.
std::string_view last_sequence(std::string_view text) {
    size_t start = text.size();
    for (int k = 0; k < 4 && start > 0; ++k) {
        --start;
        if ((static_cast<uint8_t>(text[start]) & 0xC0) != 0x80) break;
    }
    const std::string_view seq = text.substr(start);
    return is_valid_utf8(seq) ? seq : std::string_view{};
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
        const std::size_t n = sequence_length(static_cast<uint8_t>(text[end]));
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
        const size_t n = sequence_length(static_cast<uint8_t>(text[i]));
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
        const size_t n = sequence_length(static_cast<uint8_t>(text.front()));
        if (n > text.size() || !is_valid_utf8(text.substr(0, n)) ||
            !is_white_space(decode_code_point(text.substr(0, n))))
            break;
        text.remove_prefix(n);
    }
    while (!text.empty()) {
        const std::string_view seq = last_sequence(text);
        if (seq.empty() || !is_white_space(decode_code_point(seq))) break;
        text.remove_suffix(seq.size());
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
