// JSON texts made with RapidJSON's Writer and appended to a std::string:
// map.json and the data that the pages hold. Every string goes out
// as UTF-8; bytes that are not (the converter never makes them) become
// U+FFFD, so that the text is always valid JSON in UTF-8.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <string_view>
#include <vector>

namespace vmap {

using json_writer = rapidjson::Writer<rapidjson::StringBuffer>;

// One JSON value (of any depth), appended to out when this ends (or on
// flush): RapidJSON's writer puts characters fastest into its own buffer
// (writing into the string a character at a time took 1.1 s of 75 MB of
// map.json, through the buffer 0.65 s).
class json_text {
public:
    // capacity: the buffer's first size, for a text of about that size.
    explicit json_text(std::string& out, size_t capacity = rapidjson::StringBuffer::kDefaultCapacity)
        : out_(out), buffer_(nullptr, capacity), writer_(buffer_, nullptr, 8) {}
    ~json_text() { flush(); }
    json_text(const json_text&) = delete;
    json_text& operator=(const json_text&) = delete;
    json_writer& writer() { return writer_; }
    // Where the text stands: the place the next member or item goes.
    size_t size() const { return out_.size() + buffer_.GetSize(); }
    void flush() {
        out_.append(buffer_.GetString(), buffer_.GetSize());
        buffer_.Clear();
    }

private:
    std::string& out_;
    rapidjson::StringBuffer buffer_;
    json_writer writer_;
};

bool is_valid_utf8(std::string_view bytes);
// The bytes with each maximal run that is no part of a UTF-8 character
// replaced by U+FFFD.
std::string valid_utf8(std::string_view bytes);

void put_json(json_writer& w, std::string_view text);
inline void put_json(json_writer& w, const std::string& text) { put_json(w, std::string_view(text)); }
inline void put_json(json_writer& w, const char* text) { put_json(w, std::string_view(text)); }
inline void put_json(json_writer& w, int n) { w.Int(n); }
inline void put_json(json_writer& w, size_t n) { w.Uint64(n); }
inline void put_json(json_writer& w, bool b) { w.Bool(b); }
void put_json(json_writer& w, const std::vector<int>& numbers);

// A member: its name, then its value.
template <typename T>
void put_member(json_writer& w, const char* key, const T& value) {
    w.Key(key);
    put_json(w, value);
}

// An array of the values.
template <typename... Values>
void put_row(json_writer& w, const Values&... values) {
    w.StartArray();
    (put_json(w, values), ...);
    w.EndArray();
}

// The JSON text with "<", ">" and "&" written as \u escapes, so that it can
// stand inside an HTML script element (no "</script>" can close it).
std::string json_for_html(std::string_view json);

}  // namespace vmap
