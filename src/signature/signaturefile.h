#pragma once
// The user's signature file as mail and news programs read it. Inside the program (the draft box,
// the caches) lines end in CR LF; the file gets one kind of line break throughout (LF on Linux,
// unless the user chose Windows line endings), keeps the encoding it was found in, and never
// begins with an empty line. Conversion happens here and nowhere else.
#include <QByteArray>
#include <QString>

namespace pemlyn {

enum class LineBreak { Lf, CrLf };

// The platform's own: CR LF on Windows, LF elsewhere.
constexpr LineBreak PlatformLineBreak() {
    return LineBreak::Lf;
}

enum class SignatureEncoding {
    Utf8,
    Utf8WithBom,
    // Windows-1252 (a superset of Latin-1 for the printable characters), as the old program wrote.
    Windows1252,
    // Windows: the system's 8-bit code page.
    System,
};

// How a file holding `bytes` is read, and so how it is written back: a UTF-8 byte order mark, valid
// UTF-8 (or nothing at all), else Windows-1252. On Windows, the system's code page unless the
// bytes are UTF-8 with a byte order mark.
SignatureEncoding EncodingOfSignatureBytes(const QByteArray& bytes);

// The text of a signature file for the program: LF, CR LF and CR all become CR LF, and a byte order
// mark is not part of the text.
QString SignatureTextFromBytes(const QByteArray& bytes);

struct SignatureBytes {
    QByteArray bytes;
    // The file was in an 8-bit encoding that cannot hold some character of the text: it is UTF-8 now.
    bool becameUtf8 = false;
};

// The bytes of the file for `draft` (the draft box's text): no empty line first, every line break
// alike, one after the last line, in `encoding` while every character fits, else UTF-8.
SignatureBytes SignatureFileBytes(const QString& draft, LineBreak lineBreak, SignatureEncoding encoding);

// Reads the signature file whole (the limits of ReadTextFile) as SignatureTextFromBytes gives it.
QString ReadSignatureFile(const QString& path);

// Replaces the signature file by the draft, in the encoding the file has now (UTF-8 for a new or
// empty one; a file that cannot be read counts as new). Returns true when an 8-bit file had to
// become UTF-8. Failures are thrown as by WriteTextFile; a value it refuses is refused here too.
bool WriteSignatureFile(const QString& path, const QString& draft, LineBreak lineBreak);

}  // namespace pemlyn
