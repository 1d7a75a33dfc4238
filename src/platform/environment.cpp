/*
 * Screens a variable's raw bytes for use as text, passing accepted values on unchanged.
 */
#include "platform/environment.h"

namespace kilnmoth {

std::optional<std::string> unicode_var(const Environment& env, std::string_view name) {
    std::optional<std::string> value = env.var(name);
    if (value && !is_valid_utf8(*value)) return std::nullopt;
    return value;
}

}  // namespace kilnmoth
