/*
 * Turns a program_data into a flat byte string and back. encode_record appends the fields through
 * a record_writer, and decode_record takes them off in the same order through a record_reader,
 * which throws std::runtime_error on bytes that do not fit. Nothing in the bytes names a field, so
 * a change to one side needs the same change at the same place on the other. Fields not written
 * here, such as document and faithful, come back as a fresh program_data has them.
 */
#include "map/record_codec.h"

#include <cstdint>
#include <stdexcept>

namespace vmap {

// A record is its fields in a fixed order: each number as four bytes, least
// significant first; each string as its length, then its bytes; each list as
// its length, then its items. Built and read field by field, without a
// document tree in between: decoding the records was most of the map
// process's time while the workers read.

namespace {

class record_writer {
public:
    // 300 is 0x12C and is written as the bytes 2C 01 00 00, whatever the byte order of the
    // machine.
    void number(uint32_t n) {
        for (int i = 0; i < 4; ++i) out_ += static_cast<char>((n >> (8 * i)) & 0xFF);
    }
    // A negative number goes through its unsigned form: -1 is written as four FF bytes, and
    // signed_number() turns them back into -1.
    void number(int n) { number(static_cast<uint32_t>(n)); }
    void flag(bool b) { out_ += b ? '\1' : '\0'; }
    void text(const std::string& s) {
        number(static_cast<uint32_t>(s.size()));
        out_ += s;
    }
    template <typename T, typename F>
    void list(const std::vector<T>& items, F each) {
        number(static_cast<uint32_t>(items.size()));
        for (const T& item : items) each(item);
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Reads from the front, with at_ as the next unread byte. Each read checks that enough bytes are
// left before it touches them. The string is held by reference, so it must outlive the reader.
class record_reader {
public:
    explicit record_reader(const std::string& bytes) : bytes_(bytes) {}

    uint32_t number() {
        need(4);
        uint32_t n = 0;
        // The step through unsigned char matters where char is signed: a byte of 0x80 or more
        // would otherwise widen to a negative value and set all the higher bits.
        for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += 4;
        return n;
    }
    int signed_number() { return static_cast<int>(number()); }
    bool flag() {
        need(1);
        const char c = bytes_[at_++];
        if (c != '\0' && c != '\1') fail("a flag that is neither 0 nor 1");
        return c == '\1';
    }
    std::string text() {
        const uint32_t n = number();
        // Checked first because substr would quietly return a shorter string when fewer than n
        // bytes are left.
        need(n);
        std::string s = bytes_.substr(at_, n);
        at_ += n;
        return s;
    }
    // A list's length: every item takes at least one byte.
    uint32_t count() {
        const uint32_t n = number();
        // The callers size a vector by this number, so a damaged length must fail before the
        // allocation: with 10 bytes left, a count of 4000000000 throws here.
        need(n);
        return n;
    }
    // last is the highest value accepted. The comparison is unsigned, so a stored negative number
    // looks huge and is refused too.
    template <typename E>
    E kind(int last) {
        const uint32_t n = number();
        if (n > static_cast<uint32_t>(last)) fail("a kind out of range");
        return static_cast<E>(n);
    }
    void finish() const {
        if (at_ != bytes_.size()) fail("bytes after the record");
    }

private:
    void need(size_t n) const {
        // at_ never passes the end, so the subtraction cannot wrap, while at_ + n could for a
        // large n.
        if (bytes_.size() - at_ < n) fail("a record cut short");
    }
    [[noreturn]] static void fail(const char* why) {
        throw std::runtime_error(std::string("a worker's record does not decode: ") + why);
    }

    const std::string& bytes_;
    size_t at_ = 0;
};

void put_lines(record_writer& w, const std::vector<tree_line>& lines) {
    w.list(lines, [&](const tree_line& l) {
        w.number(l.tree);
        w.number(l.depth);
        w.text(l.name);
        w.text(l.desc);
        w.flag(l.has_desc);
        w.number(static_cast<int>(l.kind));
        w.flag(l.repeated);
        w.flag(l.has_children);
    });
}

// Mirrors put_lines field by field; the braces and statements keep the reads in that order.
std::vector<tree_line> get_lines(record_reader& r) {
    std::vector<tree_line> out(r.count());
    for (tree_line& l : out) {
        l.tree = r.signed_number();
        l.depth = r.signed_number();
        l.name = r.text();
        l.desc = r.text();
        l.has_desc = r.flag();
        // call is taken as the highest entry_kind, here and in decode_record: a kind numbered
        // above it would be written but refused on reading.
        l.kind = r.kind<entry_kind>(static_cast<int>(entry_kind::call));
        l.repeated = r.flag();
        l.has_children = r.flag();
    }
    return out;
}

void put_sections(record_writer& w, const std::vector<section_entry>& sections) {
    w.list(sections, [&](const section_entry& s) {
        w.text(s.name);
        w.text(s.desc);
    });
}

std::vector<section_entry> get_sections(record_reader& r) {
    std::vector<section_entry> out(r.count());
    for (section_entry& s : out) {
        s.name = r.text();
        s.desc = r.text();
    }
    return out;
}

}  // namespace

std::string encode_record(const program_data& p) {
    record_writer w;
    w.text(p.source);
    w.text(p.program_name);
    w.text(p.dialect);
    w.number(static_cast<int>(p.status));
    w.text(p.error);
    w.list(p.parts, [&](const part_entry& e) {
        w.text(e.member);
        w.text(e.file);
        w.text(e.error);
        w.text(e.title);
        w.flag(e.found);
    });
    w.list(p.data_sections, [&](const std::string& s) { w.text(s); });
    put_sections(w, p.sections);
    w.list(p.entries, [&](const call_entry& e) {
        w.text(e.caller);
        w.text(e.callee);
        w.number(static_cast<int>(e.kind));
    });
    put_lines(w, p.tree);
    put_lines(w, p.unused_trees);
    put_sections(w, p.unperformed);
    // No length is written for counts: the decoder reads as many numbers as a fresh program_data's
    // counts holds, so both sides must agree on that size.
    for (int count : p.counts) w.number(count);
    w.text(p.table_overflow);
    w.number(p.parts_not_kept);
    w.number(p.data_sections_not_kept);
    return w.take();
}

// Either returns a whole record or throws; a partly filled one never reaches the caller.
program_data decode_record(const std::string& bytes) {
    record_reader r(bytes);
    program_data p;
    p.source = r.text();
    p.program_name = r.text();
    p.dialect = r.text();
    p.status = r.kind<read_status>(static_cast<int>(read_status::stopped));
    p.error = r.text();
    p.parts.resize(r.count());
    for (part_entry& e : p.parts) {
        e.member = r.text();
        e.file = r.text();
        e.error = r.text();
        e.title = r.text();
        e.found = r.flag();
    }
    p.data_sections.resize(r.count());
    for (std::string& s : p.data_sections) s = r.text();
    p.sections = get_sections(r);
    p.entries.resize(r.count());
    for (call_entry& e : p.entries) {
        e.caller = r.text();
        e.callee = r.text();
        e.kind = r.kind<entry_kind>(static_cast<int>(entry_kind::call));
    }
    p.tree = get_lines(r);
    p.unused_trees = get_lines(r);
    p.unperformed = get_sections(r);
    for (int& count : p.counts) count = r.signed_number();
    p.table_overflow = r.text();
    p.parts_not_kept = r.signed_number();
    p.data_sections_not_kept = r.signed_number();
    // Bytes left over mean that the two sides disagree on the layout, even if each single read
    // succeeded.
    r.finish();
    return p;
}

}  // namespace vmap
