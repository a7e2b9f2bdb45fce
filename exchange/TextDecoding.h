// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The encodings an imported file may come in: UTF-8 with or without a
// byte-order mark, UTF-16 with a mark, or else Windows-1250 (what Czech
// Windows programs write). The bytes are brought to UTF-8 or left as
// Windows-1250, so that a reader finds its ASCII marks (quotes, separators,
// line ends, "<") as single bytes and decodes only the texts between them.
#include <QString>
#include <QStringDecoder>

#include <string>
#include <string_view>

namespace exchange {

enum class ByteEncoding { Utf8, Ansi };

// The encodings a user may choose for a file (UTF-16 only as its mark says).
enum class FileEncoding { Utf8, Windows1250, Iso8859_2, Utf16 };

class TextDecoding {
public:
    // Takes a file's bytes: drops a UTF-8 mark, turns UTF-16 with a mark
    // into UTF-8, and tells UTF-8 (valid throughout) from Windows-1250.
    explicit TextDecoding(std::string bytes);

    std::string_view Bytes() const { return bytes_; }
    ByteEncoding Encoding() const { return encoding_; }
    // One text of the bytes as characters.
    QString Decode(std::string_view piece);

private:
    std::string bytes_;
    ByteEncoding encoding_ = ByteEncoding::Utf8;
    QStringDecoder ansi_;
};

// True when bytes are UTF-8 throughout (no overlong forms, no surrogates).
bool IsUtf8(std::string_view bytes);

} // namespace exchange
