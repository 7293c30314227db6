// JSON texts written straight into a std::string through RapidJSON's
// Writer: map.json and the data that the pages hold. Every string goes out
// as UTF-8; bytes that are not (the converter never makes them) become
// U+FFFD, so that the text is always valid JSON in UTF-8.
#pragma once

#include <rapidjson/writer.h>

#include <string>
#include <string_view>
#include <vector>

namespace vmap {

// RapidJSON's output stream over a std::string: each character appended.
class string_stream {
public:
    using Ch = char;
    explicit string_stream(std::string& out) : out_(out) {}
    void Put(char c) { out_.push_back(c); }
    void Flush() {}
    const std::string& text() const { return out_; }

private:
    std::string& out_;
};

using json_writer = rapidjson::Writer<string_stream>;

// One JSON value (of any depth) appended to out.
class json_text {
public:
    explicit json_text(std::string& out) : stream_(out), writer_(stream_, nullptr, 8) {}
    json_writer& writer() { return writer_; }
    // Where the text stands: the place the next member or item goes.
    size_t size() const { return stream_.text().size(); }

private:
    string_stream stream_;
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
