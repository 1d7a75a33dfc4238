/*
 * Loads a song in two steps, a size-limited read and then a decode, and turns a failure of either
 * into one status text whose prefix tells which step failed.
 */
#include "persistence/song_file_io.h"

#include "persistence/file_io.h"
#include "persistence/song_file_codec.h"

namespace kilnmoth {

std::variant<ProjectBinaryBundle, SongReadError> read_song_file(const std::filesystem::path& song_path) {
    auto bytes = read_file_bytes(song_path, MAX_SONG_FILE_BYTES);
    if (const auto* err = std::get_if<FileError>(&bytes))
        return SongReadError{READ_SONG_ERR_PREFIX + err->description};
    SongDecodeResult decoded = decode_song_file(std::get<std::vector<uint8_t>>(bytes));
    if (const auto* err = std::get_if<SongDecodeError>(&decoded))
        return SongReadError{SONG_DESER_ERR_PREFIX + err->description};
    // Moved out of the local variant, so the bundle isn't copied.
    return std::move(std::get<ProjectBinaryBundle>(decoded));
}

}  // namespace kilnmoth
