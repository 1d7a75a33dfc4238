// What a folder operation hands back for the status line.
#pragma once

#include <string>

namespace kilnmoth {

struct PersistResult {
    bool ok = false;
    std::string text;  // success text, or error text without the caller's "SAVE ERR: " style prefix

    static PersistResult success(std::string t) { return {true, std::move(t)}; }
    static PersistResult failure(std::string t) { return {false, std::move(t)}; }
};

}  // namespace kilnmoth
