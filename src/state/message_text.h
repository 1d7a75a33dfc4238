// A message of the model (status, activity, instrument) that remembers when it was last written, so
// that the frame's one status line can show the newest of them. It is a std::string in every other
// respect; only assigning a text counts as writing. UI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kilnmoth {

class MessageText : public std::string {
  public:
    MessageText() = default;
    // A starting text counts as older than anything written later.
    explicit MessageText(std::string_view text) : std::string(text) {}

    // Writing a text makes it the newest message. Copying another MessageText keeps its age, so
    // `status_line = activity_line = text` leaves both equally new.
    MessageText& operator=(std::string_view text) {
        assign(text);
        written_ = next_write_order();
        return *this;
    }
    MessageText& operator=(const MessageText&) = default;
    MessageText& operator=(MessageText&&) = default;
    MessageText(const MessageText&) = default;
    MessageText(MessageText&&) = default;
    ~MessageText() = default;

    uint64_t written() const { return written_; }  // larger is newer; 0 for a starting text

  private:
    static uint64_t next_write_order();  // safe from any thread (an export's working model)
    uint64_t written_ = 0;
};

}  // namespace kilnmoth
