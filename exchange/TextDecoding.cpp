// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/TextDecoding.h"

namespace exchange {

namespace {

bool StartsWithBytes(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

} // namespace

bool IsUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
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
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += more + 1;
    }
    return true;
}

TextDecoding::TextDecoding(std::string bytes)
    : bytes_(std::move(bytes))
    , ansi_("windows-1250")
{
    const bool littleEndian = StartsWithBytes(bytes_, "\xFF\xFE");
    if (StartsWithBytes(bytes_, "\xEF\xBB\xBF")) {
        bytes_.erase(0, 3);
    } else if (littleEndian || StartsWithBytes(bytes_, "\xFE\xFF")) {
        QStringDecoder utf16(littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = utf16.decode(QByteArrayView(bytes_.data() + 2, static_cast<qsizetype>(bytes_.size() - 2)));
        bytes_.clear();
        bytes_.shrink_to_fit();
        bytes_ = text.toStdString();
        return;
    }
    if (!IsUtf8(bytes_))
        encoding_ = ByteEncoding::Ansi;
}

QString TextDecoding::Decode(std::string_view piece)
{
    const QByteArrayView view(piece.data(), static_cast<qsizetype>(piece.size()));
    if (encoding_ == ByteEncoding::Utf8)
        return QString::fromUtf8(view);
    return ansi_.decode(view);
}

} // namespace exchange
