// One visitor from several lambdas, for std::visit over the variants of commands and changes.
#pragma once

namespace kilnmoth {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;  // clang 14 has no deduction for aggregates yet

}  // namespace kilnmoth
