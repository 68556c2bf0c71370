#include "signature/signaturefile.h"

#include "core/textfiles.h"

#include <QStringEncoder>

namespace pemlyn {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
constexpr char16_t kBom = 0xFEFF;

// Every CR LF, lone CR and lone LF as `lineBreak`.
QString withLineBreaks(const QString& text, const QString& lineBreak) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
            out += lineBreak;
        } else if (c == u'\n') {
            out += lineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

SignatureEncoding EncodingOfSignatureBytes(const QByteArray& bytes) {
    if (bytes.startsWith(kUtf8Bom)) {
        return SignatureEncoding::Utf8WithBom;
    }
    return IsValidUtf8(bytes) ? SignatureEncoding::Utf8 : SignatureEncoding::Windows1252;
}

QString SignatureTextFromBytes(const QByteArray& bytes) {
    QString text = EncodingOfSignatureBytes(bytes) == SignatureEncoding::Utf8WithBom
                       ? QString::fromUtf8(bytes.mid(kUtf8Bom.size()))
                       : DecodeFileText(bytes);
    return withLineBreaks(text, QStringLiteral("\r\n"));
}

SignatureBytes SignatureFileBytes(const QString& draft, LineBreak lineBreak, SignatureEncoding encoding) {
    QString text = draft;
    // A byte order mark is the encoding's business, not the text's (a body taken from such a file
    // before may still begin with one).
    if (text.startsWith(QChar(kBom))) {
        text.remove(0, 1);
    }
    // No empty line first: a draft without a body is the tagline alone.
    qsizetype first = 0;
    while (first < text.size() && (text.at(first) == u'\r' || text.at(first) == u'\n')) {
        ++first;
    }
    text.remove(0, first);
    const QString eol = lineBreak == LineBreak::CrLf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    text = withLineBreaks(text, eol);
    if (!text.isEmpty()) {
        text += eol;
    }

    SignatureBytes result;
    switch (encoding) {
        case SignatureEncoding::Utf8WithBom:
            result.bytes = kUtf8Bom + text.toUtf8();
            break;
        case SignatureEncoding::Windows1252:
            if (std::optional<QByteArray> bytes = ToWindows1252(text)) {
                result.bytes = std::move(*bytes);
            } else {
                result.bytes = text.toUtf8();
                result.becameUtf8 = true;
            }
            break;
        case SignatureEncoding::System: {
            QStringEncoder encoder(QStringConverter::System);
            result.bytes = encoder(text);
            break;
        }
        case SignatureEncoding::Utf8:
            result.bytes = text.toUtf8();
            break;
    }
    return result;
}

QString ReadSignatureFile(const QString& path) {
    const QByteArray bytes = ReadFileBytes(path);
    if (bytes.contains('\0')) {
        throw TextFileRefused(err::PathFileAccess, QStringLiteral("is not a text file and was not read."));
    }
    return SignatureTextFromBytes(bytes);
}

bool WriteSignatureFile(const QString& path, const QString& draft, LineBreak lineBreak) {
    const QString problem = TextFileProblem(draft);
    if (!problem.isEmpty()) {
        throw TextFileRefused(err::OutOfMemory, problem + QStringLiteral(" and was not written."));
    }
    QByteArray old;
    try {
        old = ReadFileBytes(path);
    } catch (const PemlynError&) {
        // A new file, or one that cannot be read: written in the locale's encoding. Whether it can
        // be written at all is the write's to say.
    }
    const SignatureBytes out = SignatureFileBytes(draft, lineBreak, EncodingOfSignatureBytes(old));
    WriteFileBytes(path, out.bytes);
    return out.becameUtf8;
}

}  // namespace pemlyn
