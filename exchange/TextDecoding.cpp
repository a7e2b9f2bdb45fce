// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/TextDecoding.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace exchange {

namespace {

bool StartsWithBytes(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

// The characters of the 256 bytes of a single-byte encoding, as Qt decodes
// them.
using ByteTable = std::array<char16_t, 256>;

ByteTable MakeTable(const char* name)
{
    QStringDecoder decoder(name);
    ByteTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const QString character = decoder.decode(QByteArrayView(&c, 1));
        table[static_cast<std::size_t>(byte)] = character.size() == 1 ? character[0].unicode() : u'\uFFFD';
        decoder.resetState();
    }
    return table;
}

const ByteTable& Windows1250Table()
{
    static const ByteTable table = MakeTable("windows-1250");
    return table;
}

const ByteTable& Iso8859_2Table()
{
    static const ByteTable table = MakeTable("ISO-8859-2");
    return table;
}

// A file's UTF-16 without its mark, as UTF-8, a piece at a time (the whole
// text as UTF-16 characters would cost as much again as the file).
std::string Utf16ToUtf8(std::string_view bytes, bool littleEndian)
{
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    QStringDecoder decoder(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    std::string utf8;
    utf8.reserve(bytes.size() / 2);
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const std::string_view piece = bytes.substr(at, kPiece);
        const QString text = decoder.decode(QByteArrayView(piece.data(), static_cast<qsizetype>(piece.size())));
        const QByteArray encoded = text.toUtf8();
        utf8.append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    }
    if (decoder.hasError() || bytes.size() % 2 != 0)
        utf8 += "\xEF\xBF\xBD"; // an odd last byte, or a pair cut at the end
    return utf8;
}

// Without a mark: the byte order in which more of the first characters are
// ASCII (a zero high byte).
bool LooksLittleEndian(std::string_view bytes)
{
    std::size_t zeroEven = 0;
    std::size_t zeroOdd = 0;
    const std::size_t end = std::min<std::size_t>(bytes.size(), std::size_t{1} << 16);
    for (std::size_t i = 0; i < end; ++i)
        if (bytes[i] == '\0')
            ++(i % 2 == 0 ? zeroEven : zeroOdd);
    return zeroOdd >= zeroEven;
}

// A single-byte file: ISO 8859-2 when it has no byte 0x80-0x9F (Windows-1250
// keeps "š", "ž", "ť", "Š", "Ž", "Ť", quotes and dashes there) but one that
// ISO 8859-2 has for "š", "ž" or "ť".
FileEncoding SingleByteEncoding(std::string_view bytes)
{
    bool iso = false;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte <= 0x9F)
            return FileEncoding::Windows1250;
        iso = iso || byte == 0xB9 || byte == 0xBE || byte == 0xBB;
    }
    return iso ? FileEncoding::Iso8859_2 : FileEncoding::Windows1250;
}

} // namespace

Utf8Census CountUtf8(std::string_view bytes)
{
    Utf8Census census;
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* p = begin;
    const auto* end = p + bytes.size();
    const auto bad = [&] {
        if (census.bad++ == 0)
            census.firstBad = static_cast<std::size_t>(p - begin);
        // A run of stray continuation bytes is one bad sequence.
        ++p;
        while (p < end && (*p & 0xC0) == 0x80)
            ++p;
    };
    while (p < end) {
        // Eight ASCII bytes at a time: most of a word list.
        while (end - p >= 8) {
            unsigned long long word;
            __builtin_memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int more;
        unsigned int min;
        unsigned int code;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
            code = c & 0x07;
        } else {
            bad();
            continue;
        }
        if (end - p <= more) {
            bad();
            continue;
        }
        bool formed = true;
        for (int i = 1; i <= more && formed; ++i) {
            formed = (p[i] & 0xC0) == 0x80;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (!formed || code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            bad();
            continue;
        }
        ++census.multiByte;
        p += more + 1;
    }
    return census;
}

bool IsUtf8(std::string_view bytes)
{
    return CountUtf8(bytes).bad == 0;
}

TextDecoding::TextDecoding(std::string bytes, std::optional<FileEncoding> encoding)
    : bytes_(std::move(bytes))
{
    const bool utf8Mark = StartsWithBytes(bytes_, "\xEF\xBB\xBF");
    const bool littleMark = StartsWithBytes(bytes_, "\xFF\xFE");
    const bool bigMark = StartsWithBytes(bytes_, "\xFE\xFF");
    if (!encoding) {
        if (utf8Mark)
            encoding = FileEncoding::Utf8;
        else if (littleMark || bigMark)
            encoding = FileEncoding::Utf16;
    }
    if (!encoding) {
        const Utf8Census census = CountUtf8(bytes_);
        encoding = census.bad == 0 || census.multiByte > census.bad ? FileEncoding::Utf8 : SingleByteEncoding(bytes_);
    }
    encoding_ = *encoding;
    switch (encoding_) {
    case FileEncoding::Utf16: {
        const bool marked = littleMark || bigMark;
        const std::string_view text = std::string_view(bytes_).substr(marked ? 2 : 0);
        std::string utf8 = Utf16ToUtf8(text, marked ? littleMark : LooksLittleEndian(text));
        bytes_ = std::move(utf8);
        bytes_.shrink_to_fit();
        pieces_ = Pieces::Utf8;
        return;
    }
    case FileEncoding::Windows1250:
        pieces_ = Pieces::Windows1250;
        break;
    case FileEncoding::Iso8859_2:
        pieces_ = Pieces::Iso8859_2;
        break;
    case FileEncoding::Utf8:
        pieces_ = Pieces::Utf8;
        break;
    }
    // A UTF-8 mark is no text in any encoding a user may choose.
    if (utf8Mark)
        bytes_.erase(0, 3);
}

TextDecoding TextDecoding::Utf8Texts()
{
    return TextDecoding();
}

QString TextDecoding::Decode(std::string_view piece) const
{
    if (pieces_ == Pieces::Utf8)
        return QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()));
    const ByteTable& table = pieces_ == Pieces::Windows1250 ? Windows1250Table() : Iso8859_2Table();
    QString text(static_cast<qsizetype>(piece.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : piece)
        *out++ = table[static_cast<unsigned char>(c)];
    return text;
}

QString TextDecoding::Fault(std::string_view piece) const
{
    if (pieces_ != Pieces::Utf8)
        return QString();
    const Utf8Census census = CountUtf8(piece);
    if (census.bad == 0)
        return QString();
    const auto byte = static_cast<unsigned char>(piece[census.firstBad]);
    return QStringLiteral("Neplatný znak (bajt 0x%1 tu není znakem UTF-8).")
        .arg(QString::number(byte, 16).toUpper().rightJustified(2, u'0'));
}

std::size_t TextDecoding::Prefix(std::string_view piece, std::size_t size) const
{
    if (size >= piece.size())
        return piece.size();
    if (pieces_ != Pieces::Utf8)
        return size;
    // Back to the start of the character that size cuts.
    for (std::size_t end = size, steps = 0; end > 0 && steps < 4; --end, ++steps)
        if ((static_cast<unsigned char>(piece[end]) & 0xC0) != 0x80)
            return end;
    return size;
}

} // namespace exchange
