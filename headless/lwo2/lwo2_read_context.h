// What the parts of the LWO2 reader share while they read one file: the
// chunk path they are in and the messages they make, each of the form
// "file: FORM.SURF.BLOK at byte 812: what".
#pragma once

#include "headless/lwo2/iff_cursor.h"
#include "headless/lwo2/lwo2_model.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace headless::lwo2 {

class ReadContext {
public:
    explicit ReadContext(std::string_view fileName) : fileName_(fileName) { path_.push_back(ids::FORM); }

    // Enters a chunk for the messages made while it lives.
    class Scope {
    public:
        Scope(ReadContext& context, Id id) : context_(context) { context_.path_.push_back(id); }
        ~Scope() { context_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& context_;
    };

    // The first error wins; both answer false so that a reader can return them.
    bool fail(size_t offset, const std::string& text) { return failAt(pathText(), offset, text); }
    bool failAt(const std::string& path, size_t offset, const std::string& text);
    bool failed(const Cursor& c, const std::string& context = "") {
        return fail(c.failureOffset(), context + c.failure());
    }
    void note(size_t offset, const std::string& text) { noteAt(pathText(), offset, text); }
    void noteAt(const std::string& path, size_t offset, const std::string& text);

    // An enumeration outside 0..last falls back to its default, with a note.
    uint16_t checked(uint16_t value, uint16_t last, uint16_t fallback, size_t offset, const char* what);

    // Walks the sub-chunks of a container: `visit(header, body)` reads one
    // and answers false after reporting an error. A child never reaches past
    // its parent, whatever it reads.
    template <class Visit> bool eachSubChunk(Cursor& parent, Visit&& visit) {
        while (!parent.atEnd()) {
            if (parent.remaining() < 6) {
                note(parent.offset(),
                     "skipped " + std::to_string(parent.remaining()) + " bytes too short for a sub-chunk");
                return true;
            }
            ChunkHeader header;
            if (!parent.chunk(header, SizeField::Two)) {
                Scope scope(*this, header.id);
                return failed(parent);
            }
            Scope scope(*this, header.id);
            Cursor body = parent.body(header);
            if (!visit(header, body))
                return false;
        }
        return true;
    }

    std::string takeError() { return std::move(error_); }
    std::vector<std::string> takeNotes() { return std::move(notes_); }

private:
    std::string pathText() const;

    std::string_view fileName_;
    std::vector<Id> path_;
    std::string error_;
    std::vector<std::string> notes_;
};

// The rest of a chunk, kept as it is.
inline RawChunk readRaw(const ChunkHeader& header, Cursor& c) {
    const auto data = c.bytes(c.remaining());
    return RawChunk{header.id, std::vector<uint8_t>(data.begin(), data.end())};
}

inline std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace headless::lwo2
