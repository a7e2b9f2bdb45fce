// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The encodings an imported file may come in, and its texts as characters.
//
// Without a choice of the user's, the file says: UTF-8 after a UTF-8
// byte-order mark, UTF-16 after a UTF-16 mark; else the bytes as a whole
// decide. A file whose multi-byte UTF-8 characters outnumber its bytes that
// are no UTF-8 is UTF-8 (a few bad bytes in a UTF-8 file do not make every
// "ů" of it "ĹŻ"): its texts with bad bytes are not decoded but named by
// Fault, so that an import lists them. Any other file is Windows-1250 (what
// Czech Windows programs write), or ISO 8859-2 when it holds none of the
// bytes 0x80-0x9F that Windows-1250 uses for "š", "ž", "ť" and their
// capitals, quotes and dashes, but the bytes ISO 8859-2 has for "š", "ž" or
// "ť".
//
// The bytes are brought to UTF-8 (from UTF-16) or left as they are, so that a
// reader finds its ASCII marks (quotes, separators, line ends, "<") as single
// bytes and decodes only the texts between them.
#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace exchange {

// The encodings a user may choose for a file (UTF-16 only as its mark says).
enum class FileEncoding { Utf8, Windows1250, Iso8859_2, Utf16 };

class TextDecoding {
public:
    // Takes a file's bytes and reads them in encoding, or in the one they
    // show (see above). A byte-order mark of the encoding read is dropped; a
    // UTF-16 file without a mark is read in the byte order its zero bytes
    // suggest.
    explicit TextDecoding(std::string bytes, std::optional<FileEncoding> encoding = std::nullopt);
    // Texts that are UTF-8 bytes already, with no file around them.
    static TextDecoding Utf8Texts();

    // The file's bytes, UTF-8 for a UTF-16 file.
    std::string_view Bytes() const { return bytes_; }
    FileEncoding Encoding() const { return encoding_; }
    // Whether the texts are UTF-8 bytes (a UTF-8 or UTF-16 file).
    bool Utf8() const { return pieces_ == Pieces::Utf8; }

    // A text of the bytes as characters; a bad UTF-8 sequence becomes
    // U+FFFD.
    QString Decode(std::string_view piece) const;
    // Why a text of the bytes is not text in the file's encoding (a bad
    // UTF-8 sequence, its first byte named), or an empty string when it is.
    QString Fault(std::string_view piece) const;
    // The length of piece's longest prefix of at most size bytes that ends
    // at a character's end.
    std::size_t Prefix(std::string_view piece, std::size_t size) const;

private:
    enum class Pieces { Utf8, Windows1250, Iso8859_2 };
    TextDecoding() = default;

    std::string bytes_;
    FileEncoding encoding_ = FileEncoding::Utf8;
    Pieces pieces_ = Pieces::Utf8;
};

// True when bytes are UTF-8 throughout (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes);

// What a scan of bytes as UTF-8 found.
struct Utf8Census {
    std::size_t multiByte = 0; // well-formed characters of two to four bytes
    std::size_t bad = 0;       // ill-formed sequences
    std::size_t firstBad = std::string_view::npos;
};
Utf8Census CountUtf8(std::string_view bytes);

} // namespace exchange
